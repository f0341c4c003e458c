/*
 * Finds +3DOS screen files on a CPCEMU disk image, and reads or writes their bytes where they lie
 * in the image. FindPlus3DiskScreens parses the image and picks a format with FindFormat.
 * DiskReader then copies the directory, groups its entries into files by name, follows each file's
 * extents and claims its blocks, and only then offers each undamaged file whose header is a
 * screen's. Note keeps only the first damage sentence, with the image's own damage first. Screens
 * are given as spans of image offsets, which CopyDiskScreen gathers from and PutDiskScreen writes
 * into.
 */
#include "container/plus3_disk.h"

#include "container/byte_order.h"
#include "container/dsk_image.h"
#include "container/plus3dos_file.h"
#include "screen/screen_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <numeric>

namespace inkswap {

namespace {

// The geometry and file system of a disk.
struct DiskFormat {
    unsigned Tracks;
    unsigned Sides; // two: the sides alternate, track by track
    unsigned Sectors;
    unsigned SectorSize;
    unsigned Reserved; // tracks before the file system
    unsigned BlockSize;
    unsigned DirectoryBlocks;
    std::uint8_t FirstId; // the number of a track's first sector
};

// The fixed formats differ only in their reserved tracks and first sector number. The +3's has one
// reserved track and holds (40 - 1) x 9 x 512 / 1024 = 175 whole blocks; the CPC system format,
// with two, holds 171; the CPC data format, with none, holds 180.
constexpr DiskFormat Plus3Format{40, 1, 9, 512, 1, 1024, 2, 1};
constexpr DiskFormat CpcSystemFormat{40, 1, 9, 512, 2, 1024, 2, 0x41};
constexpr DiskFormat CpcDataFormat{40, 1, 9, 512, 0, 1024, 2, 0xC1};

constexpr std::size_t BootRecordSize = 10;
constexpr std::uint8_t Blank = 0xE5; // a formatted sector's filler, a free entry's user
constexpr std::uint8_t BootPcwSingle = 0;
constexpr std::uint8_t BootCpcSystem = 1;
constexpr std::uint8_t BootCpcData = 2;
constexpr std::uint8_t BootPcwDouble = 3;
// The largest side code a boot record may give: 0 is one side, 1 is sides alternating, and any
// other code is refused.
constexpr unsigned SidesAlternate = 1;
constexpr unsigned LargestSectorShift = 6;
constexpr unsigned SmallestBlockShift = 3; // 1 KiB
constexpr unsigned LargestBlockShift = 7;  // 16 KiB

constexpr std::size_t EntrySize = 32;
constexpr unsigned LargestUser = 15;
constexpr std::size_t NameLength = 11;
// The extent number is split in two: its low 5 bits are at byte 12 and its high 6 bits at byte 14.
constexpr std::size_t ExtentLowAt = 12;
constexpr std::size_t ExtentHighAt = 14;
constexpr std::size_t RecordCountAt = 15;
constexpr std::size_t BlocksAt = 16;
constexpr unsigned RecordSize = 128;
constexpr unsigned RecordsPerExtent = 128;  // 16 KiB, a logical extent
constexpr unsigned LargestByteBlocks = 256; // disks of more use 2-byte block numbers

// The +3DOS header has 9 signature bytes (sizeof also counts the terminator), the file type at 15,
// the data length at 16 and 17, and at 127 the low byte of the sum of bytes 0 to 126.
constexpr char HeaderSignature[] = "PLUS3DOS\x1A";
constexpr std::size_t HeaderSignatureLength = sizeof HeaderSignature - 1;
constexpr std::size_t HeaderTypeAt = 15;
constexpr std::uint8_t CodeType = 3;
constexpr std::size_t HeaderDataLengthAt = 16;
constexpr std::size_t HeaderChecksumAt = 127;
constexpr std::size_t ScreenBytes = ScreenFileSize;
constexpr std::size_t ScreenFileBytes = Plus3DosHeaderSize + ScreenBytes;

// Only the first damage found is kept; later sentences are dropped.
void Note(std::string& damage, const std::string& what) {
    if (damage.empty()) {
        damage = what;
    }
}

// Counts blocks from the directory's first block as (tracks x sides - reserved) x sectors x sector
// size / block size. The division rounds down, so a partial block at the end is not counted.
unsigned TotalBlocks(const DiskFormat& format) {
    const std::size_t sectors =
        std::size_t{format.Tracks * format.Sides - format.Reserved} * format.Sectors;
    return static_cast<unsigned>(sectors * format.SectorSize / format.BlockSize);
}

// The format the boot sector's first 10 bytes declare; false when they
// declare none that holds together.
bool DeclaredFormat(std::span<const std::uint8_t> record, DiskFormat& format) {
    const unsigned sides = record[1] & 3;
    const unsigned sectorShift = record[4];
    const unsigned blockShift = record[6];
    if (sides > SidesAlternate || sectorShift > LargestSectorShift ||
        blockShift < SmallestBlockShift || blockShift > LargestBlockShift) {
        return false;
    }
    // From the boot record: byte 1 (its low two bits) gives the sides, 2 the tracks, 3 the sectors
    // per track, 4 the sector shift, 5 the reserved tracks, 6 the block shift and 7 the directory
    // blocks. The first sector number is always 1.
    format = {record[2], sides + 1u,         record[3], 128u << sectorShift,
              record[5], 128u << blockShift, record[7], 1};
    // The checks run in order, so TotalBlocks is reached only once reserved < tracks x sides, and
    // its subtraction cannot wrap. The directory must leave at least one block for files.
    return format.Sectors > 0 && format.BlockSize >= format.SectorSize &&
           format.Reserved < format.Tracks * format.Sides && format.DirectoryBlocks > 0 &&
           format.DirectoryBlocks < TotalBlocks(format);
}

// The disk's format: the CPC's by the first sector's number, else what the
// boot sector declares (all blank: the +3's standard one). False when the
// disk has none, the reason in the scan.
bool FindFormat(std::span<const std::uint8_t> file, const DskImage& image, DiskFormat& format,
                DiskScan& scan) {
    // An empty image is damage, not an unread disk, so no refusal is set.
    if (image.Tracks.empty() || image.Tracks[0].Sectors.empty()) {
        Note(scan.Damage, "track 0 is missing");
        return false;
    }
    const std::uint8_t first = image.Tracks[0].Sectors[0].Id;
    // Any of the nine numbers in either CPC range on track 0's first sector picks that format,
    // with no boot record read.
    if (first >= CpcSystemFormat.FirstId && first < CpcSystemFormat.FirstId + 9) {
        format = CpcSystemFormat;
        return true;
    }
    if (first >= CpcDataFormat.FirstId && first < CpcDataFormat.FirstId + 9) {
        format = CpcDataFormat;
        return true;
    }
    const DskSector* boot = FindDskSector(image, 0, 0, 1);
    if (boot == nullptr || boot->Length < BootRecordSize) {
        Note(scan.Damage, "sector 1 of track 0, the boot sector, is missing");
        return false;
    }
    const std::span<const std::uint8_t> record = file.subspan(boot->Offset, BootRecordSize);
    if (std::all_of(record.begin(), record.end(), [](std::uint8_t b) { return b == Blank; })) {
        format = Plus3Format;
        return true;
    }
    if (record[0] == BootCpcSystem || record[0] == BootCpcData) {
        format = record[0] == BootCpcSystem ? CpcSystemFormat : CpcDataFormat;
        return true;
    }
    // Records of kind 0 or 3 count only when their declared geometry holds together; otherwise
    // they fall through to the refusal.
    if ((record[0] == BootPcwSingle || record[0] == BootPcwDouble) &&
        DeclaredFormat(record, format)) {
        return true;
    }
    scan.Unread = {RefusalKind::NotAKind,
                   "a disk image whose boot sector declares no format +3DOS reads"};
    return false;
}

// One directory entry in use.
struct Entry {
    std::uint8_t User;
    std::array<std::uint8_t, NameLength> Name; // attribute bits cleared
    unsigned Extent;
    unsigned RecordCount;
    std::array<unsigned, 16> Blocks;
};

// A file: its entries in extent order, its name, whether damage touches it.
struct DiskFile {
    std::vector<Entry> Entries;
    std::string Name;
    bool Damaged = false;
    std::vector<unsigned> Blocks; // those its records use, in order
    std::size_t Length = 0;       // its records' bytes
};

// Each part turns unprintable bytes into '?' and drops its trailing spaces. An all-space part
// becomes empty, because find_last_not_of gives npos and npos + 1 is 0. "SCREEN  SCR" in user 1
// gives "1:SCREEN.SCR", and an empty extension adds no dot.
std::string NameOf(const Entry& entry) {
    const auto part = [&](std::size_t from, std::size_t length) {
        std::string text;
        for (std::size_t i = from; i < from + length; ++i) {
            const std::uint8_t c = entry.Name[i];
            text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        }
        return text.erase(text.find_last_not_of(' ') + 1);
    };
    const std::string extension = part(8, 3);
    const std::string name = part(0, 8) + (extension.empty() ? "" : "." + extension);
    return entry.User == 0 ? name : std::to_string(entry.User) + ":" + name;
}

// Reads a disk of a known format.
class DiskReader {
public:
    // extentMask_ + 1 is the number of 16 KiB logical extents one entry holds. An entry has 16
    // block slots, or 8 when block numbers take two bytes. 1 KiB blocks give mask 0; 4 KiB blocks
    // give 4 - 1 = 3 with one-byte numbers and 2 - 1 = 1 with two-byte ones.
    DiskReader(std::span<const std::uint8_t> file, const DskImage& image, const DiskFormat& format,
               DiskScan& scan)
        : file_(file), image_(image), format_(format), scan_(scan), blocks_(TotalBlocks(format)),
          wideBlocks_(blocks_ > LargestByteBlocks),
          extentMask_(std::max(1u, format.BlockSize / (wideBlocks_ ? 2048 : 1024)) - 1) {}

