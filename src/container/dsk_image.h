#pragma once
// Disk images in the CPCEMU layouts emulators of the Amstrad CPC, PCW and
// Spectrum +3 keep floppy disks in: a 256-byte disk information block
// ("MV - CPC..." for the standard layout, every track of one size;
// "EXTENDED CPC DSK File..." for the extended one, with a table of each
// track's size in units of 256 bytes, 0 for a track that is not there),
// then the tracks, cylinder by cylinder and on each cylinder side by side.
// A track is a 256-byte "Track-Info" block listing its sectors (C, H, R,
// N, two status bytes and, in the extended layout, the length of the data
// kept) followed by their data in the order listed, which need not be the
// order of their numbers: a sector is found by its number R.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace inkswap {

inline constexpr std::size_t DskInfoSize = 256;

// One sector as the image keeps it: its number and where its data lie.
struct DskSector {
    std::uint8_t Id;
    std::uint32_t Offset;
    std::uint32_t Length;
};

struct DskTrack {
    bool Present = false; // false: not formatted, or lost to damage
    std::vector<DskSector> Sectors;
};

struct DskImage {
    std::uint8_t Cylinders = 0;
    std::uint8_t Heads = 0;
    std::vector<DskTrack> Tracks; // Cylinders x Heads, cylinder by cylinder
    // Where the image is damaged ("the track at byte 1,234 runs past the
    // end"); the tracks before it are read.
    std::string Damage;
};

// Whether the bytes begin with either layout's signature.
bool HasDskSignature(std::span<const std::uint8_t> file);

// Reads the image's tracks (the bytes have its signature).
DskImage ReadDskImage(std::span<const std::uint8_t> file);

// The sector numbered id on the track of the cylinder and head; null when
// the track or the sector is not there.
const DskSector* FindDskSector(const DskImage& image, unsigned cylinder, unsigned head,
                               std::uint8_t id);

} // namespace inkswap
