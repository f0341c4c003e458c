#pragma once
// SNA snapshots, which have no signature: they are known by their size and
// a header that makes sense. A 48K one is a 27-byte register header and
// the 48 KiB of memory from 16384 (49,179 bytes); its stack pointer lies in
// that memory, where the program counter is kept. A 128K one holds, after
// the header, banks 5, 2 and the one paged at 0xC000, then the program
// counter, the last byte written to port 0x7FFD, a TR-DOS flag (0 or 1)
// and the remaining banks in ascending order, without the paged one again:
// 131,103 bytes, or 147,487 when the paged bank is 2 or 5, which then lies
// in the file twice (a file whose two copies of bank 5 differ is refused).
// Of both, the interrupt mode is 0 to 2 and the border 0 to 7. The format
// does not say which machine of the 128K family saved it.

#include "container/screen_file.h"

#include <cstdint>
#include <span>

namespace inkswap {

// Whether the bytes are an SNA snapshot; its screens (48K: one; 128K: the
// one the machine shows, then the other) and machine go to scan.
bool FindSnaScreens(std::span<const std::uint8_t> file, FileScan& scan);

} // namespace inkswap
