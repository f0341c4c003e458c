/*
 * Builds TR-DOS disk images and SCL archives from a list of files, and gives the byte offset of
 * each file's data in them. Files are laid out one after another in whole 256-byte sectors, with
 * SectorOf counting from the first free logical sector: 16 on a disk, after the catalogue track,
 * and 0 in an archive. TrdImage writes the 16-byte catalogue entries, the data and the information
 * sector; SclArchive writes 14-byte entries, the data and a checksum. TrdFileOffset and
 * SclFileOffset use the same count, so they match the images.
 */
#include "trdos_fixtures.h"

#include <algorithm>
#include <numeric>

namespace fixtures {

namespace {

constexpr std::size_t SectorSize = 256;
constexpr std::size_t SectorsPerTrack = 16;
constexpr std::size_t EntrySize = 16;
constexpr std::size_t InfoSector = 8;
constexpr std::uint8_t DeletedMark = 0x01;
constexpr std::uint8_t TrdosId = 0x10;
constexpr char SclSignature[] = "SINCLAIR";
constexpr std::size_t SclHeaderSize = 9;
constexpr std::size_t SclEntrySize = 14;

void Put16(Bytes& bytes, std::size_t at, std::size_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The 14 bytes every catalogue holds of a file: name, type, start,
// length, sectors.
Bytes EntryOf(const TrdosFile& file) {
    // The entry is space-filled, so short names are padded and long ones cut to 8 characters. A
    // deleted file's first character is overwritten with 0x01.
    Bytes entry(SclEntrySize, ' ');
    std::copy_n(file.Name.begin(), std::min<std::size_t>(file.Name.size(), 8), entry.begin());
    if (file.Deleted) {
        entry[0] = DeletedMark;
    }
    entry[8] = static_cast<std::uint8_t>(file.Type);
    Put16(entry, 9, file.Start);
    // A non-negative Length is written in place of the data's size.
    Put16(entry, 11, file.Length >= 0 ? static_cast<std::size_t>(file.Length) : file.Data.size());
    entry[13] = static_cast<std::uint8_t>(TrdosSectorsOf(file));
    return entry;
}

// The files' sectors one after the other from logical sector `first`.
std::size_t SectorOf(const std::vector<TrdosFile>& files, std::size_t index, std::size_t first) {
    for (std::size_t i = 0; i < index; ++i) {
        first += TrdosSectorsOf(files[i]);
    }
    return first;
}

void PutFileData(Bytes& bytes, const TrdosFile& file, std::size_t at) {
    std::copy(file.Data.begin(), file.Data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

void PutDiskInformation(Bytes& image, const std::vector<TrdosFile>& files, TrdosDisk disk) {
    const std::size_t info = InfoSector * SectorSize;
    const std::size_t firstFree = SectorOf(files, files.size(), SectorsPerTrack);
    // Converts the logical sector to a sector and a track. On an 80-track two-sided disk, one
    // screen file leaves 2560 − 43 = 2517 sectors free.
    image[info + 0xE1] = static_cast<std::uint8_t>(firstFree % SectorsPerTrack);
    image[info + 0xE2] = static_cast<std::uint8_t>(firstFree / SectorsPerTrack);
    image[info + 0xE3] = static_cast<std::uint8_t>(disk);
    // Deleted files are still counted here.
    image[info + 0xE4] = static_cast<std::uint8_t>(files.size());
    Put16(image, info + 0xE5, TrdosDiskSectors(disk) - firstFree);
    image[info + 0xE7] = TrdosId;
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(info + 0xEA), 9, ' ');
    image[info + 0xF4] = static_cast<std::uint8_t>(
        std::count_if(files.begin(), files.end(), [](const TrdosFile& f) { return f.Deleted; }));
    const std::string label = "INKSWAP ";
    std::copy(label.begin(), label.end(), image.begin() + static_cast<std::ptrdiff_t>(info + 0xF5));
}

} // namespace

std::size_t TrdosDiskSectors(TrdosDisk disk) {
    switch (disk) {
    case TrdosDisk::Tracks80Sides2:
        return 160 * SectorsPerTrack;
    case TrdosDisk::Tracks40Sides2:
    case TrdosDisk::Tracks80Sides1:
        return 80 * SectorsPerTrack;
    case TrdosDisk::Tracks40Sides1:
        break;
    }
    // Any other value, including one outside the enum, gives 40 single-sided tracks.
    return 40 * SectorsPerTrack;
}

std::size_t TrdosSectorsOf(const TrdosFile& file) {
    // Rounds up to whole sectors: 6,912 bytes take 27 sectors, 300 bytes take 2, and empty data
    // takes 0.
    return (file.Data.size() + SectorSize - 1) / SectorSize;
}

TrdosFile TrdosScreenFile(const std::string& name, const Screen& screen, bool deleted) {
    return {name, 'C', 16384, Bytes(screen.begin(), screen.end()), deleted};
}

Bytes TrdImage(const std::vector<TrdosFile>& files, TrdosDisk disk, bool partial) {
    const std::size_t used = SectorOf(files, files.size(), SectorsPerTrack);
    // A partial image stops after the last used sector. Since layout starts at sector 16, it still
    // holds the information sector.
    Bytes image((partial ? used : TrdosDiskSectors(disk)) * SectorSize, 0);
    for (std::size_t i = 0; i < files.size(); ++i) {
        Bytes entry = EntryOf(files[i]);
        // The first sector and track are appended to the entry. A file after a 6,912-byte screen
        // starts at 16 + 27 = 43, which is sector 11 of track 2.
        const std::size_t first = SectorOf(files, i, SectorsPerTrack);
        entry.push_back(static_cast<std::uint8_t>(first % SectorsPerTrack));
        entry.push_back(static_cast<std::uint8_t>(first / SectorsPerTrack));
        std::copy(entry.begin(), entry.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(i * EntrySize));
        PutFileData(image, files[i], first * SectorSize);
    }
    PutDiskInformation(image, files, disk);
    return image;
}

std::size_t TrdFileOffset(const std::vector<TrdosFile>& files, std::size_t index) {
    return SectorOf(files, index, SectorsPerTrack) * SectorSize;
}

Bytes SclArchive(const std::vector<TrdosFile>& files) {
    // Eight signature bytes, without the terminating zero, then the file count: a 9-byte header.
    Bytes archive(SclSignature, SclSignature + 8);
    archive.push_back(static_cast<std::uint8_t>(files.size()));
    for (const TrdosFile& file : files) {
        const Bytes entry = EntryOf(file);
        archive.insert(archive.end(), entry.begin(), entry.end());
    }
    for (const TrdosFile& file : files) {
        const std::size_t at = archive.size();
        archive.resize(at + TrdosSectorsOf(file) * SectorSize, 0);
        PutFileData(archive, file, at);
    }
    // The unsigned sum of every byte before it, stored little-endian.
    const std::uint32_t sum = SclSum(archive, archive.size());
    for (int i = 0; i < 4; ++i) {
        archive.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
    }
    return archive;
}

std::size_t SclFileOffset(const std::vector<TrdosFile>& files, std::size_t index) {
    // For two files with the second after a screen, this gives 9 + 28 + 27 × 256 = 6,949.
    return SclHeaderSize + files.size() * SclEntrySize + SectorOf(files, index, 0) * SectorSize;
}

std::uint32_t SclSum(const Bytes& bytes, std::size_t end) {
    // Sums only the first end bytes, so a test can recheck a prefix.
    return std::accumulate(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end),
                           std::uint32_t{0});
}

std::vector<TrdosFile> GameDiskFiles(const Screen& loading, const Screen& title) {
    // The files take 1, 27, 27, 36, 27 and 2 sectors. The deleted file keeps its entry and
    // sectors, so LOADING starts at sector 44, which is TRD offset 11,264.
    return {
        {"boot", 'B', 40, NoiseBytes(40, 31)}, TrdosScreenFile("old", Noise(32), true),
        TrdosScreenFile("LOADING", loading),   {"game", 'C', 24576, NoiseBytes(9000, 33)},
        TrdosScreenFile("title", title),       {"hiscore", 'D', 0, NoiseBytes(300, 34)},
    };
}

} // namespace fixtures
