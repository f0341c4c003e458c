// ZIP archives: every layout of member the reader must take (stored,
// deflated, data descriptors with and without their signature, ZIP64
// fields and end records, comments, extra fields, an archive inside an
// archive), the members it passes over with a note, the damage it finds
// (numbers that lie, a decompression bomb, entries outside the file,
// overlapping members, an archive cut anywhere), and a member replaced with
// every other member's bytes kept.

#include "container/zip_archive.h"

#include "zip_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace inkswap;
using fixtures::BuiltZip;
using fixtures::ZipArchive;
using fixtures::ZipBytes;
using fixtures::ZipDescriptor;
using fixtures::ZipEntry;

// Fills size bytes from seed, so two calls with the same arguments are equal and a test can
// rebuild a member's expected data. A byte whose index i has i / 7 % 3 == 0 is the seed itself,
// which gives a run of 7 equal bytes in every 21. For seed 1, bytes 0 to 6 are 1 and bytes 7 to 20
// come from the generator.
ZipBytes Pattern(std::size_t size, unsigned seed) {
    ZipBytes bytes(size);
    unsigned value = seed;
    for (std::size_t i = 0; i < size; ++i) {
        // A linear congruential step with unsigned wraparound; the cast keeps bits 16 to 23 of the
        // state.
        value = value * 1103515245 + 12345;
        // Runs of repeated bytes, so that deflate has something to find.
        bytes[i] = static_cast<std::uint8_t>((i / 7 % 3 == 0) ? seed : value >> 16);
    }
    return bytes;
}

// Three members of different sizes, all of one layout.
std::vector<ZipEntry> ThreeOf(ZipEntry model) {
    std::vector<ZipEntry> entries;
    // Member i gets sizes[i] bytes from seed i + 1, so member 2 is always Pattern(49179, 3), which
    // InnerArchiveReadsFromItsMember relies on. The names member0.bin to member2.bin all have the
    // same length, which the overlapping-members case depends on.
    const std::size_t sizes[] = {6912, 300, 49179};
    for (unsigned i = 0; i < 3; ++i) {
        ZipEntry entry = model;
        entry.Name = "member" + std::to_string(i) + ".bin";
        entry.Data = Pattern(sizes[i], i + 1);
        entries.push_back(entry);
    }
    return entries;
}

// Builds a model member for ThreeOf, which fills in name and data. Method 0 is stored and 8 is
// deflated, as the ZIP method numbers define them.
ZipEntry Layout(std::uint16_t method, ZipDescriptor descriptor = ZipDescriptor::None,
                bool zip64 = false) {
    ZipEntry entry;
    entry.Method = method;
    entry.Descriptor = descriptor;
    entry.Zip64 = zip64;
    return entry;
}

// One archive to build: its members, the archive comment, and whether ZIP64 end records are
// written. What labels the case in SCOPED_TRACE.
struct Variant {
    std::string What;
    std::vector<ZipEntry> Entries;
    std::string Comment;
    bool Zip64End;
};

