// TR-DOS disks against a model. The first byte picks the case:
//
// - any bytes as a .trd image and, behind "SINCLAIR", as an .scl archive,
//   also with a TR-DOS disk information sector written over them: never a
//   read outside the bytes, every screen all there, on a whole sector of an
//   image, named NAME.C;
// - a disk the input describes (files of every type, screens among them,
//   some deleted; a disk type; whole or ending after its last sector)
//   written by the model as an image and as an archive, then cut where the
//   input says or with an entry pointed at the catalogue's track: exactly
//   the model's screens (its CODE files of 6,912 bytes that are not
//   deleted, up to the first file the damage reaches) at the model's
//   places, damage exactly when the model has it; each screen put back
//   corrected reads back so, the others as they were, an archive's right
//   sum staying right and a wrong one as it was.

#include "container/screen_file.h"
#include "container/trdos_disk.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <span>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t Sector = 256;
constexpr std::size_t ScreenBytes = 6912;
constexpr std::size_t SclEntry = 14;
constexpr std::size_t InfoAt = 0x800;

// The input read a byte at a time, 0 once it is used up.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    std::size_t Next16() { return Next() | static_cast<std::size_t>(Next()) << 8; }
    Bytes Rest() { return {data_ + std::min(at_, size_), data_ + size_}; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct ModelFile {
    char Name[8];
    std::uint8_t Type;
    std::size_t Length;
    bool Deleted;
    std::uint8_t Fill;

    std::size_t Sectors() const { return (Length + Sector - 1) / Sector; }
    bool IsScreen() const { return !Deleted && Type == 'C' && Length == ScreenBytes; }
};

ModelFile FileOf(Input& input) {
    ModelFile file{};
    const std::uint8_t kind = input.Next();
    constexpr std::uint8_t Types[] = {'C', 'C', 'B', 'D', '#', 'C'};
    file.Type = Types[kind % 6];
    file.Length = (kind & 0x40) != 0 ? ScreenBytes : input.Next16() % 10000;
    file.Deleted = (kind & 0x80) != 0 && (kind & 0x20) != 0;
    file.Fill = input.Next();
    for (std::size_t i = 0; i < 8; ++i) {
        file.Name[i] = static_cast<char>('A' + (input.Next() % 26));
    }
    const std::size_t spaces = input.Next() % 8; // trailing, as TR-DOS pads a name
    std::fill(file.Name + 8 - spaces, file.Name + 8, ' ');
    return file;
}

std::string NameOf(const ModelFile& file) {
    std::string name(file.Name, 8);
    name.erase(name.find_last_not_of(' ') + 1);
    return name + ".C";
}

void Put16(Bytes& bytes, std::size_t at, std::size_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutEntry(Bytes& bytes, std::size_t at, const ModelFile& file) {
    std::memcpy(bytes.data() + at, file.Name, 8);
    if (file.Deleted) {
        bytes[at] = 1;
    }
    bytes[at + 8] = file.Type;
    Put16(bytes, at + 9, 16384);
    Put16(bytes, at + 11, file.Length);
    bytes[at + 13] = static_cast<std::uint8_t>(file.Sectors());
}

void PutData(Bytes& bytes, std::size_t at, const ModelFile& file) {
    for (std::size_t i = 0; i < file.Length; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(file.Fill + i * 7);
    }
}

void PutInformation(Bytes& image, std::uint8_t type, std::size_t files, std::size_t firstFree,
                    std::size_t diskSectors) {
    image[InfoAt + 0xE1] = static_cast<std::uint8_t>(firstFree % 16);
    image[InfoAt + 0xE2] = static_cast<std::uint8_t>(firstFree / 16);
    image[InfoAt + 0xE3] = type;
    image[InfoAt + 0xE4] = static_cast<std::uint8_t>(files);
    Put16(image, InfoAt + 0xE5, diskSectors - firstFree);
    image[InfoAt + 0xE7] = 0x10;
    image[InfoAt + 0xF4] = 0;
}

struct Disk {
    std::vector<ModelFile> Files;
    std::uint8_t Type;
    std::size_t DiskSectors;
    bool Partial;

    // The file's first sector on the disk (files from track 1 on).
    std::size_t FirstSector(std::size_t index) const {
        std::size_t first = 16;
        for (std::size_t i = 0; i < index; ++i) {
            first += Files[i].Sectors();
        }
        return first;
    }
};

Disk DiskOf(Input& input) {
    constexpr std::uint8_t Types[] = {0x16, 0x17, 0x18, 0x19};
    constexpr std::size_t Sectors[] = {2560, 1280, 1280, 640};
    const std::uint8_t choice = input.Next();
    Disk disk{{}, Types[choice % 4], Sectors[choice % 4], (choice & 4) != 0};
    const std::size_t count = input.Next() % 13; // at most 13 * 40 sectors: on every disk
    for (std::size_t i = 0; i < count; ++i) {
        disk.Files.push_back(FileOf(input));
    }
    return disk;
}

Bytes TrdOf(const Disk& disk) {
    const std::size_t used = disk.FirstSector(disk.Files.size());
    Bytes image((disk.Partial ? used : disk.DiskSectors) * Sector, 0);
    for (std::size_t i = 0; i < disk.Files.size(); ++i) {
        PutEntry(image, i * 16, disk.Files[i]);
        const std::size_t first = disk.FirstSector(i);
        image[i * 16 + 14] = static_cast<std::uint8_t>(first % 16);
        image[i * 16 + 15] = static_cast<std::uint8_t>(first / 16);
        PutData(image, first * Sector, disk.Files[i]);
    }
    PutInformation(image, disk.Type, disk.Files.size(), used, disk.DiskSectors);
    return image;
}

std::size_t SclDataAt(const Disk& disk) {
    return 9 + disk.Files.size() * SclEntry;
}

std::size_t SclFileAt(const Disk& disk, std::size_t index) {
    return SclDataAt(disk) + (disk.FirstSector(index) - 16) * Sector;
}

std::uint32_t Sum(const Bytes& bytes, std::size_t end) {
    return std::accumulate(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end),
                           std::uint32_t{0});
}

Bytes SclOf(const Disk& disk) {
    const std::size_t end = SclFileAt(disk, disk.Files.size());
    Bytes archive(end + 4, 0);
    std::memcpy(archive.data(), "SINCLAIR", 8);
    archive[8] = static_cast<std::uint8_t>(disk.Files.size());
    for (std::size_t i = 0; i < disk.Files.size(); ++i) {
        PutEntry(archive, 9 + i * SclEntry, disk.Files[i]);
        PutData(archive, SclFileAt(disk, i), disk.Files[i]);
    }
    const std::uint32_t sum = Sum(archive, end);
    for (int i = 0; i < 4; ++i) {
        archive[end + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (8 * i));
    }
    return archive;
}

struct Expected {
    std::vector<std::string> Names;
    std::vector<std::size_t> Offsets;
    bool Damaged = false;
};

// The screens of the files before `broken` (the first file the damage
// reaches; none: the count) at their places.
template <typename PlaceOf>
Expected ScreensBefore(const Disk& disk, std::size_t broken, PlaceOf placeOf) {
    Expected expected;
    for (std::size_t i = 0; i < broken; ++i) {
        if (disk.Files[i].IsScreen()) {
            expected.Names.push_back(NameOf(disk.Files[i]));
            expected.Offsets.push_back(placeOf(i));
        }
    }
    expected.Damaged = broken < disk.Files.size();
    return expected;
}

void CheckScan(const inkswap::FileScan& scan, const Expected& expected) {
    FUZZ_CHECK(scan.Screens.size() == expected.Names.size());
    for (std::size_t i = 0; i < scan.Screens.size(); ++i) {
        FUZZ_CHECK(scan.Screens[i].Name.data() == expected.Names[i]);
        FUZZ_CHECK(scan.Screens[i].Offset == expected.Offsets[i]);
    }
    FUZZ_CHECK(scan.Damage.empty() == !expected.Damaged);
}

// Each screen put back corrected reads back so, every other byte but an
// archive's right sum as it was (a wrong one kept: it may come right by
// chance when the screen's bytes change).
void CheckPutBack(const Bytes& file, const inkswap::FileScan& scan, bool archive) {
    for (std::size_t index = 0; index < scan.Screens.size(); ++index) {
        Bytes screen(ScreenBytes);
        for (std::size_t i = 0; i < ScreenBytes; ++i) {
            screen[i] = static_cast<std::uint8_t>(i * 13 + index);
        }
        Bytes saved = file;
        const std::uint32_t offset = scan.Screens[index].Offset;
        inkswap::FileScan again;
        if (archive) {
            inkswap::PutSclScreen(saved, offset, screen.data());
            FUZZ_CHECK(!inkswap::SclSumRight(file) || inkswap::SclSumRight(saved));
            inkswap::FindSclScreens(saved, again);
        } else {
            inkswap::PutTrdScreen(saved, offset, screen.data());
            FUZZ_CHECK(inkswap::FindTrdScreens(saved, again));
        }
        FUZZ_CHECK(std::equal(screen.begin(), screen.end(), saved.begin() + offset));
        const std::size_t sumAt = archive && inkswap::SclSumRight(file) ? file.size() - 4 : 0;
        for (std::size_t i = 0; i < file.size(); ++i) {
            FUZZ_CHECK(saved[i] == file[i] || (i >= offset && i < offset + ScreenBytes) ||
                       (sumAt != 0 && i >= sumAt));
        }
        FUZZ_CHECK(again.Screens.size() == scan.Screens.size());
        FUZZ_CHECK(again.Damage == scan.Damage ||
                   (archive && inkswap::SclSumRight(saved) != inkswap::SclSumRight(file)));
        for (std::size_t i = 0; i < again.Screens.size(); ++i) {
            FUZZ_CHECK(again.Screens[i].Offset == scan.Screens[i].Offset);
        }
    }
}

// Every screen found lies all in the bytes and is named NAME.C.
void CheckFound(std::span<const std::uint8_t> file, const inkswap::FileScan& scan, bool image) {
    for (const inkswap::ScreenEntry& entry : scan.Screens) {
        FUZZ_CHECK(entry.Offset + ScreenBytes <= file.size());
        FUZZ_CHECK(!image || (entry.Offset % Sector == 0 && entry.Offset >= 16 * Sector));
        const std::string name = entry.Name.data();
        FUZZ_CHECK(name.size() >= 2 && name.compare(name.size() - 2, 2, ".C") == 0);
    }
}

void AnyBytes(Input& input) {
    const std::uint8_t how = input.Next();
    Bytes bytes = input.Rest();
    if ((how & 1) != 0) {
        // A disk information sector that makes sense over the bytes.
        const std::size_t sectors = std::clamp<std::size_t>(bytes.size() / Sector, 16, 2560);
        bytes.resize(sectors * Sector, 0);
        PutInformation(bytes, static_cast<std::uint8_t>(0x16 + how / 2 % 4), how / 8 % 129, 16,
                       640);
    }
    inkswap::FileScan trd;
    if (inkswap::FindTrdScreens(bytes, trd)) {
        CheckFound(bytes, trd, true);
        CheckPutBack(bytes, trd, false);
    }
    const char signature[] = "SINCLAIR";
    bytes.insert(bytes.begin(), signature, signature + 8);
    FUZZ_CHECK(inkswap::HasSclSignature(bytes));
    inkswap::FileScan scl;
    inkswap::FindSclScreens(bytes, scl);
    CheckFound(bytes, scl, false);
    FUZZ_CHECK(!scl.Damage.empty() || inkswap::SclSumRight(bytes));
    CheckPutBack(bytes, scl, true);
}

void GeneratedImage(Input& input) {
    const Disk disk = DiskOf(input);
    Bytes image = TrdOf(disk);
    const auto placeOf = [&disk](std::size_t i) { return disk.FirstSector(i) * Sector; };
    std::size_t broken = disk.Files.size();
    const std::uint8_t damage = input.Next() % 3;
    if (damage == 1 && image.size() > 16 * Sector) {
        // Cut at a whole sector after track 0: the first file not all there
        // breaks, or the image is no image.
        const std::size_t sectors = 16 + input.Next16() % (image.size() / Sector - 16);
        image.resize(sectors * Sector);
        broken = 0;
        while (broken < disk.Files.size() &&
               (disk.Files[broken].Deleted ||
                disk.FirstSector(broken) + disk.Files[broken].Sectors() <= sectors)) {
            ++broken;
        }
    } else if (damage == 2 && !disk.Files.empty()) {
        // An entry that starts on the catalogue's track.
        const std::size_t entry = input.Next() % disk.Files.size();
        image[entry * 16 + 15] = 0;
        broken = disk.Files[entry].Deleted ? disk.Files.size() : entry;
    }
    inkswap::FileScan scan;
    FUZZ_CHECK(inkswap::FindTrdScreens(image, scan));
    CheckScan(scan, ScreensBefore(disk, broken, placeOf));
    CheckPutBack(image, scan, false);
}

void GeneratedArchive(Input& input) {
    const Disk disk = DiskOf(input);
    Bytes archive = SclOf(disk);
    const auto placeOf = [&disk](std::size_t i) { return SclFileAt(disk, i); };
    Expected expected = ScreensBefore(disk, disk.Files.size(), placeOf);
    const std::uint8_t damage = input.Next() % 3;
    if (damage == 1) {
        // Cut anywhere: the files all there before the cut give their
        // screens when the catalogue is all there.
        const std::size_t size = input.Next16() * 7 % archive.size();
        archive.resize(size);
        std::size_t broken = 0;
        while (broken < disk.Files.size() && SclFileAt(disk, broken + 1) <= size) {
            ++broken;
        }
        expected = SclDataAt(disk) <= size ? ScreensBefore(disk, broken, placeOf) : Expected{};
        expected.Damaged = true;
    } else if (damage == 2) {
        archive[input.Next16() % archive.size()] ^= static_cast<std::uint8_t>(input.Next() | 1);
        inkswap::FileScan scan;
        inkswap::FindSclScreens(archive, scan);
        CheckFound(archive, scan, false);
        CheckPutBack(archive, scan, true);
        return; // any byte changed: read as any bytes are
    }
    inkswap::FileScan scan;
    inkswap::FindSclScreens(archive, scan);
    CheckScan(scan, expected);
    FUZZ_CHECK(expected.Damaged || inkswap::SclSumRight(archive));
    CheckPutBack(archive, scan, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    switch (input.Next() % 3) {
    case 0:
        AnyBytes(input);
        break;
    case 1:
        GeneratedImage(input);
        break;
    default:
        GeneratedArchive(input);
        break;
    }
    return 0;
}
