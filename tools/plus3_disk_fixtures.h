#pragma once
// Spectrum +3 disk images for the tests of their reader and writer: the
// CPCEMU standard and extended layouts and a CP/M file system in the +3's
// format (or a boot sector's, or the CPC's), laid out sector by sector by
// these functions from the formats' layouts, nothing taken from elsewhere.
// Each image comes with where every byte of every file went, so that a
// test knows a screen's place without reading the image.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

enum class DskLayout : std::uint8_t { Standard, Extended };

enum class DiskSystem : std::uint8_t {
    Plus3,         // the +3's format, its boot sector blank
    Plus3Declared, // the same, declared in the boot sector
    PcwDouble,     // declared: 80 tracks of two sides, 2 KiB blocks, 2-byte block numbers
    CpcSystem,     // sectors 0x41 to 0x49, two reserved tracks
    CpcData,       // sectors 0xC1 to 0xC9, none reserved
};

struct DiskFileSpec {
    std::uint8_t User;
    std::string Name;      // up to 8 characters
    std::string Extension; // up to 3
    Bytes Data;            // written as records of 128 bytes, the last padded
    bool Deleted = false;  // its data written, its entries marked free (0xE5)
};

struct DiskFixture {
    Bytes Image;
    // For each file given, the image offset of each of its data bytes.
    std::vector<std::vector<std::uint32_t>> Where;
    // For each file given, the image offsets of its directory entries, in
    // extent order.
    std::vector<std::vector<std::uint32_t>> Entries;
};

struct DiskOptions {
    DskLayout Layout = DskLayout::Extended;
    DiskSystem System = DiskSystem::Plus3;
    bool Interleaved = true; // each track's sectors kept as 1, 6, 2, 7, 3, 8, 4, 9, 5
};

// A disk holding the files one after the other in blocks from the first
// after the directory, their entries in the directory in the order given.
DiskFixture Plus3DiskImage(const std::vector<DiskFileSpec>& files, const DiskOptions& options = {});

// A +3DOS file: the 128-byte header (the +3 BASIC header of the type, the
// data's length and the parameter, a right checksum), then the data.
Bytes Plus3DosHeaded(std::uint8_t type, const Bytes& data, std::uint16_t parameter = 16384);

} // namespace fixtures
