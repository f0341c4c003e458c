#pragma once
// ZIP archives: their members read through the central directory, and one
// member's data replaced in place. Read are the end of central directory
// record (behind a comment of up to 65,535 bytes), the ZIP64 end record
// and its locator, each central entry with its ZIP64 extra field, each
// member's own local header (whose name and extra field may differ in
// length from the central entry's) and data descriptor (with or without
// its signature, of 32- or 64-bit sizes). Stored and deflated members are
// read, each checked against its CRC-32; encrypted members and other
// methods are listed but not read, with a note for the user.
//
// A damaged archive (an entry pointing outside the file, members that
// overlap, sizes that do not match) keeps the members whose entries come
// before the damage. An archive without its central directory (cut
// short) is walked by its local headers instead, as far as their sizes
// say. A member that inflates past its declared size or past
// LargestZipMember is damage, found while it inflates, which stops there.
//
// Nothing here reads or writes outside the bytes it is given.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace inkswap {

// No member inflates to more: a larger one is taken for a decompression
// bomb.
inline constexpr std::uint64_t LargestZipMember = 64 * 1024 * 1024;

inline constexpr std::uint16_t ZipStored = 0;
inline constexpr std::uint16_t ZipDeflated = 8;
inline constexpr std::uint16_t ZipEncryptedFlag = 0x0001;
inline constexpr std::uint16_t ZipDescriptorFlag = 0x0008; // sizes and CRC follow the data

// One member as the archive describes it. Offsets count from the start of
// the file.
struct ZipMember {
    std::string Name;             // in UTF-8 (one stored in code page 437 converted)
    std::uint64_t CentralOffset;  // its central directory entry
    std::uint64_t LocalOffset;    // its local header
    std::uint64_t DataOffset;     // the first byte of its data
    std::uint64_t CompressedSize; // its data's bytes in the file
    std::uint64_t Size;           // what they inflate to
    std::uint64_t End;            // the first byte after its data and data descriptor
    std::uint32_t Crc;            // of the inflated data
    std::uint16_t Method;
    std::uint16_t Flags;
    bool Readable; // stored or deflated, and not encrypted
};

struct ZipDirectory {
    std::vector<ZipMember> Members; // in the central directory's order
    // Why members were passed over ("game.tzx is encrypted"), for the user.
    std::vector<std::string> Notes;
    // Where the archive is damaged ("the member at byte 1,234 runs past the
    // end"); empty: whole. The members listed lie before the damage.
    std::string Damage;
};

// Whether the bytes begin as a ZIP archive does: a local header, or the end
// record (or ZIP64 end record) of an empty archive.
bool HasZipSignature(std::span<const std::uint8_t> bytes);

// Whether the bytes are a ZIP archive, whole or damaged; its members go to
// directory. False (directory empty) when they are no ZIP archive at all.
bool ReadZipDirectory(std::span<const std::uint8_t> bytes, ZipDirectory& directory);

// The member's data, inflated and checked against its sizes and CRC-32, go
// to data; false with the damage said ("game.tzx does not match its
// CRC-32") when it is not readable or does not read as its entry says.
// Inflates in bounded steps and never past the member's declared size.
bool InflateMember(std::span<const std::uint8_t> bytes, const ZipMember& member,
                   std::vector<std::uint8_t>& data, std::string& damage);

// Makes member `index` (of those ReadZipDirectory lists) hold newData:
// deflated again at the level of 1 to 9 that gives the fewest bytes (or
// stored, if it was stored), its local header's CRC and sizes (or its data
// descriptor's, of the same layout), its ZIP64 fields, its central entry,
// the local header offsets of the members after it and the central
// directory's offset in the end records follow; every other byte is kept.
// The archive then reads again with that member holding newData. False,
// and the archive unchanged, when it is damaged, the member is not
// readable, or the result would not fit the fields it has.
bool ReplaceMember(std::vector<std::uint8_t>& archive, std::size_t index,
                   std::span<const std::uint8_t> newData);

} // namespace inkswap
