#pragma once
// The name a new file made from a screen is offered under (Save As, the
// exports): the name of the file the screen came from, in its folder, with
// the extension replaced; for a screen of a tape the screen's name, or its
// number when it has none, comes after the file's, for a screen of a 128K
// snapshot its bank, for one of a Timex snapshot its display file, for a
// file on a disk its name; a screen in an archive is named as if its
// member lay beside the archive:
//
//     D:\games\game.tap, screen 2 "loading"  ->  D:\games\game loading.scr
//     D:\games\demo.trd, "LOADING.C"         ->  D:\games\demo LOADING.C.scr
//     D:\games\game.zip, game.tzx "loading" ->  D:\games\game loading.scr
//     D:\games\game.tzx, screen 3             ->  D:\games\game screen 3.scr
//     D:\games\game.z80, bank 7               ->  D:\games\game bank 7.scr
//     D:\games\timex.szx, display file 2      ->  D:\games\timex display 2.scr
//
// Characters that a file name may not hold become '_'. A picture that came
// from no file is offered as "screen" with the extension.

#include "container/screen_file.h"

#include <cstddef>

namespace inkswap {

// The proposed name (UTF-8, ended by a 0 byte) for screen `index` of the
// file read from path (null or empty: none), ending in extension (".scr");
// false, and name empty, when it does not fit in capacity bytes.
bool ProposeFileName(const char* path, const ScreenFile& file, std::size_t index,
                     const char* extension, char* name, std::size_t capacity);

} // namespace inkswap