// "archive inside" must stay at index 11, because InnerArchiveReadsFromItsMember picks it by
// position. "mixed" holds a stored member with a signed descriptor, a plain deflated member and a
// ZIP64 member with an unsigned descriptor, so a reader cannot carry one member's layout over to
// the next.
std::vector<Variant> Variants() {
    ZipEntry commented = Layout(8);
    commented.Comment = "a member's comment";
    commented.Extra = fixtures::TimestampExtra(0x5f000000);
    std::vector<ZipEntry> nested = ThreeOf(Layout(0));
    nested[1].Name = "inner.zip";
    nested[1].Data = ZipArchive(ThreeOf(Layout(8))).Bytes;
    std::vector<ZipEntry> mixed = ThreeOf(Layout(8));
    // mixed[0] is replaced by a fresh Layout, so its name and data are set again below.
    mixed[0] = Layout(0, ZipDescriptor::Signed);
    mixed[0].Name = "stored described";
    mixed[0].Data = Pattern(1000, 9);
    mixed[2].Zip64 = true;
    mixed[2].Descriptor = ZipDescriptor::Unsigned;
    // The archive comment of "comments and extra fields" ends with the end-record signature
    // PK\x05\x06, so a backward scan for that signature meets the fake one first and must still
    // find the real record. The 65535-character comment is the most a 16-bit comment length holds,
    // which puts the end record as far from the file's end as it can be.
    return {
        {"stored", ThreeOf(Layout(0)), "", false},
        {"deflated", ThreeOf(Layout(8)), "", false},
        {"signed descriptors", ThreeOf(Layout(8, ZipDescriptor::Signed)), "", false},
        {"unsigned descriptors", ThreeOf(Layout(8, ZipDescriptor::Unsigned)), "", false},
        {"stored with descriptors", ThreeOf(Layout(0, ZipDescriptor::Signed)), "", false},
        {"zip64 fields", ThreeOf(Layout(8, ZipDescriptor::None, true)), "", false},
        {"zip64 end records", ThreeOf(Layout(0)), "", true},
        {"zip64 everywhere", ThreeOf(Layout(8, ZipDescriptor::Signed, true)), "", true},
        {"zip64 unsigned descriptors", ThreeOf(Layout(0, ZipDescriptor::Unsigned, true)), "", true},
        {"comments and extra fields", ThreeOf(commented), "the archive's comment PK\x05\x06",
         false},
        {"longest comment", ThreeOf(Layout(8)), std::string(65535, 'c'), false},
        {"archive inside", nested, "", false},
        {"mixed", mixed, "", false},
    };
}

// If ReadZipDirectory fails, this records a non-fatal failure and still returns whatever the
// directory holds, so later asserts report what was read.
ZipDirectory Read(const ZipBytes& bytes) {
    ZipDirectory directory;
    EXPECT_TRUE(ReadZipDirectory(bytes, directory));
    return directory;
}

// On failure the message carries the member's name and the damage text InflateMember gave.
ZipBytes Inflated(const ZipBytes& bytes, const ZipMember& member) {
    ZipBytes data;
    std::string damage;
    EXPECT_TRUE(InflateMember(bytes, member, data, damage)) << member.Name << ": " << damage;
    return data;
}

// For every variant, the reader's offsets for each member's local header, data, end and central
// entry must match where the fixture wrote them. There must be no damage and no notes, and each
// member must inflate to exactly its input.
TEST(ZipArchive, ReadsEveryLayoutAsBuilt) {
    for (const Variant& variant : Variants()) {
        SCOPED_TRACE(variant.What);
        const BuiltZip zip = ZipArchive(variant.Entries, variant.Comment, variant.Zip64End);
        ASSERT_TRUE(HasZipSignature(zip.Bytes));
        const ZipDirectory directory = Read(zip.Bytes);
        EXPECT_EQ(directory.Damage, "");
        EXPECT_TRUE(directory.Notes.empty());
        ASSERT_EQ(directory.Members.size(), variant.Entries.size());
        for (std::size_t i = 0; i < variant.Entries.size(); ++i) {
            const ZipMember& member = directory.Members[i];
            EXPECT_EQ(member.Name, variant.Entries[i].Name);
            EXPECT_EQ(member.LocalOffset, zip.Members[i].Local);
            EXPECT_EQ(member.DataOffset, zip.Members[i].Data);
            EXPECT_EQ(member.End, zip.Members[i].End);
            EXPECT_EQ(member.CentralOffset, zip.Members[i].Central);
            EXPECT_TRUE(member.Readable);
            EXPECT_EQ(Inflated(zip.Bytes, member), variant.Entries[i].Data);
        }
    }
}

// Inflates member 1 of the outer archive (inner.zip, stored) and reads those bytes as an archive
// of their own. The inner members are deflated, so the last check goes through a second inflate.
TEST(ZipArchive, InnerArchiveReadsFromItsMember) {
    const Variant nested = Variants()[11];
    const BuiltZip zip = ZipArchive(nested.Entries);
    const ZipBytes inner = Inflated(zip.Bytes, Read(zip.Bytes).Members[1]);
    const ZipDirectory directory = Read(inner);
    ASSERT_EQ(directory.Members.size(), 3u);
    EXPECT_EQ(Inflated(inner, directory.Members[2]), Pattern(49179, 3));
}

