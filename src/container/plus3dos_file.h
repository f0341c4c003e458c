#pragma once
// +3DOS files, as the Spectrum +3 keeps them on disk: a 128-byte header,
// then the file's data. The header holds the signature "PLUS3DOS", 0x1A,
// the issue and version, the length of the whole file, the +3 BASIC header
// (here that of a CODE file of 6,912 bytes) and, in its last byte, the sum
// of the 127 bytes before it modulo 256. A header whose checksum is wrong,
// or whose length is not the file's, is damage; the screen still counts
// when all its bytes are there.

#include "container/screen_file.h"

#include <cstdint>
#include <span>

namespace inkswap {

inline constexpr std::size_t Plus3DosHeaderSize = 128;

// Whether the bytes begin with the +3DOS signature.
bool HasPlus3DosSignature(std::span<const std::uint8_t> file);

// Reads the bytes of a +3DOS file (they have its signature) into scan.
void FindPlus3DosScreen(std::span<const std::uint8_t> file, FileScan& scan);

} // namespace inkswap