    // All files are placed before any screen is offered. A clash with a later file also damages an
    // earlier one, which must not be offered first.
    void Read() {
        std::vector<std::uint8_t> directory;
        if (!ReadDirectory(directory)) {
            return;
        }
        std::vector<DiskFile> files = FilesIn(directory);
        std::vector<int> owners(blocks_, -1);
        for (std::size_t i = 0; i < files.size(); ++i) {
            PlaceFile(files, i, owners);
        }
        for (DiskFile& file : files) {
            if (!file.Damaged) {
                OfferScreen(file);
            }
        }
    }

private:
    std::span<const std::uint8_t> file_;
    const DskImage& image_;
    DiskFormat format_;
    DiskScan& scan_;
    unsigned blocks_;
    bool wideBlocks_;
    unsigned extentMask_;

    // The sector that holds byte `at` of the data area (the directory's
    // first byte is its byte 0); null, with damage said for `owner`, when
    // the image lacks it.
    const DskSector* SectorAt(std::size_t at, const std::string& owner) {
        // Sectors run track by track from the first track after the reserved ones, and with two
        // sides the tracks alternate heads. On the +3 format, byte 1,024 is logical sector 2 on
        // track 1: cylinder 1, head 0, sector id 3.
        const std::size_t logical = at / format_.SectorSize;
        const std::size_t track = format_.Reserved + logical / format_.Sectors;
        const unsigned cylinder = static_cast<unsigned>(track / format_.Sides);
        const unsigned head = static_cast<unsigned>(track % format_.Sides);
        const auto id = static_cast<std::uint8_t>(format_.FirstId + logical % format_.Sectors);
        const DskSector* sector = FindDskSector(image_, cylinder, head, id);
        if (sector == nullptr || sector->Length < format_.SectorSize) {
            Note(scan_.Damage, "sector " + WithThousands(id) + " of track " +
                                   WithThousands(cylinder) +
                                   (format_.Sides > 1 ? ", side " + WithThousands(head) : "") +
                                   ", which " + owner + " needs, is missing");
            return nullptr;
        }
        return sector;
    }

