// Reading a ZIP archive's directory, inflating its members and replacing
// one member's data. The reader keeps, besides what ZipMember says, where
// each number it read lies (local header, ZIP64 fields, data descriptor,
// end records), so that the writer changes exactly those numbers.

#include "container/zip_archive.h"

#include "container/byte_order.h"
#include "screen/count_text.h"

#include <zlib.h>

#include <algorithm>
#include <iterator>
#include <map>

namespace inkswap {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint32_t LocalSignature = 0x04034b50;
constexpr std::uint32_t CentralSignature = 0x02014b50;
constexpr std::uint32_t EndSignature = 0x06054b50;
constexpr std::uint32_t Zip64EndSignature = 0x06064b50;
constexpr std::uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t DescriptorSignature = 0x08074b50;

constexpr std::size_t LocalHeaderSize = 30;
constexpr std::size_t CentralHeaderSize = 46;
constexpr std::size_t EndSize = 22;
constexpr std::size_t LocatorSize = 20;
constexpr std::size_t Zip64EndSize = 56;
constexpr std::size_t LongestComment = 0xFFFF;
constexpr std::uint16_t Zip64ExtraId = 0x0001;
constexpr std::uint32_t Wide = 0xFFFFFFFF; // a 32-bit field whose value is in the ZIP64 extra

// Fields of the local header and the central entry, from their first byte.
constexpr std::size_t LocalFlags = 6, LocalMethod = 8, LocalCrc = 14, LocalCompressed = 18,
                      LocalSize = 22, LocalNameLength = 26, LocalExtraLength = 28;
constexpr std::size_t CentralFlags = 8, CentralMethod = 10, CentralCrc = 16, CentralCompressed = 20,
                      CentralSize = 24, CentralNameLength = 28, CentralExtraLength = 30,
                      CentralCommentLength = 32, CentralLocalOffset = 42;
constexpr std::size_t EndEntries = 10, EndDirectorySize = 12, EndDirectoryOffset = 16,
                      EndCommentLength = 20;
constexpr std::size_t Zip64EndEntries = 32, Zip64EndDirectorySize = 40,
                      Zip64EndDirectoryOffset = 48, LocatorEndOffset = 8;

// Inflating and copying go in steps of this many bytes.
constexpr std::size_t Step = 1 << 20;

bool Has(Bytes bytes, std::uint64_t at, std::uint64_t count) {
    return at <= bytes.size() && count <= bytes.size() - at;
}

std::uint32_t Read32(Bytes bytes, std::uint64_t at) {
    return ReadLittleEndian(bytes, static_cast<std::size_t>(at), 4);
}

std::uint16_t Read16(Bytes bytes, std::uint64_t at) {
    return static_cast<std::uint16_t>(ReadLittleEndian(bytes, static_cast<std::size_t>(at), 2));
}

std::uint64_t Read64(Bytes bytes, std::uint64_t at) {
    return Read32(bytes, at) | std::uint64_t{Read32(bytes, at + 4)} << 32;
}

void Write64(std::span<std::uint8_t> bytes, std::uint64_t at, std::uint64_t value) {
    WriteLittleEndian(bytes, static_cast<std::size_t>(at), 4, static_cast<std::uint32_t>(value));
    WriteLittleEndian(bytes, static_cast<std::size_t>(at + 4), 4,
                      static_cast<std::uint32_t>(value >> 32));
}

// The characters of code page 437 from 0x80 on, which names without the
// UTF-8 flag are written in.
constexpr std::uint16_t Cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
constexpr std::uint16_t Utf8NameFlag = 0x0800;

// A member's name in UTF-8: as it is when its flag says UTF-8, else each
// byte as code page 437 has it.
std::string NameOf(Bytes name, std::uint16_t flags) {
    if ((flags & Utf8NameFlag) != 0) {
        return {name.begin(), name.end()};
    }
    std::string text;
    for (const std::uint8_t byte : name) {
        if (byte < 0x80) {
            text += static_cast<char>(byte);
            continue;
        }
        const std::uint16_t c = Cp437High[byte - 0x80];
        if (c < 0x800) {
            text += static_cast<char>(0xC0 | c >> 6);
        } else {
            text += static_cast<char>(0xE0 | c >> 12);
            text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        }
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
}

// Where a number lies in the archive, and whether it is 8 bytes wide.
struct Field {
    std::uint64_t At = 0;
    bool Wide = false;
};

// Where the numbers of one member lie.
struct MemberFields {
    Field LocalCompressed, LocalSize;     // in the local header, or its ZIP64 extra
    Field CentralCompressed, CentralSize; // in the central entry, or its ZIP64 extra
    Field CentralOffset;                  // of the local header
    std::uint64_t DescriptorAt = 0;       // 0: no data descriptor
    bool DescriptorSigned = false;
    bool DescriptorWide = false;
};

struct Archive {
    ZipDirectory Directory;
    std::vector<MemberFields> Fields;
    std::uint64_t EndAt = 0;
    bool Zip64 = false; // a ZIP64 end record and its locator
    std::uint64_t Zip64EndAt = 0;
    std::uint64_t LocatorAt = 0;
    std::uint64_t DirectoryOffset = 0;
    bool WalkedLocally = false; // no central directory: the local headers were walked
};

std::string AtByte(const char* what, std::uint64_t at) {
    return std::string("the ") + what + " at byte " + WithThousands(at);
}

std::uint64_t ReadField(Bytes bytes, Field field) {
    return field.Wide ? Read64(bytes, field.At) : Read32(bytes, field.At);
}

// The data of the extra field `id` among a header's extra fields; false
// when there is none.
bool FindExtra(Bytes bytes, std::uint64_t at, std::uint64_t length, std::uint16_t id,
               std::uint64_t& dataAt, std::uint64_t& dataLength) {
    const std::uint64_t end = at + length;
    while (at + 4 <= end) {
        const std::uint16_t fieldId = Read16(bytes, at);
        const std::uint16_t fieldLength = Read16(bytes, at + 2);
        if (at + 4 + fieldLength > end) {
            return false;
        }
        if (fieldId == id) {
            dataAt = at + 4;
            dataLength = fieldLength;
            return true;
        }
        at += 4 + fieldLength;
    }
    return false;
}

// Places the fields whose 32-bit value is Wide in the ZIP64 extra, in the
// order the format keeps them; false when the extra is missing or short.
bool PlaceWideFields(Bytes bytes, std::uint64_t extraAt, std::uint64_t extraLength,
                     std::span<Field* const> fields) {
    std::uint64_t dataAt = 0;
    std::uint64_t dataLength = 0;
    const bool found = FindExtra(bytes, extraAt, extraLength, Zip64ExtraId, dataAt, dataLength);
    std::uint64_t used = 0;
    for (Field* field : fields) {
        if (Read32(bytes, field->At) != Wide) {
            continue;
        }
        if (!found || used + 8 > dataLength) {
            return false;
        }
        *field = {dataAt + used, true};
        used += 8;
    }
    return true;
}

// The end of central directory record: the last one whose comment reaches
// the end of the file, else the last whose comment fits in it.
bool FindEnd(Bytes bytes, std::uint64_t& endAt) {
    if (bytes.size() < EndSize) {
        return false;
    }
    const std::uint64_t last = bytes.size() - EndSize;
    const std::uint64_t first = last > LongestComment ? last - LongestComment : 0;
    bool fits = false;
    for (std::uint64_t at = last + 1; at-- > first;) {
        if (Read32(bytes, at) != EndSignature) {
            continue;
        }
        const std::uint64_t commentEnd = at + EndSize + Read16(bytes, at + EndCommentLength);
        if (commentEnd == bytes.size()) {
            endAt = at;
            return true;
        }
        if (commentEnd < bytes.size() && !fits) {
            endAt = at;
            fits = true;
        }
    }
    return fits;
}

std::string Note(const ZipMember& member) {
    if ((member.Flags & ZipEncryptedFlag) != 0) {
        return member.Name + " is encrypted";
    }
    return member.Name + " is compressed by a method Inkswap does not read (" +
           std::to_string(member.Method) + ")";
}

// Finds the data descriptor after the member's data: of the layout whose
// values are the central entry's, with or without its signature, of 64-bit
// sizes first for a ZIP64 member.
bool PlaceDescriptor(Bytes bytes, const ZipMember& member, bool zip64, std::uint64_t bound,
                     MemberFields& fields, std::uint64_t& end) {
    const std::uint64_t at = member.DataOffset + member.CompressedSize;
    for (const bool wide : {zip64, !zip64}) {
        for (const bool signed_ : {true, false}) {
            const std::uint64_t width = wide ? 8 : 4;
            const std::uint64_t length = (signed_ ? 4 : 0) + 4 + 2 * width;
            if (at + length > bound) {
                continue;
            }
            const std::uint64_t values = at + (signed_ ? 4 : 0);
            if (signed_ && Read32(bytes, at) != DescriptorSignature) {
                continue;
            }
            const Field compressed{values + 4, wide};
            const Field size{values + 4 + width, wide};
            if (Read32(bytes, values) == member.Crc &&
                ReadField(bytes, compressed) == member.CompressedSize &&
                ReadField(bytes, size) == member.Size) {
                fields.DescriptorAt = at;
                fields.DescriptorSigned = signed_;
                fields.DescriptorWide = wide;
                end = at + length;
                return true;
            }
        }
    }
    return false;
}

// Reads the member's local header and places its data and data
// descriptor before bound; the damage when they do not fit or do not
// match its central entry.
std::string ReadLocalHeader(Bytes bytes, ZipMember& member, MemberFields& fields,
                            std::uint64_t bound) {
    const std::uint64_t at = member.LocalOffset;
    if (!Has(bytes, at, LocalHeaderSize) || at + LocalHeaderSize > bound) {
        return AtByte("member", at) + " runs past the end";
    }
    if (Read32(bytes, at) != LocalSignature) {
        return AtByte("member", at) + " has no local header";
    }
    const std::uint64_t extraAt = at + LocalHeaderSize + Read16(bytes, at + LocalNameLength);
    const std::uint64_t extraLength = Read16(bytes, at + LocalExtraLength);
    member.DataOffset = extraAt + extraLength;
    if (member.DataOffset > bound || member.CompressedSize > bound - member.DataOffset) {
        return AtByte("member", at) + " runs past the end";
    }
    fields.LocalCompressed = {at + LocalCompressed, false};
    fields.LocalSize = {at + LocalSize, false};
    const bool bothWide = Read32(bytes, fields.LocalSize.At) == Wide ||
                          Read32(bytes, fields.LocalCompressed.At) == Wide;
    std::uint64_t dataAt = 0;
    std::uint64_t dataLength = 0;
    // The local ZIP64 extra holds both sizes, the full size first.
    if (bothWide && FindExtra(bytes, extraAt, extraLength, Zip64ExtraId, dataAt, dataLength) &&
        dataLength >= 16) {
        fields.LocalSize = {dataAt, true};
        fields.LocalCompressed = {dataAt + 8, true};
    } else {
        Field* wide[] = {&fields.LocalSize, &fields.LocalCompressed};
        if (!PlaceWideFields(bytes, extraAt, extraLength, wide)) {
            return AtByte("member", at) + " lacks its ZIP64 sizes";
        }
    }
    const bool zip64 =
        fields.LocalSize.Wide || fields.CentralSize.Wide || fields.CentralCompressed.Wide;
    member.End = member.DataOffset + member.CompressedSize;
    if ((member.Flags & ZipDescriptorFlag) != 0) {
        if (!PlaceDescriptor(bytes, member, zip64, bound, fields, member.End)) {
            return "the data descriptor of " + AtByte("member", at) + " does not match its entry";
        }
        return {};
    }
    if (Read32(bytes, at + LocalCrc) != member.Crc ||
        ReadField(bytes, fields.LocalCompressed) != member.CompressedSize ||
        ReadField(bytes, fields.LocalSize) != member.Size) {
        return AtByte("member", at) + " has sizes that do not match its entry";
    }
    return {};
}

// Whether [from, to) overlaps a member already placed; places it if not.
bool Overlaps(std::map<std::uint64_t, std::uint64_t>& placed, std::uint64_t from,
              std::uint64_t to) {
    const auto next = placed.lower_bound(from);
    if (next != placed.end() && next->first < to) {
        return true;
    }
    if (next != placed.begin() && std::prev(next)->second > from) {
        return true;
    }
    placed.emplace(from, to);
    return false;
}

// One central entry at `at` (whose bytes lie before directoryEnd); the
// damage when it does not read.
std::string ReadCentralEntry(Bytes bytes, std::uint64_t at, std::uint64_t directoryEnd,
                             ZipMember& member, MemberFields& fields, std::uint64_t& next) {
    if (at + CentralHeaderSize > directoryEnd || Read32(bytes, at) != CentralSignature) {
        return AtByte("central directory entry", at) + " is broken";
    }
    const std::uint64_t nameLength = Read16(bytes, at + CentralNameLength);
    const std::uint64_t extraLength = Read16(bytes, at + CentralExtraLength);
    next = at + CentralHeaderSize + nameLength + extraLength +
           Read16(bytes, at + CentralCommentLength);
    if (next > directoryEnd) {
        return AtByte("central directory entry", at) + " runs past the directory";
    }
    const auto name = bytes.subspan(static_cast<std::size_t>(at + CentralHeaderSize),
                                    static_cast<std::size_t>(nameLength));
    member.CentralOffset = at;
    member.Flags = Read16(bytes, at + CentralFlags);
    member.Name = NameOf(name, member.Flags);
    member.Method = Read16(bytes, at + CentralMethod);
    member.Crc = Read32(bytes, at + CentralCrc);
    member.Readable = (member.Flags & ZipEncryptedFlag) == 0 &&
                      (member.Method == ZipStored || member.Method == ZipDeflated);
    fields.CentralSize = {at + CentralSize, false};
    fields.CentralCompressed = {at + CentralCompressed, false};
    fields.CentralOffset = {at + CentralLocalOffset, false};
    Field* wide[] = {&fields.CentralSize, &fields.CentralCompressed, &fields.CentralOffset};
    if (!PlaceWideFields(bytes, at + CentralHeaderSize + nameLength, extraLength, wide)) {
        return AtByte("central directory entry", at) + " lacks its ZIP64 fields";
    }
    member.Size = ReadField(bytes, fields.CentralSize);
    member.CompressedSize = ReadField(bytes, fields.CentralCompressed);
    member.LocalOffset = ReadField(bytes, fields.CentralOffset);
    if (member.Readable && member.Method == ZipStored && member.Size != member.CompressedSize) {
        return AtByte("member", member.LocalOffset) + " has sizes that do not match";
    }
    return {};
}

void ReadCentralDirectory(Bytes bytes, std::uint64_t directoryEnd, std::uint64_t declared,
                          Archive& archive) {
    ZipDirectory& directory = archive.Directory;
    std::map<std::uint64_t, std::uint64_t> placed;
    std::uint64_t at = archive.DirectoryOffset;
    while (at < directoryEnd) {
        ZipMember member{};
        MemberFields fields{};
        std::uint64_t next = 0;
        directory.Damage = ReadCentralEntry(bytes, at, directoryEnd, member, fields, next);
        if (directory.Damage.empty()) {
            directory.Damage = ReadLocalHeader(bytes, member, fields, archive.DirectoryOffset);
        }
        if (directory.Damage.empty() && Overlaps(placed, member.LocalOffset, member.End)) {
            directory.Damage = AtByte("member", member.LocalOffset) + " overlaps another";
        }
        if (!directory.Damage.empty()) {
            return;
        }
        if (!member.Readable) {
            directory.Notes.push_back(Note(member));
        }
        directory.Members.push_back(std::move(member));
        archive.Fields.push_back(fields);
        at = next;
    }
    if (directory.Members.size() != declared) {
        directory.Damage = "the central directory holds " +
                           WithThousands(directory.Members.size()) + " entries, not " +
                           WithThousands(declared);
    }
}

// An archive without its end record (cut short): its members as their
// local headers place them, up to the first that gives its sizes only
// after its data or does not fit.
void WalkLocalHeaders(Bytes bytes, Archive& archive) {
    ZipDirectory& directory = archive.Directory;
    archive.WalkedLocally = true;
    std::uint64_t at = 0;
    while (Has(bytes, at, LocalHeaderSize) && Read32(bytes, at) == LocalSignature) {
        ZipMember member{};
        member.LocalOffset = at;
        member.Flags = Read16(bytes, at + LocalFlags);
        member.Method = Read16(bytes, at + LocalMethod);
        member.Crc = Read32(bytes, at + LocalCrc);
        member.CompressedSize = Read32(bytes, at + LocalCompressed);
        member.Size = Read32(bytes, at + LocalSize);
        member.Readable = (member.Flags & ZipEncryptedFlag) == 0 &&
                          (member.Method == ZipStored || member.Method == ZipDeflated);
        const std::uint64_t nameLength = Read16(bytes, at + LocalNameLength);
        if ((member.Flags & ZipDescriptorFlag) != 0 || member.Size == Wide ||
            member.CompressedSize == Wide || !Has(bytes, at + LocalHeaderSize, nameLength)) {
            break;
        }
        const auto name = bytes.subspan(static_cast<std::size_t>(at + LocalHeaderSize),
                                        static_cast<std::size_t>(nameLength));
        member.Name = NameOf(name, member.Flags);
        member.DataOffset =
            at + LocalHeaderSize + nameLength + Read16(bytes, at + LocalExtraLength);
        if (!Has(bytes, member.DataOffset, member.CompressedSize)) {
            break;
        }
        member.End = member.DataOffset + member.CompressedSize;
        if (!member.Readable) {
            directory.Notes.push_back(Note(member));
        }
        directory.Members.push_back(std::move(member));
        archive.Fields.emplace_back();
        at = directory.Members.back().End;
    }
    directory.Damage = "the archive ends before its central directory";
}

// The ZIP64 end record the locator before the end record points to, when
// there is a locator; false when it points to no such record.
bool FindZip64End(Bytes bytes, Archive& archive) {
    if (archive.EndAt < LocatorSize ||
        Read32(bytes, archive.EndAt - LocatorSize) != Zip64LocatorSignature) {
        return true;
    }
    archive.LocatorAt = archive.EndAt - LocatorSize;
    const std::uint64_t at = Read64(bytes, archive.LocatorAt + LocatorEndOffset);
    if (at > archive.LocatorAt || archive.LocatorAt - at < Zip64EndSize ||
        Read32(bytes, at) != Zip64EndSignature) {
        return false;
    }
    archive.Zip64EndAt = at;
    archive.Zip64 = true;
    return true;
}

bool ReadArchive(Bytes bytes, Archive& archive) {
    if (!HasZipSignature(bytes)) {
        return false;
    }
    ZipDirectory& directory = archive.Directory;
    if (!FindEnd(bytes, archive.EndAt)) {
        WalkLocalHeaders(bytes, archive);
        return true;
    }
    if (!FindZip64End(bytes, archive)) {
        directory.Damage =
            AtByte("ZIP64 end locator", archive.LocatorAt) + " points to no ZIP64 end record";
        return true;
    }
    const bool zip64 = archive.Zip64;
    const std::uint64_t declared = zip64 ? Read64(bytes, archive.Zip64EndAt + Zip64EndEntries)
                                         : Read16(bytes, archive.EndAt + EndEntries);
    const std::uint64_t size = zip64 ? Read64(bytes, archive.Zip64EndAt + Zip64EndDirectorySize)
                                     : Read32(bytes, archive.EndAt + EndDirectorySize);
    archive.DirectoryOffset = zip64 ? Read64(bytes, archive.Zip64EndAt + Zip64EndDirectoryOffset)
                                    : Read32(bytes, archive.EndAt + EndDirectoryOffset);
    const std::uint64_t limit = zip64 ? archive.Zip64EndAt : archive.EndAt;
    if (archive.DirectoryOffset > limit || size > limit - archive.DirectoryOffset) {
        directory.Damage =
            AtByte("central directory", archive.DirectoryOffset) + " runs past the end";
        return true;
    }
    ReadCentralDirectory(bytes, archive.DirectoryOffset + size, declared, archive);
    return true;
}

// Frees an inflate or deflate stream when it goes.
struct InflateStream {
    z_stream Stream{};
    bool Started = inflateInit2(&Stream, -MAX_WBITS) == Z_OK;
    ~InflateStream() {
        if (Started) {
            inflateEnd(&Stream);
        }
    }
};

struct DeflateStream {
    z_stream Stream{};
    bool Started;
    explicit DeflateStream(int level)
        : Started(deflateInit2(&Stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) ==
                  Z_OK) {}
    ~DeflateStream() {
        if (Started) {
            deflateEnd(&Stream);
        }
    }
};

std::uint32_t CrcOf(std::span<const std::uint8_t> data) {
    uLong crc = crc32(0, nullptr, 0);
    for (std::size_t at = 0; at < data.size(); at += Step) {
        const std::size_t length = std::min(Step, data.size() - at);
        crc = crc32(crc, data.data() + at, static_cast<uInt>(length));
    }
    return static_cast<std::uint32_t>(crc);
}

// Inflates the member's raw deflate stream into data (sized to the
// member's size), a step at a time; the damage when it does not end
// exactly where its sizes say, or would go past them.
std::string Inflate(Bytes in, std::vector<std::uint8_t>& data, const std::string& name) {
    InflateStream inflater;
    z_stream& stream = inflater.Stream;
    if (!inflater.Started) {
        return name + " could not be inflated";
    }
    std::size_t fed = 0;
    std::size_t produced = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.avail_in == 0 && fed < in.size()) {
            const std::size_t length = std::min(Step, in.size() - fed);
            stream.next_in = const_cast<Bytef*>(in.data() + fed);
            stream.avail_in = static_cast<uInt>(length);
            fed += length;
        }
        std::uint8_t spare = 0; // one byte past the size: there must be none
        const bool full = produced == data.size();
        stream.next_out = full ? &spare : data.data() + produced;
        stream.avail_out = static_cast<uInt>(full ? 1 : std::min(Step, data.size() - produced));
        const uInt room = stream.avail_out;
        status = inflate(&stream, Z_NO_FLUSH);
        produced += room - stream.avail_out;
        if (produced > data.size()) {
            return name + " inflates past its declared size";
        }
    }
    if (status != Z_STREAM_END && status != Z_BUF_ERROR) {
        return name + " does not inflate";
    }
    if (status != Z_STREAM_END || produced != data.size()) {
        return name + " inflates to fewer bytes than its size says";
    }
    if (stream.avail_in != 0 || fed != in.size()) {
        return name + " has data past the end of its deflate stream";
    }
    return {};
}

