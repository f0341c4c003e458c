#pragma once
// TR-DOS disks that hold screens, for the tests of their readers and
// writers: .trd images and .scl archives built sector by sector by these
// functions from the layouts of the formats, nothing taken from elsewhere.
// Files are written as TR-DOS writes them: one after the other from track
// 1, sector 0, each on as many whole sectors as its bytes take.

#include "screen_fixtures.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// One file on a TR-DOS disk: its name (up to 8 characters, padded with
// spaces), type ('B' BASIC, 'C' CODE, 'D' data, '#' stream), start (a CODE
// file's address) and bytes; the length field is the bytes' count unless
// Length is given. A deleted file keeps its sectors, its name's first byte
// 1.
struct TrdosFile {
    std::string Name;
    char Type;
    std::uint16_t Start;
    Bytes Data;
    bool Deleted = false;
    int Length = -1;
};

// The disk types TR-DOS formats: 80 or 40 tracks, two sides or one; the
// values are the disk information sector's type byte.
enum class TrdosDisk : std::uint8_t {
    Tracks80Sides2 = 0x16,
    Tracks40Sides2 = 0x17,
    Tracks80Sides1 = 0x18,
    Tracks40Sides1 = 0x19,
};

// The disk's sectors, 16 to a (logical) track.
std::size_t TrdosDiskSectors(TrdosDisk disk);

// The sectors a file takes.
std::size_t TrdosSectorsOf(const TrdosFile& file);

// A screen file: CODE, 6,912 bytes at 16384.
TrdosFile TrdosScreenFile(const std::string& name, const Screen& screen, bool deleted = false);

// A .trd image of the disk with the files, its catalogue and disk
// information sector (label "INKSWAP") filled in as TR-DOS keeps them; the
// whole disk, or (partial) ending after the last sector used.
Bytes TrdImage(const std::vector<TrdosFile>& files, TrdosDisk disk, bool partial = false);

// Where file `index`'s bytes lie in the image: its first sector's offset.
std::size_t TrdFileOffset(const std::vector<TrdosFile>& files, std::size_t index);

// An .scl archive of the files, with its sum.
Bytes SclArchive(const std::vector<TrdosFile>& files);

// Where file `index`'s bytes lie in the archive.
std::size_t SclFileOffset(const std::vector<TrdosFile>& files, std::size_t index);

// The 32-bit sum an .scl archive ends with, of the bytes before it.
std::uint32_t SclSum(const Bytes& bytes, std::size_t end);

// A disk as people have them: a BASIC loader "boot", the loading screen
// "LOADING" (CODE, 6,912 bytes), an earlier screen deleted, the game's
// code (CODE of another length), a second screen "title", and data.
std::vector<TrdosFile> GameDiskFiles(const Screen& loading, const Screen& title);

} // namespace fixtures