    // The directory's bytes, blank where a sector is missing; false when
    // none of it is there.
    bool ReadDirectory(std::vector<std::uint8_t>& directory) {
        // Missing sectors stay as 0xE5 filler, which FilesIn reads as free entries. The +3's 2
        // blocks of 1 KiB hold 64 entries.
        const std::size_t size = std::size_t{format_.DirectoryBlocks} * format_.BlockSize;
        directory.assign(size, Blank);
        bool any = false;
        for (std::size_t at = 0; at < size; at += format_.SectorSize) {
            const DskSector* sector = SectorAt(at, "the directory");
            if (sector != nullptr) {
                std::memcpy(&directory[at], &file_[sector->Offset], format_.SectorSize);
                any = true;
            }
        }
        return any;
    }

    Entry EntryOf(std::span<const std::uint8_t> bytes) const {
        // The extent number joins byte 14's low 6 bits, times 32, with byte 12's low 5 bits: 1 and
        // 3 give 35.
        Entry entry{bytes[0],
                    {},
                    (bytes[ExtentHighAt] & 0x3FU) * 32 + (bytes[ExtentLowAt] & 0x1FU),
                    bytes[RecordCountAt],
                    {}};
        for (std::size_t i = 0; i < NameLength; ++i) {
            entry.Name[i] = bytes[1 + i] & 0x7F;
        }
        const std::size_t count = wideBlocks_ ? 8 : 16;
        for (std::size_t i = 0; i < count; ++i) {
            entry.Blocks[i] =
                wideBlocks_ ? ReadLittleEndian(bytes, BlocksAt + 2 * i, 2) : bytes[BlocksAt + i];
        }
        return entry;
    }

