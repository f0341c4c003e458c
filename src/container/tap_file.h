#pragma once
// TAP tapes: a run of blocks, each a 2-byte little-endian length and that
// many bytes of a tape data block (flag, data, checksum), that covers the
// file exactly. A run that breaks off (a length past the end) after at
// least one block the ROM saves is a damaged tape: the screens before the
// break count.

#include "container/screen_file.h"

#include <cstdint>
#include <span>

namespace inkswap {

// Whether the bytes are a TAP tape, whole or damaged; what it holds goes to
// scan.
bool FindTapScreens(std::span<const std::uint8_t> file, FileScan& scan);

} // namespace inkswap
