/*
 * Finds 6,912-byte CODE screens in TR-DOS .trd images and .scl archives and writes screens back
 * into them. A .trd is taken only when its disk information sector holds together; then its
 * catalogue is walked in order, each live entry's sectors checked against both the disk's size and
 * the image's, stopping at the first damage. An .scl entry has no sector address, so each file's
 * offset is found by adding the sector counts of the entries before it. The same walk finds the
 * trailing 32-bit sum, which SclSumRight checks and MendSclSum rewrites.
 */
#include "container/trdos_disk.h"

#include "container/byte_order.h"
#include "container/tape_block.h"
#include "screen/screen_image.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>

namespace inkswap {

namespace {

// A catalogue entry: name, type, start, length, sector count, and on a
// disk its first sector and track.
constexpr std::size_t EntrySize = 16;
// The 16-byte entry without its first sector and track, so the other offsets below hold for both
// forms.
constexpr std::size_t SclEntrySize = 14;
constexpr std::size_t NameLength = 8;
constexpr std::size_t TypeAt = 8;
constexpr std::size_t LengthAt = 11;
constexpr std::size_t SectorCountAt = 13;
constexpr std::size_t FirstSectorAt = 14;
constexpr std::size_t FirstTrackAt = 15;
constexpr std::uint8_t CatalogueEnd = 0x00;
constexpr std::uint8_t DeletedFile = 0x01;
constexpr std::uint8_t CodeType = 'C';
constexpr std::size_t CatalogueEntries = 128;

// The disk information sector, track 0 sector 8, by its place in the image.
constexpr std::size_t FirstFreeSectorAt = 0x8E1;
// Sector 8 starts at 8 * 256 = 0x800, so these are bytes 0xE1 to 0xF4 of that sector.
constexpr std::size_t FirstFreeTrackAt = 0x8E2;
constexpr std::size_t DiskTypeAt = 0x8E3;
constexpr std::size_t FileCountAt = 0x8E4;
constexpr std::size_t FreeSectorsAt = 0x8E5;
constexpr std::size_t IdentificationAt = 0x8E7;
constexpr std::uint8_t TrdosIdentification = 0x10;
constexpr std::size_t DeletedCountAt = 0x8F4;

constexpr std::size_t SectorsPerTrack = 16;
constexpr std::size_t TrackSize = SectorsPerTrack * TrdosSectorSize;
// Rounded up: 6,912 / 256 is exactly 27 sectors.
constexpr std::size_t ScreenSectors = (ScreenFileSize + TrdosSectorSize - 1) / TrdosSectorSize;

// The disk types TR-DOS formats, and their logical tracks (two-sided disks
// counting each side's track).
struct DiskType {
    std::uint8_t Code;
    std::size_t Tracks;
};
// Codes 0x17 and 0x18 both give 80 logical tracks.
constexpr DiskType DiskTypes[] = {{0x16, 160}, {0x17, 80}, {0x18, 80}, {0x19, 40}};
// 160 tracks of 4,096 bytes: 655,360 bytes.
constexpr std::size_t LargestImage = 160 * TrackSize;

constexpr char SclSignature[] = "SINCLAIR";
// Without the string's terminator: 8 bytes, so the count is byte 8 and the catalogue starts at
// byte 9.
constexpr std::size_t SclSignatureLength = sizeof SclSignature - 1;
constexpr std::size_t SclCountAt = SclSignatureLength;
constexpr std::size_t SclCatalogueAt = SclCountAt + 1;
constexpr std::size_t SclSumSize = 4;

// The disk's sectors by its type; none when the type is not one TR-DOS
// formats.
std::optional<std::size_t> DiskSectors(std::uint8_t code) {
    for (const DiskType& type : DiskTypes) {
        if (type.Code == code) {
            // For example, code 0x16 gives 160 * 16 = 2,560 sectors.
            return type.Tracks * SectorsPerTrack;
        }
    }
    return std::nullopt;
}

bool IsScreenFile(std::span<const std::uint8_t> entry) {
    // Only the type and the length field; whether the entry's sectors can hold the bytes is
    // ScreenFileDamage's check.
    return entry[TypeAt] == CodeType && ReadLittleEndian(entry, LengthAt, 2) == ScreenFileSize;
}

std::string EntryDamage(std::size_t index, const std::string& what) {
    // Entries are counted from 1 in the message.
    return "the catalogue's entry " + WithThousands(index + 1) + " " + what;
}

// A screen file's damage of its own: fewer sectors than its bytes take.
std::string ScreenFileDamage(std::span<const std::uint8_t> entry, std::size_t index) {
    const std::size_t sectors = entry[SectorCountAt];
    // Fewer than 27 sectors cannot hold the screen; more are accepted.
    if (sectors >= ScreenSectors) {
        return {};
    }
    return EntryDamage(index, "holds 6,912 bytes in " + WithThousands(sectors) + " sectors");
}

ScreenEntry ScreenAt(std::span<const std::uint8_t> entry, std::size_t offset) {
    ScreenEntry screen{};
    screen.Offset = static_cast<std::uint32_t>(offset);
    // SpectrumTextToName drops trailing spaces, so "LOADING " with type 'C' becomes "LOADING.C".
    SpectrumTextToName(entry.first(NameLength), screen.Name);
    const std::size_t length = std::strlen(screen.Name.data());
    screen.Name[length] = '.';
    screen.Name[length + 1] = static_cast<char>(CodeType);
    screen.Name[length + 2] = '\0';
    return screen;
}

// The disk information sector makes sense: TR-DOS's identification, a disk
// type it formats, as many deleted files as files at most, and the first
// free sector and the free count inside the disk.
bool HasTrdStructure(std::span<const std::uint8_t> image) {
    // At least one whole track is needed, since the information sector's bytes lie in track 0.
    if (image.size() < TrackSize || image.size() > LargestImage ||
        image.size() % TrdosSectorSize != 0 || image[IdentificationAt] != TrdosIdentification) {
        return false;
    }
    const std::optional<std::size_t> sectors = DiskSectors(image[DiskTypeAt]);
    if (!sectors) {
        return false;
    }
    // For example, track 1, sector 0 is logical sector 16; anything below 16 would lie in the
    // system track 0.
    const std::size_t firstFree =
        image[FirstFreeTrackAt] * SectorsPerTrack + image[FirstFreeSectorAt];
    return image[FileCountAt] <= CatalogueEntries && image[DeletedCountAt] <= image[FileCountAt] &&
           image[FirstFreeSectorAt] < SectorsPerTrack && firstFree >= SectorsPerTrack &&
           firstFree <= *sectors && ReadLittleEndian(image, FreeSectorsAt, 2) <= *sectors;
}

// What is wrong with where the disk's entry lies; empty when its sectors
// are all in the image.
std::string DiskEntryDamage(std::span<const std::uint8_t> entry, std::size_t index,
                            std::size_t diskSectors, std::size_t imageSectors) {
    const std::size_t sector = entry[FirstSectorAt];
    // The entry may not start in track 0 nor past the disk's last sector.
    const std::size_t first = entry[FirstTrackAt] * SectorsPerTrack + sector;
    if (sector >= SectorsPerTrack || first < SectorsPerTrack || first >= diskSectors) {
        return EntryDamage(index, "points outside the disk");
    }
    const std::size_t end = first + entry[SectorCountAt];
    if (end > diskSectors) {
        return EntryDamage(index, "runs past the end of the disk");
    }
    // An image can end before the disk does; a file whose sectors lie past the image's end is
    // damage even if the disk would hold it.
    if (end > imageSectors) {
        return EntryDamage(index, "runs past the end of the image");
    }
    return {};
}

// Where the archive's sum lies (after its files' sectors); none when the
// catalogue or the files' sectors do not fit in the file.
std::optional<std::size_t> SclSumAt(std::span<const std::uint8_t> file) {
    if (file.size() <= SclCountAt) {
        return std::nullopt;
    }
    const std::size_t count = file[SclCountAt];
    // The files' data starts after the catalogue: with 2 entries, at 9 + 2 * 14 = 37.
    std::size_t at = SclCatalogueAt + count * SclEntrySize;
    if (at > file.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // The catalogue's fit was checked first, so every entry's sector count read here lies in
        // the file.
        at += file[SclCatalogueAt + i * SclEntrySize + SectorCountAt] * TrdosSectorSize;
    }
    if (at > file.size()) {
        return std::nullopt;
    }
    return at;
}

std::uint32_t SumOf(std::span<const std::uint8_t> bytes) {
    // The sum is kept in 32 unsigned bits, so it wraps modulo 2^32 as the stored field does.
    return std::accumulate(bytes.begin(), bytes.end(), std::uint32_t{0});
}

} // namespace

bool FindTrdScreens(std::span<const std::uint8_t> image, FileScan& scan) {
    if (!HasTrdStructure(image)) {
        return false;
    }
    // HasTrdStructure has already found this type in DiskTypes, so the optional holds a value.
    const std::size_t diskSectors = *DiskSectors(image[DiskTypeAt]);
    const std::size_t imageSectors = image.size() / TrdosSectorSize;
    // The 128 entries of 16 bytes fill the first 2,048 bytes, sectors 0 to 7.
    for (std::size_t i = 0; i < CatalogueEntries; ++i) {
        const std::span<const std::uint8_t> entry = image.subspan(i * EntrySize, EntrySize);
        if (entry[0] == CatalogueEnd) {
            break;
        }
        if (entry[0] == DeletedFile) {
            continue;
        }
        // Set for every live entry: empty means the entry's sectors are all on the disk and in the
        // image.
        scan.Damage = DiskEntryDamage(entry, i, diskSectors, imageSectors);
        if (scan.Damage.empty() && IsScreenFile(entry)) {
            scan.Damage = ScreenFileDamage(entry, i);
            // A screen's offset in the image is its logical first sector times 256.
            const std::size_t first = entry[FirstTrackAt] * SectorsPerTrack + entry[FirstSectorAt];
            if (scan.Damage.empty()) {
                scan.Screens.push_back(ScreenAt(entry, first * TrdosSectorSize));
            }
        }
        if (!scan.Damage.empty()) {
            break; // the catalogue is not trusted past the damage
        }
    }
    return true;
}

bool HasSclSignature(std::span<const std::uint8_t> file) {
    return file.size() >= SclSignatureLength &&
           std::memcmp(file.data(), SclSignature, SclSignatureLength) == 0;
}

void FindSclScreens(std::span<const std::uint8_t> file, FileScan& scan) {
    // The count byte at offset 8 must be present.
    if (file.size() <= SclCountAt) {
        scan.Damage = "the file ends inside its SCL header";
        return;
    }
    const std::size_t count = file[SclCountAt];
    std::size_t at = SclCatalogueAt + count * SclEntrySize;
    if (at > file.size()) {
        scan.Damage = "the file ends inside its catalogue";
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::span<const std::uint8_t> entry =
            file.subspan(SclCatalogueAt + i * SclEntrySize, SclEntrySize);
        const std::size_t length = entry[SectorCountAt] * TrdosSectorSize;
        // Comparing with the bytes left after at avoids adding at and length; at never exceeds the
        // file's size here.
        if (length > file.size() - at) {
            scan.Damage = EntryDamage(i, "runs past the end of the archive");
            return;
        }
        // A deleted file's sectors still lie in the archive, so at moves past them all the same.
        if (entry[0] != DeletedFile && IsScreenFile(entry)) {
            scan.Damage = ScreenFileDamage(entry, i);
            if (!scan.Damage.empty()) {
                return;
            }
            scan.Screens.push_back(ScreenAt(entry, at));
        }
        at += length;
    }
    // The sum needs 4 bytes after the last file's sectors.
    if (file.size() - at < SclSumSize) {
        scan.Damage = "the archive ends before its sum";
    } else if (!SclSumRight(file)) {
        scan.Damage = "its sum is wrong";
    }
}

bool SclSumRight(std::span<const std::uint8_t> file) {
    const std::optional<std::size_t> at = SclSumAt(file);
    if (!at || file.size() - *at < SclSumSize) {
        return false;
    }
    // The sum of every byte before the field, against the 4-byte little-endian value stored there.
    return SumOf(file.first(*at)) == ReadLittleEndian(file, *at, SclSumSize);
}

void PutTrdScreen(std::span<std::uint8_t> image, std::uint32_t offset, const std::uint8_t* screen) {
    // Nothing else changes: the offset comes from FindTrdScreens and points at the file's first
    // sector.
    std::copy_n(screen, ScreenFileSize, image.begin() + offset);
}

void PutSclScreen(std::span<std::uint8_t> file, std::uint32_t offset, const std::uint8_t* screen) {
    // Checked before the write: afterwards the new bytes would make the old sum wrong, and there
    // would be no telling whether it had been right.
    const bool sumRight = SclSumRight(file);
    std::copy_n(screen, ScreenFileSize, file.begin() + offset);
    if (sumRight) {
        MendSclSum(file);
    }
}

void MendSclSum(std::span<std::uint8_t> file) {
    const std::optional<std::size_t> at = SclSumAt(file);
    if (!at || file.size() - *at < SclSumSize) {
        return;
    }
    // Replaces the 4-byte field with the sum of every byte before it, the files' new bytes
    // included.
    WriteLittleEndian(file, *at, SclSumSize, SumOf(file.first(*at)));
}

} // namespace inkswap