    // The files whose entries are in use, in the order of their first
    // entries; each file's entries in extent order.
    std::vector<DiskFile> FilesIn(std::span<const std::uint8_t> directory) const {
        std::vector<DiskFile> files;
        std::map<std::string, std::size_t> found;
        for (std::size_t at = 0; at + EntrySize <= directory.size(); at += EntrySize) {
            if (directory[at] > LargestUser) {
                continue; // free, deleted, or a label or time stamps
            }
            const Entry entry = EntryOf(directory.subspan(at, EntrySize));
            const std::string name = NameOf(entry);
            // Entries are grouped by the name NameOf gives, user area included. The first entry of
            // a name fixes the file's place in the order.
            const auto [place, added] = found.try_emplace(name, files.size());
            if (added) {
                files.push_back({{}, name, false, {}, 0});
            }
            files[place->second].Entries.push_back(entry);
        }
        for (DiskFile& file : files) {
            // stable_sort keeps directory order among entries with the same extent number.
            std::stable_sort(file.Entries.begin(), file.Entries.end(),
                             [](const Entry& a, const Entry& b) { return a.Extent < b.Extent; });
        }
        return files;
    }

    void Damage(DiskFile& file, const std::string& what) {
        file.Damaged = true;
        Note(scan_.Damage, what);
    }

    // Checks one entry, the one after `records` of its file's records, and
    // adds the blocks its records use; false when it does not fit.
    bool ReadExtent(DiskFile& file, const Entry& entry, std::size_t records) {
        if (entry.RecordCount > RecordsPerExtent) {
            Damage(file, "a directory entry of " + file.Name +
                             " gives more records than an extent holds");
            return false;
        }
        // records counts the file's records before this entry. The entry's first logical extent
        // (its number with the mask bits cleared) times 128 must equal it; with mask 0, the second
        // entry must be extent 1, after 128 records.
        if (std::size_t{entry.Extent & ~extentMask_} * RecordsPerExtent != records) {
            Damage(file, "the extents of " + file.Name + " do not follow one another");
            return false;
        }
        const std::size_t held =
            std::size_t{entry.Extent & extentMask_} * RecordsPerExtent + entry.RecordCount;
        // Blocks needed for the held records, rounded up: a screen file of 55 records (7,040
        // bytes) in 1 KiB blocks needs 7.
        const std::size_t used = (held * RecordSize + format_.BlockSize - 1) / format_.BlockSize;
        for (std::size_t i = 0; i < used; ++i) {
            // Block 0 lies in the directory, so a zero slot among the used ones means a record has
            // no block.
            if (entry.Blocks[i] == 0) {
                Damage(file, "the records of " + file.Name + " run past its blocks");
                return false;
            }
            file.Blocks.push_back(entry.Blocks[i]);
        }
        file.Length = (records + held) * RecordSize;
        return true;
    }