// An empty ZIP64 archive begins with its ZIP64 end record.
TEST(ZipArchive, EmptyArchiveHasNoMembers) {
    // Runs both with and without ZIP64 end records. The archive comment alone must not be taken
    // for a member.
    for (const bool zip64End : {false, true}) {
        SCOPED_TRACE(zip64End);
        const BuiltZip zip = ZipArchive({}, "nothing here", zip64End);
        ASSERT_TRUE(HasZipSignature(zip.Bytes));
        const ZipDirectory directory = Read(zip.Bytes);
        EXPECT_TRUE(directory.Members.empty());
        EXPECT_EQ(directory.Damage, "");
    }
}

// Names without the UTF-8 flag are code page 437, as MS-DOS wrote them.
TEST(ZipArchive, NamesAreReadAsUtf8) {
    // Stored is the raw name bytes, Utf8 says whether the UTF-8 name flag is set, and Read is the
    // name the reader must give. The flagged last case passes through unchanged and must not be
    // translated from code page 437.
    struct Case {
        const char* Stored;
        bool Utf8;
        const char* Read;
    };
    const Case cases[] = {
        {"GAME.TAP", false, "GAME.TAP"},
        {"\x8E\x99RGER.TAP", false, "\xC3\x84\xC3\x96RGER.TAP"}, // Ä Ö
        {"\xDB\xE1.SCR", false, "\xE2\x96\x88\xC3\x9F.SCR"},     // █ ß
        {"\xC3\x84RGER.TAP", true, "\xC3\x84RGER.TAP"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Read);
        ZipEntry entry;
        entry.Name = test.Stored;
        entry.Data = Pattern(100, 1);
        entry.Utf8Name = test.Utf8;
        const ZipDirectory directory = Read(ZipArchive({entry}).Bytes);
        ASSERT_EQ(directory.Members.size(), 1u);
        EXPECT_EQ(directory.Members[0].Name, test.Read);
    }
}

// Each input lacks a structure the reader accepts. The inputs are nothing, a bare "PK", an
// end-record signature with no record behind it, pseudo-random bytes, and a data-descriptor
// signature followed by zeros. Both calls must reject them and leave the directory without
// members.
TEST(ZipArchive, OtherBytesAreNoArchive) {
    const ZipBytes others[] = {
        {}, {'P', 'K'}, {'P', 'K', 5, 6}, Pattern(6912, 4), {'P', 'K', 7, 8, 0, 0, 0, 0}};
    for (const ZipBytes& bytes : others) {
        ZipDirectory directory;
        EXPECT_FALSE(HasZipSignature(bytes));
        EXPECT_FALSE(ReadZipDirectory(bytes, directory));
        EXPECT_TRUE(directory.Members.empty());
    }
}

// Members the reader cannot inflate stay listed in place but not Readable, with one note each in
// member order. Damage stays empty because the archive itself is sound. Inflating the encrypted
// member fails with the same text as its note.
TEST(ZipArchive, PassesOverEncryptedMembersAndOtherMethodsWithANote) {
    std::vector<ZipEntry> entries = ThreeOf(Layout(8));
    entries[0].Name = "game.tzx";
    entries[0].Encrypted = true;
    entries[1].Name = "game.tap";
    entries[1].Method = 12; // bzip2
    const BuiltZip zip = ZipArchive(entries);
    const ZipDirectory directory = Read(zip.Bytes);
    EXPECT_EQ(directory.Damage, "");
    ASSERT_EQ(directory.Members.size(), 3u);
    EXPECT_EQ(directory.Notes,
              (std::vector<std::string>{
                  "game.tzx is encrypted",
                  "game.tap is compressed by a method Inkswap does not read (12)"}));
    EXPECT_FALSE(directory.Members[0].Readable);
    EXPECT_FALSE(directory.Members[1].Readable);
    EXPECT_EQ(Inflated(zip.Bytes, directory.Members[2]), entries[2].Data);
    ZipBytes data;
    std::string damage;
    EXPECT_FALSE(InflateMember(zip.Bytes, directory.Members[0], data, damage));
    EXPECT_EQ(damage, "game.tzx is encrypted");
}

