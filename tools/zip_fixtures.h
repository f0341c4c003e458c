#pragma once
// ZIP archives for the tests of the archive reader and writer, written
// field by field by these functions from the format's layout (PKWARE's
// application note), nothing taken from elsewhere: stored and deflated
// members, data descriptors with and without their signature, ZIP64
// fields and end records, extra fields and comments, encrypted members and
// other methods, and members whose numbers lie (for broken archives). Each
// archive says where every member's parts lie, so that tests can compare
// byte ranges without reading it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

using ZipBytes = std::vector<std::uint8_t>;

enum class ZipDescriptor : std::uint8_t {
    None,     // CRC and sizes in the local header
    Signed,   // after the data, behind the signature 0x08074b50
    Unsigned, // after the data, without it
};

struct ZipEntry {
    std::string Name;
    ZipBytes Data;            // what the member holds
    std::uint16_t Method = 8; // 0 stored, 8 deflated; any other: Data written as it is
    int Level = 6;            // of deflate
    ZipDescriptor Descriptor = ZipDescriptor::None;
    bool Zip64 = false;          // sizes (and the central entry's offset) in ZIP64 extra fields
    bool Encrypted = false;      // flag bit 0; Data written as it is
    std::string Comment;         // the central entry's
    ZipBytes Extra;              // other extra fields, in both headers
    std::uint16_t Time = 0x6d2a; // MS-DOS time and date
    std::uint16_t Date = 0x5a4e;
    // Numbers written in place of the true ones, for broken archives.
    std::optional<std::uint64_t> DeclaredSize;
    std::optional<std::uint32_t> DeclaredCrc;
    bool Utf8Name = false; // flag bit 11: the name is UTF-8, not code page 437
};

// Where one member's parts lie.
struct ZipLayout {
    std::size_t Local;      // its local header
    std::size_t Data;       // its data
    std::size_t End;        // after its data and data descriptor
    std::size_t Central;    // its central entry
    std::size_t CentralEnd; // after the entry's name, extra field and comment
};

struct BuiltZip {
    ZipBytes Bytes;
    std::vector<ZipLayout> Members;
    std::size_t Directory; // the central directory
    std::size_t Zip64End;  // the ZIP64 end record, 0: none
    std::size_t End;       // the end of central directory record
};

// The members one after the other, the central directory, a ZIP64 end
// record and locator when zip64End (the end record's fields then 0xFFFF
// and 0xFFFFFFFF), and the end record with the archive's comment.
BuiltZip ZipArchive(const std::vector<ZipEntry>& entries, const std::string& comment = "",
                    bool zip64End = false);

// The data as a raw deflate stream.
ZipBytes RawDeflate(const ZipBytes& data, int level = 6);

// An extended timestamp extra field (0x5455), as Info-ZIP writes.
ZipBytes TimestampExtra(std::uint32_t time);

// The CRC-32 of the data.
std::uint32_t ZipCrc(const ZipBytes& data);

} // namespace fixtures