    // Follows the file's extents and claims its blocks, damage said for
    // every file a block is wrong for.
    void PlaceFile(std::vector<DiskFile>& files, std::size_t index, std::vector<int>& owners) {
        DiskFile& file = files[index];
        std::size_t records = 0;
        for (std::size_t e = 0; e < file.Entries.size(); ++e) {
            const bool last = e + 1 == file.Entries.size();
            if (!ReadExtent(file, file.Entries[e], records)) {
                break;
            }
            records = file.Length / RecordSize;
            // Each entry but the last must be full: with mask 0 its records must reach a multiple
            // of 128, or the next extent would not start where this one ends.
            if (!last && records % ((extentMask_ + 1) * RecordsPerExtent) != 0) {
                Damage(file, "the extents of " + file.Name + " do not follow one another");
                break;
            }
        }
        // Every nonzero block listed is claimed, even past those the records use and even for a
        // damaged file, so overlaps are found across all entries.
        for (const Entry& entry : file.Entries) {
            for (const unsigned block : entry.Blocks) {
                if (block != 0) {
                    ClaimBlock(files, index, block, owners);
                }
            }
        }
    }

    // The first file to claim a block keeps it. A later claimant and the owner are both damaged,
    // so neither is offered as a screen.
    void ClaimBlock(std::vector<DiskFile>& files, std::size_t index, unsigned block,
                    std::vector<int>& owners) {
        DiskFile& file = files[index];
        if (block >= blocks_) {
            Damage(file, "block " + WithThousands(block) + " of " + file.Name +
                             " lies past the disk's " + WithThousands(blocks_) + " blocks");
        } else if (block < format_.DirectoryBlocks) {
            Damage(file,
                   "block " + WithThousands(block) + " of " + file.Name + " lies in the directory");
        } else if (owners[block] >= 0) {
            DiskFile& other = files[static_cast<std::size_t>(owners[block])];
            Damage(file,
                   "block " + WithThousands(block) +
                       (&other == &file ? " is used twice by " + file.Name
                                        : " belongs to both " + other.Name + " and " + file.Name));
            other.Damaged = true;
        } else {
            owners[block] = static_cast<int>(index);
        }
    }

    // Where `length` bytes of the file from `from` lie in the image, runs
    // next to each other joined; false (damage said) when a sector is
    // missing.
    bool SpansOf(DiskFile& file, std::size_t from, std::size_t length,
                 std::vector<ImageSpan>& spans) {
        // Each step runs to the end of the current sector or of the range, whichever comes first.
        // It maps the file's byte through its block to the data area, then to the sector's offset
        // in the image; sectors stored one after another merge into one span.
        for (std::size_t at = from; at < from + length;) {
            const std::size_t inBlock = at % format_.BlockSize;
            const std::size_t data =
                std::size_t{file.Blocks[at / format_.BlockSize]} * format_.BlockSize + inBlock;
            const DskSector* sector = SectorAt(data, file.Name);
            if (sector == nullptr) {
                file.Damaged = true;
                return false;
            }
            const std::size_t inSector = data % format_.SectorSize;
            const std::size_t run = std::min(format_.SectorSize - inSector, from + length - at);
            const auto offset = static_cast<std::uint32_t>(sector->Offset + inSector);
            if (!spans.empty() && spans.back().Offset + spans.back().Length == offset) {
                spans.back().Length += static_cast<std::uint32_t>(run);
            } else {
                spans.push_back({offset, static_cast<std::uint32_t>(run)});
            }
            at += run;
        }
        return true;
    }