// Numbers that lie about the data: found when the member is inflated.
TEST(ZipArchive, MemberWhoseDataDoesNotMatchItsNumbersIsDamage) {
    // When Size or Crc is set, it replaces the value written into the headers while the data stays
    // the real 6912 bytes, so each case makes exactly one number disagree with the data.
    struct Case {
        std::string What;
        std::uint16_t Method;
        std::optional<std::uint64_t> Size;
        std::optional<std::uint32_t> Crc;
        std::string Damage;
    };
    // Against 6912 real bytes, a declared 6000 is passed while inflating and a declared 8000 is
    // never reached. 0xFFFFFFFE is one below 0xFFFFFFFF, the value that in a 32-bit ZIP size field
    // sends the reader to the ZIP64 field, so it is the largest size a plain field can state.
    const Case cases[] = {
        {"CRC of stored", 0, {}, 0x12345678, "m does not match its CRC-32"},
        {"CRC of deflated", 8, {}, 0x12345678, "m does not match its CRC-32"},
        {"bomb: inflates past its size", 8, 6000, {}, "m inflates past its declared size"},
        {"inflates to less", 8, 8000, {}, "m inflates to fewer bytes than its size says"},
        {"declares more than 64 MiB",
         8,
         LargestZipMember + 1,
         {},
         "m would inflate to more than 64 MiB"},
        {"declares 4 GiB", 8, 0xFFFFFFFE, {}, "m would inflate to more than 64 MiB"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        ZipEntry entry = Layout(test.Method);
        entry.Name = "m";
        entry.Data = Pattern(6912, 5);
        entry.DeclaredSize = test.Size;
        entry.DeclaredCrc = test.Crc;
        const BuiltZip zip = ZipArchive({entry});
        const ZipDirectory directory = Read(zip.Bytes);
        ASSERT_EQ(directory.Members.size(), 1u);
        ZipBytes data;
        std::string damage;
        EXPECT_FALSE(InflateMember(zip.Bytes, directory.Members[0], data, damage));
        EXPECT_EQ(damage, test.Damage);
        // A failed inflate must leave data empty, not hold a partial result.
        EXPECT_TRUE(data.empty());
    }
}

// A stream of 1 MiB of zeros declared as 100 bytes: inflating stops right
// after the declared size.
TEST(ZipArchive, BombStopsAtItsDeclaredSize) {
    ZipEntry entry = Layout(8);
    entry.Name = "bomb";
    entry.Data = ZipBytes(1 << 20, 0);
    // Level 9 makes the compressed stream of zeros very short against its inflated size.
    entry.Level = 9;
    entry.DeclaredSize = 100;
    const BuiltZip zip = ZipArchive({entry});
    ZipBytes data;
    std::string damage;
    EXPECT_FALSE(InflateMember(zip.Bytes, Read(zip.Bytes).Members[0], data, damage));
    EXPECT_EQ(damage, "bomb inflates past its declared size");
}

// Copies the half-open range [from, to); to must not exceed bytes.size().
ZipBytes Range(const ZipBytes& bytes, std::size_t from, std::size_t to) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(to)};
}