// The data deflated at the level that gives the fewest bytes.
bool DeflateSmallest(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& smallest) {
    bool found = false;
    std::vector<std::uint8_t> out;
    for (int level = 1; level <= 9; ++level) {
        DeflateStream deflater(level);
        z_stream& stream = deflater.Stream;
        if (!deflater.Started || data.size() > Wide) {
            return false;
        }
        out.resize(deflateBound(&stream, static_cast<uLong>(data.size())));
        stream.next_in = const_cast<Bytef*>(data.data());
        stream.avail_in = static_cast<uInt>(data.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
            return false;
        }
        out.resize(stream.total_out);
        if (!found || out.size() < smallest.size()) {
            smallest = out;
            found = true;
        }
    }
    return found;
}

// Writes value into a field; false when a 32-bit field cannot hold it.
bool PutField(std::vector<std::uint8_t>& bytes, Field field, std::uint64_t value) {
    if (field.Wide) {
        Write64(bytes, field.At, value);
        return true;
    }
    if (value >= Wide) {
        return false;
    }
    WriteLittleEndian(bytes, static_cast<std::size_t>(field.At), 4,
                      static_cast<std::uint32_t>(value));
    return true;
}

// Adds delta to a field that lies after the replaced member (so at
// at + delta in the new bytes).
bool ShiftField(std::vector<std::uint8_t>& bytes, Field field, std::int64_t delta) {
    const std::uint64_t value = ReadField(bytes, field);
    return PutField(bytes, field, value + static_cast<std::uint64_t>(delta));
}

