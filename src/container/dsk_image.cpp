/*
 * Reads a disk image's layout without copying any sector data. ReadDskImage checks the disk
 * information block, then walks the track blocks in order from byte 256, taking each block's size
 * from the standard header's single size or from the extended table. ReadTrack checks each block
 * and has ReadSectors record every sector's number, file offset and length. FindDskSector then
 * looks a sector up by cylinder, head and number. Damage stops the walk: the tracks before it stay
 * read and the damaged one is cleared.
 */
#include "container/dsk_image.h"

#include "container/byte_order.h"
#include "container/screen_file.h"

#include <cstring>

namespace inkswap {

namespace {

// Only the first eight bytes are compared, although the header's text runs longer.
constexpr char StandardSignature[] = "MV - CPC";
constexpr char ExtendedSignature[] = "EXTENDED";
constexpr std::size_t SignatureLength = 8;
constexpr char TrackSignature[] = "Track-Info";
constexpr std::size_t TrackSignatureLength = 10;

constexpr std::size_t CylindersAt = 0x30;
constexpr std::size_t HeadsAt = 0x31;
constexpr std::size_t TrackSizeAt = 0x32;  // standard: every track's size
constexpr std::size_t TrackSizesAt = 0x34; // extended: one byte per track
constexpr std::size_t TrackInfoSize = 0x100;
constexpr std::size_t TrackSizeCodeAt = 0x14; // standard: every sector's N
constexpr std::size_t SectorCountAt = 0x15;
constexpr std::size_t SectorListAt = 0x18;
constexpr std::size_t SectorInfoSize = 8;
// (256 - 24) / 8 = 29 entries fit in the Track-Info block after its header.
constexpr std::size_t LargestSectorList = (TrackInfoSize - SectorListAt) / SectorInfoSize;
// A size code N gives 128 << N bytes, so code 6 gives 8,192.
constexpr unsigned LargestSizeCode = 6; // 8 KiB, the most a track holds

bool Begins(std::span<const std::uint8_t> bytes, const char* text, std::size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), text, length) == 0;
}

std::string TrackDamage(std::size_t at, const char* what) {
    return "the track at byte " + WithThousands(at) + " " + what;
}

// The sectors of the track whose block of `size` bytes starts at `at`, the
// data of each taking `length(info)` bytes; false when they do not fit.
template <typename SectorLength>
bool ReadSectors(std::span<const std::uint8_t> file, std::size_t at, std::size_t size,
                 SectorLength length, DskTrack& track) {
    // ReadTrack has already checked that this block of at least 256 bytes lies inside the file.
    const std::span<const std::uint8_t> info = file.subspan(at, TrackInfoSize);
    // A count over 29 would put the sector list past the end of the Track-Info block.
    const std::size_t count = info[SectorCountAt];
    if (count > LargestSectorList) {
        return false;
    }
    std::size_t data = TrackInfoSize;
    for (std::size_t i = 0; i < count; ++i) {
        const std::span<const std::uint8_t> sector =
            info.subspan(SectorListAt + i * SectorInfoSize, SectorInfoSize);
        // `data` never exceeds `size`, so the subtraction cannot wrap. For example, nine sectors
        // of 512 bytes fill a block of 256 + 9 × 512 = 4,864 bytes exactly.
        const std::size_t bytes = length(sector);
        if (bytes > size - data) {
            return false;
        }
        track.Sectors.push_back(
            {sector[2], static_cast<std::uint32_t>(at + data), static_cast<std::uint32_t>(bytes)});
        data += bytes;
    }
    track.Present = true;
    return true;
}

// Reads the track whose block of `size` bytes starts at `at`; false (and
// the damage) when the block is cut or does not hold what it lists.
bool ReadTrack(std::span<const std::uint8_t> file, std::size_t at, std::size_t size, bool extended,
               DskTrack& track, std::string& damage) {
    if (size < TrackInfoSize) {
        damage = TrackDamage(at, "is smaller than its Track-Info block");
        return false;
    }
    // `at` never passes the file's end, so subtracting it avoids overflowing at + size.
    if (file.size() - at < size) {
        damage = TrackDamage(at, "runs past the end");
        return false;
    }
    if (!Begins(file.subspan(at), TrackSignature, TrackSignatureLength)) {
        damage = TrackDamage(at, "does not begin with Track-Info");
        return false;
    }
    // The standard layout gives every sector of the track 128 << N bytes. The extended layout
    // reads each sector's length from bytes 6–7 of its own entry.
    const unsigned sizeCode = file[at + TrackSizeCodeAt];
    const bool fits =
        extended
            ? ReadSectors(
                  file, at, size, [](auto sector) { return ReadLittleEndian(sector, 6, 2); }, track)
            : sizeCode <= LargestSizeCode &&
                  ReadSectors(
                      file, at, size, [sizeCode](auto) { return std::size_t{128} << sizeCode; },
                      track);
    if (!fits) {
        // Sectors already listed are cleared, so the damaged track reads as not present.
        track = {};
        damage = TrackDamage(at, "lists more sectors than it holds");
        return false;
    }
    return true;
}

} // namespace

bool HasDskSignature(std::span<const std::uint8_t> file) {
    return Begins(file, StandardSignature, SignatureLength) ||
           Begins(file, ExtendedSignature, SignatureLength);
}

DskImage ReadDskImage(std::span<const std::uint8_t> file) {
    DskImage image;
    if (file.size() < DskInfoSize) {
        image.Damage = "the file ends inside its disk information block";
        return image;
    }
    const bool extended = Begins(file, ExtendedSignature, SignatureLength);
    image.Cylinders = file[CylindersAt];
    image.Heads = file[HeadsAt];
    // The extended table runs from 0x34 to 0xFF, room for 204 tracks. Both 80 × 2 = 160 and 102 ×
    // 2 = 204 fit, but 103 × 2 = 206 does not.
    const std::size_t tracks = std::size_t{image.Cylinders} * image.Heads;
    if (image.Heads > 2 || (extended && tracks > DskInfoSize - TrackSizesAt)) {
        image.Damage = "its disk information block gives " + WithThousands(image.Cylinders) +
                       " tracks of " + WithThousands(image.Heads) + " sides";
        return image;
    }
    image.Tracks.resize(tracks);
    std::size_t at = DskInfoSize;
    for (std::size_t i = 0; i < tracks; ++i) {
        DskTrack& track = image.Tracks[i];
        // A table byte of 0x13 gives 0x1300 = 4,864 bytes. A standard size of 0 is not skipped;
        // ReadTrack reports it as smaller than its Track-Info block.
        const std::size_t size = extended ? std::size_t{file[TrackSizesAt + i]} << 8
                                          : ReadLittleEndian(file, TrackSizeAt, 2);
        if (size == 0 && extended) {
            continue; // a track not formatted
        }
        // Tracks after the damage keep Present false and have no sectors.
        if (!ReadTrack(file, at, size, extended, track, image.Damage)) {
            break;
        }
        at += size;
    }
    return image;
}

const DskSector* FindDskSector(const DskImage& image, unsigned cylinder, unsigned head,
                               std::uint8_t id) {
    if (cylinder >= image.Cylinders || head >= image.Heads) {
        return nullptr;
    }
    // Tracks are stored cylinder by cylinder, so cylinder 3, head 1 of two heads is track 7. A
    // damaged or unformatted track has no sectors, so the result is null.
    for (const DskSector& sector : image.Tracks[cylinder * image.Heads + head].Sectors) {
        if (sector.Id == id) {
            return &sector;
        }
    }
    return nullptr;
}

} // namespace inkswap