// Writes value little-endian into the four bytes starting at at, as ZIP stores its 32-bit fields.
void Patch32(ZipBytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Broken directories: the members whose entries come before the damage
// are kept.
TEST(ZipArchive, DamageKeepsTheMembersBeforeIt) {
    // Break damages a freshly built archive of three stored members. Kept is how many members must
    // still be listed, Damage is text the damage message must contain, and Reading is how many of
    // the kept members must also inflate correctly.
    struct Case {
        std::string What;
        void (*Break)(BuiltZip& zip);
        std::size_t Kept;
        std::string Damage;
        std::size_t Reading = Kept; // of the members kept, those whose data reads right
    };
    // The patched offsets are ZIP fields. In the end record, 16 is the central directory's offset,
    // 12 its size and 10 its total entry count. In a central entry, 42 is the local header's
    // offset and 20 and 24 are the compressed and uncompressed sizes; in a local header those two
    // sizes sit at 18 and 22. The value 0x00100000 is 1,048,576 and 0x7FFFFFFF is 2,147,483,647,
    // as the messages print them.
    const Case cases[] = {
        {"directory outside the file",
         [](BuiltZip& zip) { Patch32(zip.Bytes, zip.End + 16, 0x00100000); }, 0,
         "the central directory at byte 1,048,576 runs past the end"},
        {"directory longer than the file",
         [](BuiltZip& zip) { Patch32(zip.Bytes, zip.End + 12, 0x00100000); }, 0,
         "runs past the end"},
        {"entry pointing outside the file",
         [](BuiltZip& zip) { Patch32(zip.Bytes, zip.Members[1].Central + 42, 0x7FFFFFFF); }, 1,
         "the member at byte 2,147,483,647 runs past the end"},
        {"entry pointing into the directory",
         [](BuiltZip& zip) {
             // Sets member 2's local offset to the start of the central directory.
             Patch32(zip.Bytes, zip.Members[2].Central + 42,
                     static_cast<std::uint32_t>(zip.Directory));
         },
         2, "runs past the end"},
        {"entry pointing at no local header",
         [](BuiltZip& zip) { Patch32(zip.Bytes, zip.Members[1].Central + 42, 5); }, 1,
         "the member at byte 5 has no local header"},
        {"overlapping members",
         [](BuiltZip& zip) {
             // The third entry made the first's, but for its name.
             const auto entry = [&](std::size_t i) {
                 // Iterator to the first byte of member i's central entry.
                 return zip.Bytes.begin() + static_cast<std::ptrdiff_t>(zip.Members[i].Central);
             };
             // 46 is the fixed part of a central entry, so entry 2 keeps its own name but takes
             // entry 0's sizes and local offset. The two names have equal length, so the copied
             // name length still fits, and entry 2 then claims byte 0 as well.
             std::copy_n(entry(0), 46, entry(2));
         },
         2, "the member at byte 0 overlaps another"},
        {"sizes past the next member",
         [](BuiltZip& zip) {
             // Member 0 is 6912 stored bytes. Writing 7000 into all four size fields keeps its two
             // headers in agreement but makes its data run 88 bytes further, into member 1. Member
             // 0 stays listed but is not inflated, because Reading is 0, and member 1 is dropped
             // for overlapping.
             for (const std::size_t at : {zip.Members[0].Central + 20, zip.Members[0].Central + 24,
                                          zip.Members[0].Local + 18, zip.Members[0].Local + 22}) {
                 Patch32(zip.Bytes, at, 7000);
             }
         },
         1, "overlaps another", 0},
        {"local sizes not the central ones",
         [](BuiltZip& zip) { Patch32(zip.Bytes, zip.Members[1].Local + 22, 1); }, 1,
         "has sizes that do not match its entry"},
        {"broken central entry", [](BuiltZip& zip) { zip.Bytes[zip.Members[2].Central] = 'X'; }, 2,
         "is broken"},
        {"fewer entries than declared", [](BuiltZip& zip) { zip.Bytes[zip.End + 10] = 4; }, 3,
         "the central directory holds 3 entries, not 4"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        // Stored members have equal compressed and uncompressed sizes, so the size patches act on
        // raw data lengths.
        std::vector<ZipEntry> entries = ThreeOf(Layout(0));
        entries[0].Data.resize(6912);
        BuiltZip zip = ZipArchive(entries);
        // Patches use the fixture's offsets, which describe the archive before it was broken.
        test.Break(zip);
        const ZipDirectory directory = Read(zip.Bytes);
        // Only a substring is checked, so the message may carry more context.
        EXPECT_NE(directory.Damage.find(test.Damage), std::string::npos) << directory.Damage;
        ASSERT_EQ(directory.Members.size(), test.Kept);
        // Kept members at or beyond Reading are listed but not inflated.
        for (std::size_t i = 0; i < test.Reading; ++i) {
            EXPECT_EQ(Inflated(zip.Bytes, directory.Members[i]), entries[i].Data);
        }
    }
}

TEST(ZipArchive, DescriptorThatDoesNotMatchIsDamage) {
    BuiltZip zip = ZipArchive(ThreeOf(Layout(8, ZipDescriptor::Signed)));
    // Flips the low bit of the last byte of member 1's 32-bit signed descriptor, which is the top
    // byte of its uncompressed size. Reading then stops at member 1, keeps only member 0 and names
    // the descriptor in its damage message.
    zip.Bytes[zip.Members[1].End - 1] ^= 1;
    const ZipDirectory directory = Read(zip.Bytes);
    EXPECT_EQ(directory.Members.size(), 1u);
    EXPECT_NE(directory.Damage.find("the data descriptor of the member at byte"), std::string::npos)
        << directory.Damage;
}

// An archive cut anywhere: every member it lists lies wholly before the
// cut and reads as built; cut at a member's boundary without its central
// directory, exactly the members before the cut (walked by their local
// headers). Cut at every byte, a small archive of every structure (data
// descriptors, ZIP64 fields and end records, comments) lists no member past
// the cut and says it is damaged.
TEST(ZipArchive, ArchiveCutAnywhereKeepsTheWholeMembers) {
    // Cuts one deflated archive with a comment at each member's local header, the end of its fixed
    // 30 bytes, its data start, its last byte and end, and its central entry's start and end. It
    // also cuts at the directory's start, at the end record and one byte short of the file.
    const std::vector<ZipEntry> entries = ThreeOf(Layout(8));
    const BuiltZip zip = ZipArchive(entries, "comment");
    std::vector<std::size_t> boundaries{zip.Directory, zip.End, zip.Bytes.size() - 1};
    for (const fixtures::ZipLayout& layout : zip.Members) {
        boundaries.insert(boundaries.end(),
                          {layout.Local, layout.Local + 30, layout.Data, layout.End - 1, layout.End,
                           layout.Central, layout.CentralEnd});
    }
    for (const std::size_t cut : boundaries) {
        SCOPED_TRACE(cut);
        const ZipBytes bytes(zip.Bytes.begin(),
                             zip.Bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        ZipDirectory directory;
        // Fewer than 4 bytes cannot hold a signature, so reading fails there; from 4 bytes on it
        // succeeds and reports damage.
        ASSERT_EQ(ReadZipDirectory(bytes, directory), cut >= 4);
        if (cut < 4) {
            continue;
        }
        // Every cut gets this same message, even one that drops only the last byte of the comment.
        EXPECT_EQ(directory.Damage, "the archive ends before its central directory");
        // Only members whose End lies at or before the cut may be listed.
        const auto whole =
            std::count_if(zip.Members.begin(), zip.Members.end(),
                          [&](const fixtures::ZipLayout& m) { return m.End <= cut; });
        ASSERT_EQ(directory.Members.size(), static_cast<std::size_t>(whole));
        for (std::size_t i = 0; i < directory.Members.size(); ++i) {
            EXPECT_EQ(Inflated(bytes, directory.Members[i]), entries[i].Data);
        }
    }
    // Puts ZIP64 fields, signed descriptors, member comments, an archive comment and ZIP64 end
    // records into one small archive, then cuts it at every byte from 4 to one short of its size.
    ZipEntry small = Layout(8, ZipDescriptor::Signed, true);
    small.Comment = "c";
    std::vector<ZipEntry> smalls(3, small);
    smalls[1].Data = Pattern(40, 3);
    const BuiltZip little = ZipArchive(smalls, "comment", true);
    for (std::size_t cut = 4; cut < little.Bytes.size(); ++cut) {
        const ZipBytes bytes = Range(little.Bytes, 0, cut);
        ZipDirectory directory;
        // The return value is not checked: each cut must report damage and list no member that
        // extends past it.
        ReadZipDirectory(bytes, directory);
        ASSERT_FALSE(directory.Damage.empty()) << cut;
        for (const ZipMember& member : directory.Members) {
            ASSERT_LE(member.End, cut);
        }
    }
}

// Where a central entry keeps its local header's offset.
std::size_t OffsetFieldOf(const ZipEntry& entry, const fixtures::ZipLayout& layout) {
    // A ZIP64 entry here keeps the offset in the ZIP64 extra field right after the name: 46 fixed
    // bytes, the name, a 4-byte field header, then 8-byte uncompressed and compressed sizes. For
    // "member0.bin" that gives Central + 46 + 11 + 4 + 16 = Central + 77.
    return entry.Zip64 ? layout.Central + 46 + entry.Name.size() + 4 + 16 : layout.Central + 42;
}

// Little-endian value of count bytes starting at at, built from the highest byte down.
std::uint64_t ReadNumber(const ZipBytes& bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

// The member's part in the new bytes equals the old one shifted by delta,
// but for the central entry's offset field, which holds the shifted
// offset.
void ExpectMemberKept(const ZipBytes& before, const ZipBytes& after, const ZipEntry& entry,
                      const fixtures::ZipLayout& layout, std::ptrdiff_t localDelta,
                      std::ptrdiff_t centralDelta) {
    // Applies a signed shift to an unsigned offset.
    const auto shifted = [](std::size_t at, std::ptrdiff_t delta) {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + delta);
    };
    // The local header, data and any descriptor move as one block by localDelta.
    EXPECT_EQ(Range(after, shifted(layout.Local, localDelta), shifted(layout.End, localDelta)),
              Range(before, layout.Local, layout.End));
    const std::size_t field = OffsetFieldOf(entry, layout);
    const int width = entry.Zip64 ? 8 : 4;
    EXPECT_EQ(Range(after, shifted(layout.Central, centralDelta), shifted(field, centralDelta)),
              Range(before, layout.Central, field));
    EXPECT_EQ(ReadNumber(after, shifted(field, centralDelta), width),
              shifted(layout.Local, localDelta));
    EXPECT_EQ(Range(after, shifted(field, centralDelta) + static_cast<std::size_t>(width),
                    shifted(layout.CentralEnd, centralDelta)),
              Range(before, field + static_cast<std::size_t>(width), layout.CentralEnd));
}

TEST(ZipArchive, ReplacedMemberReadsBackAndEveryOtherByteIsKept) {
    // One size equals member 0's, one is far smaller and one is larger than any member, so the
    // archive both shrinks and grows.
    const std::size_t newSizes[] = {6912, 10, 60000};
    for (const Variant& variant : Variants()) {
        for (std::size_t index = 0; index < variant.Entries.size(); ++index) {
            for (const std::size_t newSize : newSizes) {
                SCOPED_TRACE(variant.What + ", member " + std::to_string(index) + ", " +
                             std::to_string(newSize) + " bytes");
                const BuiltZip zip = ZipArchive(variant.Entries, variant.Comment, variant.Zip64End);
                const ZipBytes newData = Pattern(newSize, 77);
                ZipBytes bytes = zip.Bytes;
                // ReplaceMember edits bytes in place.
                ASSERT_TRUE(ReplaceMember(bytes, index, newData));
                const ZipDirectory directory = Read(bytes);
                ASSERT_EQ(directory.Damage, "");
                ASSERT_EQ(directory.Members.size(), variant.Entries.size());
                const ZipMember& member = directory.Members[index];
                EXPECT_EQ(Inflated(bytes, member), newData);
                EXPECT_EQ(member.Method, variant.Entries[index].Method);
                // Flags are compared with those read from the untouched archive, so a descriptor
                // flag must survive.
                EXPECT_EQ(member.Flags, Read(zip.Bytes).Members[index].Flags);
                const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(bytes.size()) -
                                             static_cast<std::ptrdiff_t>(zip.Bytes.size());
                // The member's own layout: its header where it was, its
                // descriptor of the same length right after its data.
                EXPECT_EQ(member.LocalOffset, zip.Members[index].Local);
                EXPECT_EQ(member.DataOffset, zip.Members[index].Data);
                // The gap between the end of the compressed data and End is the descriptor's
                // length, zero without one, and it must not change.
                EXPECT_EQ(member.End - member.DataOffset - member.CompressedSize,
                          zip.Members[index].End - zip.Members[index].Data -
                              Read(zip.Bytes).Members[index].CompressedSize);
                for (std::size_t other = 0; other < variant.Entries.size(); ++other) {
                    if (other != index) {
                        SCOPED_TRACE("other member " + std::to_string(other));
                        // Members before the replaced one keep their place and those after it move
                        // by delta. Every central entry moves by delta, because the directory
                        // follows all member data.
                        ExpectMemberKept(zip.Bytes, bytes, variant.Entries[other],
                                         zip.Members[other], other > index ? delta : 0, delta);
                    }
                }
                // The archive's comment and the end records' other fields.
                const std::size_t endAt =
                    static_cast<std::size_t>(static_cast<std::ptrdiff_t>(zip.End) + delta);
                // Bytes 16 to 19 of the record at zip.End are skipped: in a classic end record
                // they hold the central directory's offset, which moves by delta. The 16 bytes
                // before them, and everything from byte 20 on, archive comment included, must be
                // equal.
                EXPECT_EQ(Range(bytes, endAt, endAt + 16), Range(zip.Bytes, zip.End, zip.End + 16));
                EXPECT_EQ(Range(bytes, endAt + 20, bytes.size()),
                          Range(zip.Bytes, zip.End + 20, zip.Bytes.size()));
            }
        }
    }
}

TEST(ZipArchive, ReplacedMemberIsDeflatedAtItsSmallestLevel) {
    const BuiltZip zip = ZipArchive(ThreeOf(Layout(8)));
    const ZipBytes newData = Pattern(6912, 31);
    ZipBytes bytes = zip.Bytes;
    ASSERT_TRUE(ReplaceMember(bytes, 1, newData));
    // Deflates the new data raw at levels 1 to 9 with the fixture, and expects the replacement to
    // be exactly as long as the shortest result.
    std::size_t smallest = SIZE_MAX;
    for (int level = 1; level <= 9; ++level) {
        smallest = std::min(smallest, fixtures::RawDeflate(newData, level).size());
    }
    EXPECT_EQ(Read(bytes).Members[1].CompressedSize, smallest);
}

TEST(ZipArchive, ReplaceRefusesWhatItCannotWriteAndKeepsTheArchive) {
    // The members that cannot be rewritten are at indexes 0 and 1; index 3 is past the three
    // members.
    std::vector<ZipEntry> entries = ThreeOf(Layout(8));
    entries[0].Encrypted = true;
    entries[1].Method = 14;
    BuiltZip damaged = ZipArchive(ThreeOf(Layout(8)));
    // Member 2's local offset becomes 0, so it overlaps member 0 and the archive reads as damaged.
    Patch32(damaged.Bytes, damaged.Members[2].Central + 42, 0);
    const BuiltZip cut = ZipArchive(ThreeOf(Layout(8)));
    struct Case {
        std::string What;
        ZipBytes Bytes;
        std::size_t Index;
    };
    const Case cases[] = {
        {"encrypted", ZipArchive(entries).Bytes, 0},
        {"another method", ZipArchive(entries).Bytes, 1},
        {"past the last member", ZipArchive(entries).Bytes, 3},
        {"damaged archive", damaged.Bytes, 0},
        {"cut archive", Range(cut.Bytes, 0, cut.Directory), 0},
        {"no archive", Pattern(6912, 1), 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        ZipBytes bytes = test.Bytes;
        EXPECT_FALSE(ReplaceMember(bytes, test.Index, Pattern(100, 2)));
        // A refused replacement must leave every byte as it was.
        EXPECT_EQ(bytes, test.Bytes);
    }
}

} // namespace