Field Moved(Field field, std::int64_t delta) {
    return {field.At + static_cast<std::uint64_t>(delta), field.Wide};
}

// A field of a member written with a data descriptor that its writer left
// 0 (as streaming writers do) stays 0.
bool PutLocalField(std::vector<std::uint8_t>& bytes, Field field, std::uint64_t value,
                   bool described) {
    if (described && ReadField(bytes, field) == 0) {
        return true;
    }
    return PutField(bytes, field, value);
}

// Writes the member's new CRC and sizes into its local header, data
// descriptor and central entry, and the offsets that follow it.
bool MendNumbers(std::vector<std::uint8_t>& bytes, const Archive& archive, std::size_t index,
                 std::uint32_t crc, std::uint64_t compressed, std::uint64_t size,
                 std::int64_t delta) {
    const ZipMember& member = archive.Directory.Members[index];
    const MemberFields& fields = archive.Fields[index];
    const bool described = (member.Flags & ZipDescriptorFlag) != 0;
    const Field localCrc{member.LocalOffset + LocalCrc, false};
    bool fits = PutLocalField(bytes, localCrc, crc, described) &&
                PutLocalField(bytes, fields.LocalCompressed, compressed, described) &&
                PutLocalField(bytes, fields.LocalSize, size, described);
    if (described) {
        const std::uint64_t at = member.DataOffset + compressed + (fields.DescriptorSigned ? 4 : 0);
        const std::uint64_t width = fields.DescriptorWide ? 8 : 4;
        fits = fits && PutField(bytes, {at, false}, crc) &&
               PutField(bytes, {at + 4, fields.DescriptorWide}, compressed) &&
               PutField(bytes, {at + 4 + width, fields.DescriptorWide}, size);
    }
    fits = fits && PutField(bytes, {member.CentralOffset + delta + CentralCrc, false}, crc) &&
           PutField(bytes, Moved(fields.CentralCompressed, delta), compressed) &&
           PutField(bytes, Moved(fields.CentralSize, delta), size);
    for (std::size_t other = 0; other < archive.Fields.size(); ++other) {
        if (archive.Directory.Members[other].LocalOffset > member.LocalOffset) {
            fits =
                fits && ShiftField(bytes, Moved(archive.Fields[other].CentralOffset, delta), delta);
        }
    }
    // The end record's offset follows when it is the one read; in a ZIP64
    // archive it may be Wide, or a stale value that is kept as it is.
    const std::uint64_t endAt = archive.EndAt + delta;
    if (Read32(bytes, endAt + EndDirectoryOffset) == archive.DirectoryOffset) {
        fits = fits && ShiftField(bytes, {endAt + EndDirectoryOffset, false}, delta);
    }
    if (archive.Zip64) {
        fits = fits &&
               ShiftField(bytes, {archive.Zip64EndAt + delta + Zip64EndDirectoryOffset, true},
                          delta) &&
               ShiftField(bytes, {archive.LocatorAt + delta + LocatorEndOffset, true}, delta);
    }
    return fits;
}

