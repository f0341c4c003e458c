/*
 * Builds ZIP archives byte by byte for tests, following the format's record layouts. ZipArchive
 * writes each member's local header, its data and any data descriptor, then a central entry for
 * each member that points back at its local header, then the end records through PutEnds.
 * NumbersOf works out each member's CRC, size and coded bytes once, and the local header,
 * descriptor and central entry all reuse them, so the three always agree. Declared CRC or size
 * values replace the true ones in all three places. The coded bytes still come from the real Data,
 * so the archive's layout stays intact.
 */
#include "zip_fixtures.h"

#include <zlib.h>

namespace fixtures {

namespace {

// Written into a 32-bit field when ZIP64 moves the real value into an extra field.
constexpr std::uint32_t Max32 = 0xFFFFFFFF;

// Writes little-endian, low byte first: Put(out, 0x04034b50, 4) appends 50 4b 03 04. Any bits
// above count bytes are dropped.
void Put(ZipBytes& out, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void PutText(ZipBytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

void PutBytes(ZipBytes& out, const ZipBytes& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// A member's numbers as its headers give them.
struct Numbers {
    ZipBytes Coded;
    std::uint32_t Crc;
    std::uint64_t Size;
};

// Deflates only for method 8 without encryption; otherwise Data is written as it is. DeclaredSize
// overrides only the uncompressed size, so the compressed size is always the coded bytes' real
// length.
Numbers NumbersOf(const ZipEntry& entry) {
    const bool coded = entry.Method == 8 && !entry.Encrypted;
    Numbers numbers{coded ? RawDeflate(entry.Data, entry.Level) : entry.Data, ZipCrc(entry.Data),
                    entry.Data.size()};
    numbers.Crc = entry.DeclaredCrc.value_or(numbers.Crc);
    numbers.Size = entry.DeclaredSize.value_or(numbers.Size);
    return numbers;
}

// Bit 0 is encrypted, bit 3 is a data descriptor, bit 11 is a UTF-8 name; an encrypted member with
// a descriptor gets 0x0009.
std::uint16_t FlagsOf(const ZipEntry& entry) {
    return static_cast<std::uint16_t>((entry.Encrypted ? 0x0001 : 0) |
                                      (entry.Descriptor != ZipDescriptor::None ? 0x0008 : 0) |
                                      (entry.Utf8Name ? 0x0800 : 0));
}

void PutCommonFields(ZipBytes& out, const ZipEntry& entry) {
    Put(out, entry.Zip64 ? 45 : 20, 2); // version needed
    Put(out, FlagsOf(entry), 2);
    Put(out, entry.Method, 2);
    Put(out, entry.Time, 2);
    Put(out, entry.Date, 2);
}

void PutLocalHeader(ZipBytes& out, const ZipEntry& entry, const Numbers& numbers) {
    const bool described = entry.Descriptor != ZipDescriptor::None;
    Put(out, 0x04034b50, 4);
    PutCommonFields(out, entry);
    // With a descriptor, the local CRC and sizes are zero and the real ones follow the data. Under
    // ZIP64 those zeros go into the extra field, behind Max32 in the fixed fields.
    Put(out, described ? 0 : numbers.Crc, 4);
    const std::uint64_t compressed = described ? 0 : numbers.Coded.size();
    const std::uint64_t size = described ? 0 : numbers.Size;
    Put(out, entry.Zip64 ? Max32 : compressed, 4);
    Put(out, entry.Zip64 ? Max32 : size, 4);
    Put(out, entry.Name.size(), 2);
    // 20 is the ZIP64 extra field: a 2-byte id, a 2-byte length, then two 8-byte sizes.
    Put(out, entry.Extra.size() + (entry.Zip64 ? 20 : 0), 2);
    PutText(out, entry.Name);
    if (entry.Zip64) {
        Put(out, 0x0001, 2);
        Put(out, 16, 2);
        Put(out, size, 8);
        Put(out, compressed, 8);
    }
    PutBytes(out, entry.Extra);
}

void PutDescriptor(ZipBytes& out, const ZipEntry& entry, const Numbers& numbers) {
    if (entry.Descriptor == ZipDescriptor::None) {
        return;
    }
    if (entry.Descriptor == ZipDescriptor::Signed) {
        Put(out, 0x08074b50, 4);
    }
    Put(out, numbers.Crc, 4);
    // ZIP64 descriptors widen both sizes to 8 bytes each, so a reader must know the member is
    // ZIP64 to parse one.
    Put(out, numbers.Coded.size(), entry.Zip64 ? 8 : 4);
    Put(out, numbers.Size, entry.Zip64 ? 8 : 4);
}

void PutCentralEntry(ZipBytes& out, const ZipEntry& entry, const Numbers& numbers,
                     std::size_t local) {
    Put(out, 0x02014b50, 4);
    Put(out, 0x0300 | 30, 2); // made on Unix, version 3.0
    PutCommonFields(out, entry);
    Put(out, numbers.Crc, 4);
    Put(out, entry.Zip64 ? Max32 : numbers.Coded.size(), 4);
    Put(out, entry.Zip64 ? Max32 : numbers.Size, 4);
    Put(out, entry.Name.size(), 2);
    // 28 is 4 bytes of header plus three 8-byte values: size, compressed size and local offset.
    Put(out, entry.Extra.size() + (entry.Zip64 ? 28 : 0), 2);
    Put(out, entry.Comment.size(), 2);
    Put(out, 0, 2);          // disk
    Put(out, 0, 2);          // internal attributes
    // The high 16 bits hold the Unix mode 0100644.
    Put(out, 0x81a40000, 4); // a regular file, rw-r--r--
    Put(out, entry.Zip64 ? Max32 : local, 4);
    PutText(out, entry.Name);
    if (entry.Zip64) {
        Put(out, 0x0001, 2);
        Put(out, 24, 2);
        Put(out, numbers.Size, 8);
        Put(out, numbers.Coded.size(), 8);
        Put(out, local, 8);
    }
    PutBytes(out, entry.Extra);
    PutText(out, entry.Comment);
}

void PutEnds(BuiltZip& zip, std::size_t count, const std::string& comment, bool zip64End) {
    ZipBytes& out = zip.Bytes;
    // Taken before any end record is appended, so it spans only the central entries.
    const std::size_t directorySize = out.size() - zip.Directory;
    zip.Zip64End = 0;
    if (zip64End) {
        zip.Zip64End = out.size();
        Put(out, 0x06064b50, 4);
        // 2+2+4+4+8+8+8+8 = 44 bytes follow this field.
        Put(out, 44, 8); // the record's size after this field
        Put(out, 0x0300 | 45, 2);
        Put(out, 45, 2);
        Put(out, 0, 4);
        Put(out, 0, 4);
        Put(out, count, 8);
        Put(out, count, 8);
        Put(out, directorySize, 8);
        Put(out, zip.Directory, 8);
        // The locator gives disk 0, the ZIP64 record's offset, and 1 disk in total.
        Put(out, 0x07064b50, 4); // the locator
        Put(out, 0, 4);
        Put(out, zip.Zip64End, 8);
        Put(out, 1, 4);
    }
    zip.End = out.size();
    Put(out, 0x06054b50, 4);
    Put(out, 0, 2);
    Put(out, 0, 2);
    Put(out, zip64End ? 0xFFFF : count, 2);
    Put(out, zip64End ? 0xFFFF : count, 2);
    Put(out, zip64End ? Max32 : directorySize, 4);
    Put(out, zip64End ? Max32 : zip.Directory, 4);
    Put(out, comment.size(), 2);
    PutText(out, comment);
}

} // namespace

std::uint32_t ZipCrc(const ZipBytes& data) {
    // crc32(0, nullptr, 0) yields zlib's starting value, so the result is the standard CRC-32 of
    // the whole buffer.
    return static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size())));
}

ZipBytes RawDeflate(const ZipBytes& data, int level) {
    z_stream stream{};
    // Negative window bits make deflate emit a raw stream with no zlib header or trailer.
    // deflateBound sizes the buffer so that a single Z_FINISH call fits all the output, which is
    // then trimmed to total_out.
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    ZipBytes out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

ZipBytes TimestampExtra(std::uint32_t time) {
    ZipBytes out;
    Put(out, 0x5455, 2);
    Put(out, 5, 2);
    // Flag bit 0 set, so exactly one 4-byte time follows, matching the data length of 5.
    Put(out, 1, 1); // the modification time follows
    Put(out, time, 4);
    return out;
}

BuiltZip ZipArchive(const std::vector<ZipEntry>& entries, const std::string& comment,
                    bool zip64End) {
    BuiltZip zip{};
    // Kept so that the central pass writes the same numbers as the local headers did.
    std::vector<Numbers> numbers;
    for (const ZipEntry& entry : entries) {
        numbers.push_back(NumbersOf(entry));
        ZipLayout layout{};
        layout.Local = zip.Bytes.size();
        PutLocalHeader(zip.Bytes, entry, numbers.back());
        layout.Data = zip.Bytes.size();
        PutBytes(zip.Bytes, numbers.back().Coded);
        PutDescriptor(zip.Bytes, entry, numbers.back());
        layout.End = zip.Bytes.size();
        zip.Members.push_back(layout);
    }
    // The central directory starts right after the last member's data or descriptor.
    zip.Directory = zip.Bytes.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        zip.Members[i].Central = zip.Bytes.size();
        PutCentralEntry(zip.Bytes, entries[i], numbers[i], zip.Members[i].Local);
        zip.Members[i].CentralEnd = zip.Bytes.size();
    }
    PutEnds(zip, entries.size(), comment, zip64End);
    return zip;
}

} // namespace fixtures
