#pragma once
// SZX snapshots: the "ZXST" header (its version, the machine's id, flags),
// then chunks, each a 4-character id, a 32-bit length and its data. The
// memory pages are RAMP chunks (a 16-bit flags word whose bit 0 says the
// page is a zlib stream, the page's number, its bytes) and the paging state
// an SPCR chunk (the border, then the last byte written to port 0x7FFD);
// a Timex machine's screen mode is in its SCLD chunk (ports 0xF4, then
// 0xFF). The 16K, 48K and Timex machines keep the page at 16384 as page 5;
// the 128K family keeps every bank as its page. A chunk that runs past the
// end is damage: the pages before it still count.

#include "container/screen_file.h"

#include <cstdint>
#include <span>
#include <vector>

namespace inkswap {

// Whether the bytes begin with the SZX signature.
bool HasSzxSignature(std::span<const std::uint8_t> file);

// Reads the bytes of an SZX snapshot (they have its signature) into scan.
void FindSzxScreens(std::span<const std::uint8_t> file, FileScan& scan);

// Compresses the zlib-coded page of the screen entry again with the screen
// in its place and puts it into its RAMP chunk, whose
// length follows; every other chunk stays as it was. false, the bytes as
// they were, when the page does not inflate or zlib fails.
bool RecodeSzxPage(std::vector<std::uint8_t>& file, const ScreenEntry& entry,
                   const std::uint8_t* screen);

} // namespace inkswap