    std::vector<std::uint8_t> Gathered(const std::vector<ImageSpan>& spans) const {
        std::vector<std::uint8_t> bytes;
        for (const ImageSpan& span : spans) {
            bytes.insert(bytes.end(), file_.begin() + span.Offset,
                         file_.begin() + span.Offset + span.Length);
        }
        return bytes;
    }

    // Checks that every sector of the file is there, and offers it when it
    // is a +3DOS screen.
    void OfferScreen(DiskFile& file) {
        std::vector<ImageSpan> all;
        // The whole file is checked first, so a missing sector anywhere, even past the screen,
        // keeps the file from being offered.
        if (!SpansOf(file, 0, file.Length, all)) {
            return;
        }
        std::vector<ImageSpan> header;
        if (file.Length < Plus3DosHeaderSize || !SpansOf(file, 0, Plus3DosHeaderSize, header) ||
            !IsScreenHeader(Gathered(header))) {
            return;
        }
        if (file.Length < ScreenFileBytes) {
            Note(scan_.Damage, file.Name + " ends inside its screen");
            return;
        }
        DiskScreen screen{{}, {}};
        SpansOf(file, Plus3DosHeaderSize, ScreenBytes, screen.Spans);
        // At most ScreenNameCapacity - 1 bytes are copied, so the last byte of the
        // value-initialized name is left untouched.
        const std::size_t length = std::min(file.Name.size(), ScreenNameCapacity - 1);
        std::memcpy(screen.Name.data(), file.Name.data(), length);
        scan_.Screens.push_back(std::move(screen));
    }

    static bool IsScreenHeader(std::span<const std::uint8_t> header) {
        // Sums bytes 0 to 126 as unsigned; only the low byte is compared with byte 127.
        const unsigned sum = std::accumulate(header.begin(), header.begin() + HeaderChecksumAt, 0U);
        return std::memcmp(header.data(), HeaderSignature, HeaderSignatureLength) == 0 &&
               header[HeaderTypeAt] == CodeType &&
               ReadLittleEndian(header, HeaderDataLengthAt, 2) == ScreenFileSize &&
               (sum & 0xFF) == header[HeaderChecksumAt];
    }
};

} // namespace

bool HasPlus3DiskSignature(std::span<const std::uint8_t> file) {
    return HasDskSignature(file);
}

void FindPlus3DiskScreens(std::span<const std::uint8_t> file, DiskScan& scan) {
    const DskImage image = ReadDskImage(file);
    // The image's own damage comes first, so Note keeps it ahead of anything the reader finds.
    scan.Damage = image.Damage;
    DiskFormat format{};
    if (FindFormat(file, image, format, scan)) {
        DiskReader(file, image, format, scan).Read();
    }
}

void CopyDiskScreen(std::span<const std::uint8_t> file, std::span<const ImageSpan> spans,
                    std::uint8_t* bytes) {
    // Nothing is bounds-checked here: the spans come from a scan of the same bytes, and bytes must
    // have room for their total.
    for (const ImageSpan& span : spans) {
        std::memcpy(bytes, &file[span.Offset], span.Length);
        bytes += span.Length;
    }
}

bool PutDiskScreen(std::span<std::uint8_t> file, std::span<const ImageSpan> spans,
                   const std::uint8_t* bytes) {
    // All spans are checked before any byte is written, so a refusal leaves the image unchanged.
    // Comparing Length with size - Offset avoids overflow in Offset + Length.
    std::size_t total = 0;
    for (const ImageSpan& span : spans) {
        if (span.Offset > file.size() || span.Length > file.size() - span.Offset) {
            return false;
        }
        total += span.Length;
    }
    if (total != ScreenBytes) {
        return false;
    }
    for (const ImageSpan& span : spans) {
        std::memcpy(&file[span.Offset], bytes, span.Length);
        bytes += span.Length;
    }
    return true;
}

} // namespace inkswap
