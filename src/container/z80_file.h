#pragma once
// Z80 snapshots. Version 1: a 30-byte header (its program counter not 0),
// then the 48 KiB of memory from 16384, stored or run-coded (as byte 12
// says) and then ended by 00 ED ED 00. Versions 2 and 3: the 30-byte header
// with a program counter of 0, an additional header of 23 (version 2), 54
// or 55 bytes (version 3) after its 2-byte length, the hardware mode (the
// machine, which bit 7 of byte 37 turns from 48K into 16K, 128K into +2
// and +3 into +2A), the last byte written to port 0x7FFD (of a Timex
// machine, port 0xF4) and of a Timex machine the last written to port
// 0xFF; then pages, each a 2-byte length of its coded bytes (0xFFFF in
// version 3: 16,384 bytes stored), a page number (16K, 48K and Timex: 8
// holds 16384; the 128K family: bank + 3) and the bytes. A page whose
// bytes run past the end is damage; what follows a page of length 0 and
// number 0 is an SLT extension's, not pages.

#include "container/screen_file.h"

#include <cstdint>
#include <span>
#include <vector>

namespace inkswap {

// Whether the bytes are a Z80 snapshot; its machine and screens go to scan.
bool FindZ80Screens(std::span<const std::uint8_t> file, FileScan& scan);

// Codes the run-coded page of the screen entry again with the screen in
// its place, as the format codes it, and puts it into
// the bytes with its length (version 3 stores a page whose coding is not
// smaller, its length 0xFFFF). false, the bytes as they were, when the
// page does not decode.
bool RecodeZ80Page(std::vector<std::uint8_t>& file, const ScreenEntry& entry,
                   const std::uint8_t* screen);

} // namespace inkswap