// The member's new data as the archive keeps it: stored, or deflated.
bool Coded(const ZipMember& member, std::span<const std::uint8_t> data,
           std::vector<std::uint8_t>& coded) {
    if (member.Method == ZipStored) {
        coded.assign(data.begin(), data.end());
        return true;
    }
    return DeflateSmallest(data, coded);
}

} // namespace

bool HasZipSignature(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) {
        return false;
    }
    const std::uint32_t signature = Read32(bytes, 0);
    return signature == LocalSignature || (signature == EndSignature && bytes.size() >= EndSize) ||
           (signature == Zip64EndSignature && bytes.size() >= Zip64EndSize + LocatorSize + EndSize);
}

bool ReadZipDirectory(std::span<const std::uint8_t> bytes, ZipDirectory& directory) {
    Archive archive;
    const bool zip = ReadArchive(bytes, archive);
    directory = std::move(archive.Directory);
    return zip;
}

bool InflateMember(std::span<const std::uint8_t> bytes, const ZipMember& member,
                   std::vector<std::uint8_t>& data, std::string& damage) {
    data.clear();
    if (!member.Readable) {
        damage = Note(member);
        return false;
    }
    if (member.Size > LargestZipMember) {
        damage = member.Name + " would inflate to more than " +
                 WithThousands(LargestZipMember / (1024 * 1024)) + " MiB";
        return false;
    }
    if (!Has(bytes, member.DataOffset, member.CompressedSize)) {
        damage = AtByte("member", member.LocalOffset) + " runs past the end";
        return false;
    }
    const Bytes in = bytes.subspan(static_cast<std::size_t>(member.DataOffset),
                                   static_cast<std::size_t>(member.CompressedSize));
    if (member.Method == ZipStored) {
        if (member.CompressedSize != member.Size) {
            damage = AtByte("member", member.LocalOffset) + " has sizes that do not match";
            return false;
        }
        data.assign(in.begin(), in.end());
    } else {
        data.resize(static_cast<std::size_t>(member.Size));
        damage = Inflate(in, data, member.Name);
        if (!damage.empty()) {
            data.clear();
            return false;
        }
    }
    if (CrcOf(data) != member.Crc) {
        damage = member.Name + " does not match its CRC-32";
        data.clear();
        return false;
    }
    damage.clear();
    return true;
}

