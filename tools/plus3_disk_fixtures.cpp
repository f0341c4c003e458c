/*
 * Builds DSK disk images (standard or extended) of +3DOS, PCW and CPC layouts holding the given
 * CP/M-style files, and records where each file byte and each directory entry landed in the image.
 * FileSystemWriter lays out the data area after the reserved tracks: directory entries from its
 * start, file blocks handed out in order after the directory blocks. Plus3DiskImage writes the
 * disk header, then cuts the data area into sectors track by track in stored (optionally
 * interleaved) order, fills the reserved tracks with 0xE5 and, when declared, a boot record, and
 * notes each data-area byte's image offset to translate the writer's positions. Plus3DosHeaded
 * separately puts a 128-byte +3DOS header in front of a file's data.
 */
#include "plus3_disk_fixtures.h"

#include <algorithm>
#include <cstring>

namespace fixtures {

namespace {

// Reserved counts whole tracks before the data area; the directory fills its first DirectoryBlocks
// blocks.
struct Geometry {
    unsigned Tracks, Sides, Sectors, SizeCode, Reserved, BlockSize, DirectoryBlocks;
    std::uint8_t FirstId;
    bool Declared; // the boot sector says so
    // Size code 2 gives 512 bytes.
    unsigned SectorSize() const { return 128u << SizeCode; }
    unsigned Blocks() const {
        // Whole blocks in the data area: Plus3 has 39 * 9 * 512 / 1024 = 175 (rounded down from
        // 175.5), PcwDouble 159 * 9 * 512 / 2048 = 357.
        return (Tracks * Sides - Reserved) * Sectors * SectorSize() / BlockSize;
    }
};

// Plus3 and Plus3Declared differ only in the boot record; the CPC layouts reserve two tracks or
// none and number their sectors from 0x41 or 0xC1.
Geometry GeometryOf(DiskSystem system) {
    switch (system) {
    case DiskSystem::Plus3:
        return {40, 1, 9, 2, 1, 1024, 2, 1, false};
    case DiskSystem::Plus3Declared:
        return {40, 1, 9, 2, 1, 1024, 2, 1, true};
    case DiskSystem::PcwDouble:
        return {80, 2, 9, 2, 1, 2048, 4, 1, true};
    case DiskSystem::CpcSystem:
        return {40, 1, 9, 2, 2, 1024, 2, 0x41, false};
    case DiskSystem::CpcData:
        return {40, 1, 9, 2, 0, 1024, 2, 0xC1, false};
    }
    return {};
}

// Little-endian, into bytes that must already exist.
void Put16(Bytes& bytes, std::size_t at, unsigned value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The data area after the reserved tracks, and where its directory entries
// and files go.
class FileSystemWriter {
public:
    // The area starts as 0xE5, so directory entries never written read as unused; blocks are
    // handed out from the first one after the directory.
    explicit FileSystemWriter(const Geometry& geometry)
        : g_(geometry), area_(std::size_t{geometry.Tracks * geometry.Sides - geometry.Reserved} *
                                  geometry.Sectors * geometry.SectorSize(),
                              0xE5),
          next_(geometry.DirectoryBlocks) {}

    const Bytes& Area() const { return area_; }

    // Writes the file; its bytes' and entries' places in the data area.
    void Write(const DiskFileSpec& file, std::vector<std::size_t>& where,
               std::vector<std::size_t>& entries) {
        // Past 256 blocks a block number needs two bytes, so an entry's 16 pointer bytes hold 8
        // pointers instead of 16.
        const bool wide = g_.Blocks() > 256;
        const unsigned pointers = wide ? 8 : 16;
        const std::size_t perEntry = std::size_t{pointers} * g_.BlockSize;
        // Logical extents an entry covers, minus one, each extent being 16384 bytes: 16 pointers
        // of 2048 bytes give 32768, so a mask of 1; both 16 of 1024 and 8 of 2048 give 0.
        const unsigned mask = static_cast<unsigned>(perEntry / 16384 - 1);
        std::size_t done = 0;
        // The index == 0 test gives an empty file one entry.
        for (unsigned index = 0; index == 0 || done < file.Data.size(); ++index) {
            const std::size_t chunk = std::min(perEntry, file.Data.size() - done);
            // entry_ runs on across files, 32 bytes an entry from the start of the area.
            const std::size_t at = entry_ * 32;
            ++entry_;
            entries.push_back(at);
            area_[at] = file.Deleted ? 0xE5 : file.User;
            // Padded with spaces, then only the first 8 and 3 characters are copied.
            std::string name = file.Name + std::string(8, ' ');
            std::string extension = file.Extension + std::string(3, ' ');
            std::memcpy(&area_[at + 1], name.data(), 8);
            std::memcpy(&area_[at + 9], extension.data(), 3);
            // 128-byte records rounded up: 300 bytes make 3.
            const unsigned records = static_cast<unsigned>((chunk + 127) / 128);
            const unsigned logical = records == 0 ? 0 : (records - 1) / 128;
            // With a mask of 1 and 200 records in the entry's chunk, the last logical extent is 1,
            // so the entry's extent is index * 2 + 1 and byte 15 holds 200 - 128 = 72; with a mask
            // of 0, a full 16K chunk gives extent index and 128 records.
            const unsigned extent = index * (mask + 1) + logical;
            // Bytes 12 and 14 hold the extent's low 5 bits and the rest.
            area_[at + 12] = static_cast<std::uint8_t>(extent & 31);
            area_[at + 13] = 0;
            area_[at + 14] = static_cast<std::uint8_t>(extent >> 5);
            area_[at + 15] = static_cast<std::uint8_t>(records - (extent & mask) * 128);
            std::fill(area_.begin() + static_cast<std::ptrdiff_t>(at + 16),
                      area_.begin() + static_cast<std::ptrdiff_t>(at + 32), 0);
            const std::size_t blocks = (chunk + g_.BlockSize - 1) / g_.BlockSize;
            for (std::size_t b = 0; b < blocks; ++b) {
                // Blocks follow each other across all files, so each file is contiguous.
                const unsigned block = next_++;
                if (wide) {
                    Put16(area_, at + 16 + 2 * b, block);
                } else {
                    area_[at + 16 + b] = static_cast<std::uint8_t>(block);
                }
                const std::size_t from = done + b * g_.BlockSize;
                const std::size_t count =
                    std::min<std::size_t>(g_.BlockSize, chunk - b * g_.BlockSize);
                for (std::size_t i = 0; i < count; ++i) {
                    area_[std::size_t{block} * g_.BlockSize + i] = file.Data[from + i];
                    where.push_back(std::size_t{block} * g_.BlockSize + i);
                }
            }
            done += chunk;
        }
    }

private:
    Geometry g_;
    Bytes area_;
    unsigned next_;
    std::size_t entry_ = 0;
};

// Each 34-byte signature is copied without its terminating null.
constexpr char StandardHeader[] = "MV - CPCEMU Disk-File\r\nDisk-Info\r\n";
constexpr char ExtendedHeader[] = "EXTENDED CPC DSK File\r\nDisk-Info\r\n";
constexpr char Creator[] = "Inkswap tests ";
constexpr char TrackHeader[] = "Track-Info\r\n";

// The sectors' numbers in the order a track keeps them.
std::vector<unsigned> StoredOrder(unsigned sectors, bool interleaved) {
    std::vector<unsigned> order;
    for (unsigned k = 0; k < sectors; ++k) {
        // Interleaved, even slots take the first half of the sectors and odd slots the rest: 9
        // sectors are stored 0, 5, 1, 6, 2, 7, 3, 8, 4.
        order.push_back(!interleaved ? k : k % 2 == 0 ? k / 2 : (sectors + 1) / 2 + k / 2);
    }
    return order;
}

} // namespace

Bytes Plus3DosHeaded(std::uint8_t type, const Bytes& data, std::uint16_t parameter) {
    // Room for the data from the start: growing a vector of 128 by insert
    // makes GCC's -O2 see a copy out of bounds that is not there.
    Bytes file;
    file.reserve(128 + data.size());
    file.resize(128, 0);
    // Eight signature characters then 0x1A.
    std::memcpy(file.data(), "PLUS3DOS\x1A", 9);
    file[9] = 1; // issue
    // The length counts the 128-byte header too, stored in four little-endian bytes.
    const std::size_t length = 128 + data.size();
    for (int i = 0; i < 4; ++i) {
        file[11 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
    file[15] = type;
    Put16(file, 16, static_cast<unsigned>(data.size()));
    Put16(file, 18, parameter);
    Put16(file, 20, 32768);
    unsigned sum = 0;
    // The checksum is the low byte of the sum of bytes 0 to 126, taken before the data is
    // appended.
    for (std::size_t i = 0; i < 127; ++i) {
        sum += file[i];
    }
    file[127] = static_cast<std::uint8_t>(sum);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

DiskFixture Plus3DiskImage(const std::vector<DiskFileSpec>& files, const DiskOptions& options) {
    const Geometry g = GeometryOf(options.System);
    FileSystemWriter writer(g);
    std::vector<std::vector<std::size_t>> where(files.size());
    std::vector<std::vector<std::size_t>> entries(files.size());
    // Files are written in the order given, so their entries and blocks follow that order.
    for (std::size_t i = 0; i < files.size(); ++i) {
        writer.Write(files[i], where[i], entries[i]);
    }
    const bool extended = options.Layout == DskLayout::Extended;
    // A 256-byte Track-Info block plus the sectors: 256 + 9 * 512 = 4864, 0x1300.
    const unsigned trackSize = 256 + g.Sectors * g.SectorSize();
    DiskFixture fixture;
    Bytes& image = fixture.Image;
    image.assign(256, 0);
    std::memcpy(image.data(), extended ? ExtendedHeader : StandardHeader, 34);
    std::memcpy(&image[0x22], Creator, 14);
    image[0x30] = static_cast<std::uint8_t>(g.Tracks);
    image[0x31] = static_cast<std::uint8_t>(g.Sides);
    if (extended) {
        // An extended image gives each track's size in 256-byte units from 0x34: 0x13 here, exact
        // since 4864 is a multiple of 256.
        std::fill(image.begin() + 0x34, image.begin() + 0x34 + g.Tracks * g.Sides,
                  static_cast<std::uint8_t>(trackSize >> 8));
    } else {
        // A standard image has one 16-bit track size for all tracks.
        Put16(image, 0x32, trackSize);
    }
    // Where each byte of the data area went in the image.
    std::vector<std::uint32_t> placed(writer.Area().size());
    const std::vector<unsigned> order = StoredOrder(g.Sectors, options.Interleaved);
    // Tracks run side by side within a cylinder (track / Sides is the cylinder, track % Sides the
    // side), and the data area follows that same order.
    for (unsigned track = 0; track < g.Tracks * g.Sides; ++track) {
        const std::size_t at = image.size();
        image.resize(at + trackSize, 0);
        std::memcpy(&image[at], TrackHeader, 12);
        image[at + 0x10] = static_cast<std::uint8_t>(track / g.Sides);
        image[at + 0x11] = static_cast<std::uint8_t>(track % g.Sides);
        image[at + 0x14] = static_cast<std::uint8_t>(g.SizeCode);
        image[at + 0x15] = static_cast<std::uint8_t>(g.Sectors);
        image[at + 0x16] = 0x52;
        image[at + 0x17] = 0xE5;
        // k is a sector's slot in the track, index its logical number; the sector ID FirstId +
        // index lets a reader find the logical order whatever the stored one.
        for (unsigned k = 0; k < g.Sectors; ++k) {
            const unsigned index = order[k];
            const std::size_t info = at + 0x18 + 8 * k;
            image[info] = image[at + 0x10];
            image[info + 1] = image[at + 0x11];
            image[info + 2] = static_cast<std::uint8_t>(g.FirstId + index);
            image[info + 3] = static_cast<std::uint8_t>(g.SizeCode);
            if (extended) {
                // Only extended images record each sector's actual data length.
                Put16(image, info + 6, g.SectorSize());
            }
            const std::size_t data = at + 256 + std::size_t{k} * g.SectorSize();
            if (track < g.Reserved) {
                std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(data), g.SectorSize(),
                            0xE5);
                // The first logical sector of track 0 starts with a 10-byte record of the
                // geometry; the block size is given as its shift from 128 (3 for 1024, 4 for
                // 2048).
                if (track == 0 && index == 0 && g.Declared) {
                    const std::uint8_t record[10] = {
                        static_cast<std::uint8_t>(g.Sides == 2 ? 3 : 0),
                        static_cast<std::uint8_t>(g.Sides == 2 ? 1 : 0),
                        static_cast<std::uint8_t>(g.Tracks),
                        static_cast<std::uint8_t>(g.Sectors),
                        static_cast<std::uint8_t>(g.SizeCode),
                        static_cast<std::uint8_t>(g.Reserved),
                        static_cast<std::uint8_t>(g.BlockSize == 1024 ? 3 : 4),
                        static_cast<std::uint8_t>(g.DirectoryBlocks),
                        0x2A,
                        0x52};
                    std::memcpy(&image[data], record, sizeof record);
                }
                continue;
            }
            // The logical sector's offset in the data area, which starts after the reserved
            // tracks.
            const std::size_t from =
                (std::size_t{track - g.Reserved} * g.Sectors + index) * g.SectorSize();
            std::memcpy(&image[data], &writer.Area()[from], g.SectorSize());
            // Records each data-area byte's image offset for the translation below.
            for (std::size_t i = 0; i < g.SectorSize(); ++i) {
                placed[from + i] = static_cast<std::uint32_t>(data + i);
            }
        }
    }
    // Turns data-area positions into image offsets through placed.
    const auto map = [&](const std::vector<std::size_t>& positions) {
        std::vector<std::uint32_t> offsets;
        for (const std::size_t p : positions) {
            offsets.push_back(placed[p]);
        }
        return offsets;
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        fixture.Where.push_back(map(where[i]));
        fixture.Entries.push_back(map(entries[i]));
    }
    return fixture;
}

} // namespace fixtures