bool ReplaceMember(std::vector<std::uint8_t>& archive, std::size_t index,
                   std::span<const std::uint8_t> newData) {
    Archive read;
    if (!ReadArchive(archive, read) || !read.Directory.Damage.empty() || read.WalkedLocally ||
        index >= read.Directory.Members.size()) {
        return false;
    }
    const ZipMember& member = read.Directory.Members[index];
    std::vector<std::uint8_t> coded;
    if (!member.Readable || !Coded(member, newData, coded)) {
        return false;
    }
    const std::uint64_t oldDataEnd = member.DataOffset + member.CompressedSize;
    const std::int64_t delta =
        static_cast<std::int64_t>(coded.size()) - static_cast<std::int64_t>(member.CompressedSize);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(static_cast<std::int64_t>(archive.size()) + delta));
    bytes.insert(bytes.end(), archive.begin(),
                 archive.begin() + static_cast<std::ptrdiff_t>(member.DataOffset));
    bytes.insert(bytes.end(), coded.begin(), coded.end());
    bytes.insert(bytes.end(), archive.begin() + static_cast<std::ptrdiff_t>(oldDataEnd),
                 archive.end());
    if (!MendNumbers(bytes, read, index, CrcOf(newData), coded.size(), newData.size(), delta)) {
        return false;
    }
    // The archive must read as before, with the member holding the new data.
    Archive again;
    std::vector<std::uint8_t> data;
    std::string damage;
    if (!ReadArchive(bytes, again) || !again.Directory.Damage.empty() ||
        again.Directory.Members.size() != read.Directory.Members.size() ||
        !InflateMember(bytes, again.Directory.Members[index], data, damage) ||
        !std::equal(data.begin(), data.end(), newData.begin(), newData.end())) {
        return false;
    }
    archive = std::move(bytes);
    return true;
}

} // namespace inkswap
