// Disks and archives as files screens live in, through FindScreens,
// CopyScreen, PutScreen and the names the program gives their screens:
// which screens each holds and in what order, the members an archive
// passes over and why, a screen put back with exactly the bytes it owns
// changed (and every other member of an archive as it was), damage with
// the screens before it, and the labels and proposed names of screens on
// disks and in members.

#include "container/archive_file.h"
#include "container/plus3dos_file.h"
#include "container/proposed_name.h"
#include "container/screen_file.h"
#include "container/status_line.h"
#include "container/trdos_disk.h"
#include "container/zip_archive.h"
#include "plus3_disk_fixtures.h"
#include "screen/screen_image.h"
#include "tape_fixtures.h"
#include "trdos_fixtures.h"
#include "zip_fixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace inkswap;
using fixtures::Bytes;
using fixtures::Noise;
using fixtures::TrdosDisk;
using fixtures::ZipDescriptor;
using fixtures::ZipEntry;

// The two file types DiskFiles passes to fixtures::Plus3DosHeaded: the loader is headed as a
// program, and every other file as CODE.
constexpr std::uint8_t Plus3Program = 0;
constexpr std::uint8_t Plus3Code = 3;
constexpr std::uint8_t BitmapOnlyAttribute = 0x38; // black ink on white paper

// Copied into a std::string so that member paths such as "inner.zip" + Separator + "game.tzx" can
// be built with operator+.
const std::string Separator = MemberSeparator;

// A game's TZX: the named screen in a standard block, a second attached
// to the tape.
Bytes GameTzx(const fixtures::Screen& loading, const fixtures::Screen& attached) {
    // The TZX holds three blocks in this order: a standard header block named "loading", its
    // screen data block, then the attached screen. Tests therefore expect `loading` as screen 0
    // named "loading" and `attached` as screen 1 named "Loading screen".
    return fixtures::TzxFile({fixtures::TzxStandard(fixtures::ScreenHeader("loading")),
                              fixtures::TzxStandard(fixtures::ScreenBlock(loading)),
                              fixtures::TzxAttachedScreen(attached, "Loading screen", 2)});
}

// A TAP made from the fixture's usual game blocks with one screen named "loading", so it gives
// exactly one screen.
Bytes GameTap(const fixtures::Screen& screen) {
    return fixtures::TapFile(fixtures::GameTapeBlocks(screen, "loading"));
}

// Turns text into raw bytes with no terminating NUL, for plain-text members such as readme.txt.
Bytes Text(const std::string& text) {
    return {text.begin(), text.end()};
}

// Method 8 (deflate) is the default and 0 means stored. With ZipDescriptor::None the member has no
// data descriptor; the Signed and Unsigned cases in the tests add one.
ZipEntry Member(const std::string& name, Bytes data, std::uint16_t method = 8,
                ZipDescriptor descriptor = ZipDescriptor::None) {
    ZipEntry entry;
    entry.Name = name;
    entry.Data = std::move(data);
    entry.Method = method;
    entry.Descriptor = descriptor;
    return entry;
}

// Keeps only the archive's bytes. Tests that must know where each member's local header, central
// entry or end record lies call fixtures::ZipArchive directly and keep the whole BuiltZip.
Bytes Zip(const std::vector<ZipEntry>& entries, const std::string& comment = "",
          bool zip64End = false) {
    return fixtures::ZipArchive(entries, comment, zip64End).Bytes;
}

// Writes `value` little-endian over the four bytes at `at`, which is the byte order of ZIP header
// fields. `at + 3` must lie inside `bytes`.
void Patch32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Appends one PNG chunk: a big-endian length of the data alone, the four-byte type, the data, then
// a big-endian CRC. PNG uses the same CRC-32 as ZIP, so fixtures::ZipCrc serves for both.
void PutPngChunk(Bytes& png, const char* type, const Bytes& data) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        png.push_back(static_cast<std::uint8_t>(data.size() >> shift));
    }
    // The CRC covers the type and the data but not the length, so the two are joined before the
    // sum is taken.
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    const std::uint32_t crc = fixtures::ZipCrc(typed);
    for (int shift = 24; shift >= 0; shift -= 8) {
        png.push_back(static_cast<std::uint8_t>(crc >> shift));
    }
}

// A PNG of one blue pixel.
Bytes OnePixelPng() {
    // The eight-byte PNG signature, which every PNG file opens with.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // IHDR sets width 1, height 1, bit depth 8 and colour type 2 (truecolour), with default
    // compression, filter and interlace.
    PutPngChunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});
    const std::uint8_t row[] = {0, 0, 0, 0xCD}; // filter type 0, then RGB
    // compressBound gives the worst-case size. compress then lowers `length` to the real size of
    // the zlib stream, which is the form a PNG IDAT chunk holds, and the buffer is cut down to it.
    Bytes compressed(compressBound(sizeof row));
    uLongf length = static_cast<uLongf>(compressed.size());
    EXPECT_EQ(compress(compressed.data(), &length, row, sizeof row), Z_OK);
    compressed.resize(length);
    PutPngChunk(png, "IDAT", compressed);
    PutPngChunk(png, "IEND", {});
    return png;
}

// Only the first BitmapOnlySize bytes of the screen, leaving out the attributes. A member like
// this is read as a screen without attributes, as the mono.scr cases expect.
Bytes BitmapOnly(const fixtures::Screen& screen) {
    return {screen.begin(), screen.begin() + BitmapOnlySize};
}

// A +3 disk as people have them: a loader, a screen, a screen deleted, a
// screen in user area 1 whose file runs on into a second extent (its
// directory entries swapped, so that the second comes first), CODE that
// is no screen. Its screens are files 1 and 3.
constexpr std::size_t DiskScreenFiles[] = {1, 3};

// Returns the specs in file order, so the indices in DiskScreenFiles refer to this list. The
// fourth spec carries user area 1, and the third carries the trailing `true` that marks it
// deleted.
std::vector<fixtures::DiskFileSpec> DiskFiles(const fixtures::Screen& screen,
                                              const fixtures::Screen& title) {
    // TITLE is the title screen with 12000 noise bytes after it. The file grows large enough to
    // need a second directory extent, while its first ScreenFileSize bytes after the header are
    // still the screen.
    Bytes long_ = fixtures::Plus3DosHeaded(Plus3Code, fixtures::BytesOf(title));
    const Bytes more = fixtures::NoiseBytes(12000, 41);
    long_.insert(long_.end(), more.begin(), more.end());
    return {
        {0, "DISK", "", fixtures::Plus3DosHeaded(Plus3Program, fixtures::NoiseBytes(200, 42))},
        {0, "SCREEN", "SCR", fixtures::Plus3DosHeaded(Plus3Code, fixtures::BytesOf(screen))},
        {0, "OLD", "SCR", fixtures::Plus3DosHeaded(Plus3Code, fixtures::BytesOf(Noise(43))), true},
        {1, "TITLE", "SCR", long_},
        {0, "CODE", "BIN", fixtures::Plus3DosHeaded(Plus3Code, fixtures::NoiseBytes(900, 44))},
    };
}

fixtures::DiskFixture GameDisk(fixtures::DskLayout layout, const fixtures::Screen& screen,
                               const fixtures::Screen& title) {
    // Builds the image before the swap. disk.Entries and disk.Where describe that built image, and
    // the swap moves only directory bytes.
    fixtures::DiskFixture disk =
        fixtures::Plus3DiskImage(DiskFiles(screen, title), {layout, fixtures::DiskSystem::Plus3});
    // Entries for file 3 (TITLE) hold the image offsets of its two directory entries, first extent
    // first.
    const std::vector<std::uint32_t>& entries = disk.Entries[DiskScreenFiles[1]];
    // Exchanges the two 32-byte directory entries in the image, so the second extent's entry comes
    // first. A reader that took extents in directory order would put TITLE's blocks together
    // wrongly. After this, disk.Entries[3][1] is the offset of the first extent's entry.
    std::swap_ranges(disk.Image.begin() + entries[0], disk.Image.begin() + entries[0] + 32,
                     disk.Image.begin() + entries[1]);
    return disk;
}

// Where the screen of file `index` lies on the disk, byte by byte.
std::vector<std::uint32_t> DiskScreenBytes(const fixtures::DiskFixture& disk, std::size_t index) {
    // `where` maps each byte of the file, +3DOS header included, to its offset in the image. The
    // screen's bytes may be scattered across blocks.
    const std::vector<std::uint32_t>& where = disk.Where[index];
    // The screen starts straight after the +3DOS header, and the next ScreenFileSize places are
    // its bytes.
    const auto first = where.begin() + Plus3DosHeaderSize;
    return {first, first + ScreenFileSize};
}

// Parses `bytes` as a test expects a good file to parse. Any refusal fails the current test, and
// its reason is printed. The file is returned either way, so later checks still run.
ScreenFile Read(const Bytes& bytes) {
    ScreenFile file{};
    file.Bytes = bytes;
    const Refusal refusal = FindScreens(file);
    EXPECT_EQ(refusal.Kind, RefusalKind::None) << refusal.Reason;
    return file;
}

// Copies screen `index` out through CopyScreen into a full-size fixture screen. A bitmap-only
// screen comes back with its attributes filled in, as ExpectShown allows for.
fixtures::Screen ScreenOf(const ScreenFile& file, std::size_t index) {
    fixtures::Screen screen{};
    CopyScreen(file, index, screen.data());
    return screen;
}

// FormatScreenLabel fills a fixed character array, which is read up to its first NUL.
std::string LabelOf(const ScreenFile& file, std::size_t index) {
    ScreenLabel label{};
    FormatScreenLabel(file, index, label);
    return label.data();
}

// A screen as a test expects to find it: its bytes, the members it lies
// in, its name there, and whether it has attributes.
struct Shown {
    // The full screen as it was written. For a bitmap-only screen, only its bitmap part is
    // compared as given.
    fixtures::Screen Screen;
    // The member path from MemberPathOf, with levels joined by Separator; it is empty for a screen
    // on a disk.
    std::string Members;
    std::string Name;
    bool Attributes = true;
};

// Checks one screen four ways: its bytes, its member path, the name its holder gives it, and
// whether it has attributes.
void ExpectShown(const ScreenFile& file, std::size_t index, const Shown& expected) {
    fixtures::Screen screen = expected.Screen;
    // A screen read without attributes is expected to come back with every attribute byte set to
    // BitmapOnlyAttribute. The expected screen is rewritten to match before comparing.
    if (!expected.Attributes) {
        std::fill(screen.begin() + BitmapOnlySize, screen.end(), BitmapOnlyAttribute);
    }
    EXPECT_TRUE(ScreenOf(file, index) == screen);
    EXPECT_EQ(MemberPathOf(file, index), expected.Members);
    std::size_t inner = 0;
    // HolderOf returns the ScreenFile that holds the screen directly, such as a member's, and sets
    // `inner` to its index there. The name is checked on that holder.
    const ScreenFile& holder = HolderOf(file, index, inner);
    EXPECT_EQ(holder.Screens[inner].Name.data(), expected.Name);
    EXPECT_EQ(HasAttributes(file, index), expected.Attributes);
}

// Each disk layout and archive form must give its screens in order, with no damage and with the
// expected notes. In ZIPs this includes data descriptors, ZIP64, comments, raw and bitmap-only
// screens, nesting, and members that hold no screen.
TEST(ContainerFile, EachKindGivesItsScreensInOrder) {
    const fixtures::Screen a = Noise(1), b = Noise(2), c = Noise(3);
    const auto diskFiles = fixtures::GameDiskFiles(a, b);
    const std::vector<Shown> diskScreens = {{a, "", "LOADING.C"}, {b, "", "title.C"}};
    const std::vector<Shown> plus3Screens = {{a, "", "SCREEN.SCR"}, {b, "", "1:TITLE.SCR"}};
    const std::vector<Shown> tzxScreens = {{a, "game.tzx", "loading"},
                                           {b, "game.tzx", "Loading screen"}};
    // A member comment must not stop the screens being found.
    ZipEntry commented = Member("game.tzx", GameTzx(a, b));
    commented.Comment = "the tape as sold";
    ZipEntry zip64 = Member("game.tzx", GameTzx(a, b), 8, ZipDescriptor::Signed);
    zip64.Zip64 = true;
    // An encrypted member's screens (`c`) must not show up. The member is only noted as encrypted.
    ZipEntry secret = Member("secret.tzx", GameTzx(c, c));
    secret.Encrypted = true;
    // A stored archive with an unsigned data descriptor on its tape member. The "a TZX in a ZIP in
    // a ZIP" case nests it one level down.
    const Bytes inner = Zip({Member("notes.txt", Text("fast loader\n"), 0),
                             Member("game.tzx", GameTzx(a, b), 8, ZipDescriptor::Unsigned)});
    struct Case {
        const char* What;
        Bytes File;
        ScreenFileKind Kind;
        std::vector<Shown> Screens;
        std::vector<std::string> Notes;
    };
    // "ZIP with comments" puts the end-of-central-directory signature PK\x05\x06 inside the
    // archive comment, so a reader that searched for the signature would stop at the wrong place.
    // In the last case, the directory member docs/ and game.tap get no note, and the bitmap-only
    // mono.scr still counts as a screen in member order.
    const Case cases[] = {
        {".trd of 80 tracks on two sides, a deleted screen passed over",
         fixtures::TrdImage(diskFiles, TrdosDisk::Tracks80Sides2),
         ScreenFileKind::Trd,
         diskScreens,
         {}},
        {".trd of 40 tracks on one side, ending after its last file",
         fixtures::TrdImage(diskFiles, TrdosDisk::Tracks40Sides1, true),
         ScreenFileKind::Trd,
         diskScreens,
         {}},
        {".scl", fixtures::SclArchive(diskFiles), ScreenFileKind::Scl, diskScreens, {}},
        {".dsk, standard layout",
         GameDisk(fixtures::DskLayout::Standard, a, b).Image,
         ScreenFileKind::Dsk,
         plus3Screens,
         {}},
        {".dsk, extended layout",
         GameDisk(fixtures::DskLayout::Extended, a, b).Image,
         ScreenFileKind::Dsk,
         plus3Screens,
         {}},
        {"ZIP: a TAP stored",
         Zip({Member("game.tap", GameTap(a), 0)}),
         ScreenFileKind::Zip,
         {{a, "game.tap", "loading"}},
         {}},
        {"ZIP: a TZX deflated",
         Zip({Member("game.tzx", GameTzx(a, b))}),
         ScreenFileKind::Zip,
         tzxScreens,
         {}},
        {"ZIP: a TZX with a data descriptor",
         Zip({Member("game.tzx", GameTzx(a, b), 8, ZipDescriptor::Signed)}),
         ScreenFileKind::Zip,
         tzxScreens,
         {}},
        {"ZIP64: fields and end records",
         Zip({zip64}, "", true),
         ScreenFileKind::Zip,
         tzxScreens,
         {}},
        {"ZIP with comments",
         Zip({commented}, "PK\x05\x06 is not the end"),
         ScreenFileKind::Zip,
         tzxScreens,
         {}},
        {"ZIP: a raw screen",
         Zip({Member("title.scr", fixtures::BytesOf(c))}),
         ScreenFileKind::Zip,
         {{c, "title.scr", ""}},
         {}},
        {"a TZX in a ZIP in a ZIP",
         Zip({Member("readme.txt", Text("play it loud\n"), 0), Member("inner.zip", inner, 0)}),
         ScreenFileKind::Zip,
         {{a, "inner.zip" + Separator + "game.tzx", "loading"},
          {b, "inner.zip" + Separator + "game.tzx", "Loading screen"}},
         {"readme.txt: not a kind of file Inkswap reads"}},
        {"ZIP: screens in the members' order, the others passed over with a note",
         Zip({Member("readme.txt", Text("Load with LOAD \"\"\n")), Member("game.tap", GameTap(a)),
              secret, Member("cover.png", OnePixelPng(), 0), Member("mono.scr", BitmapOnly(b), 0),
              Member("docs/", {}, 0), Member("title.scr", fixtures::BytesOf(c))}),
         ScreenFileKind::Zip,
         {{a, "game.tap", "loading"}, {b, "mono.scr", "", false}, {c, "title.scr", ""}},
         {"secret.tzx is encrypted", "readme.txt: not a kind of file Inkswap reads",
          "cover.png: a picture, which Inkswap imports when it is opened on its own"}},
    };
    // Each case reads a fresh copy of its bytes, and SCOPED_TRACE names the case in any failure.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        const ScreenFile file = Read(test.File);
        EXPECT_EQ(file.Kind, test.Kind);
        EXPECT_EQ(file.Damage, "");
        // Notes are compared as a whole vector, so their number and order must match exactly.
        EXPECT_EQ(file.Notes, test.Notes);
        // ASSERT stops this case here if the count is wrong, so the loop below never indexes past
        // the end of Screens.
        ASSERT_EQ(file.Screens.size(), test.Screens.size());
        for (std::size_t i = 0; i < test.Screens.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "screen " << i);
            ExpectShown(file, i, test.Screens[i]);
        }
    }
}

// Byte by byte, whether the bytes may differ after a put-back.
using Owned = std::vector<bool>;

// Marks `places` as owned in a vector the size of the file. Each place must be less than `size`.
Owned OwnedBytes(std::size_t size, const std::vector<std::uint32_t>& places) {
    Owned owned(size, false);
    for (const std::uint32_t at : places) {
        owned[at] = true;
    }
    return owned;
}

// Every byte the disk's screen owns is the new screen's, every other is
// as it was.
void ExpectOnlyOwnedChanged(const Bytes& before, const Bytes& after, const Owned& owned,
                            const std::vector<std::uint32_t>& screenAt,
                            const fixtures::Screen& screen) {
    // A put-back on a disk never changes the file's size.
    ASSERT_EQ(after.size(), before.size());
    std::size_t others = 0;
    // Counts every unowned byte that changed, so a single EXPECT reports all of them together.
    for (std::size_t at = 0; at < before.size(); ++at) {
        others += !owned[at] && after[at] != before[at] ? 1 : 0;
    }
    EXPECT_EQ(others, 0u) << "bytes changed that the screen does not own";
    // Ownership only allows a byte to change. This second loop checks that each of the screen's
    // places now holds the matching byte of the new screen, in screen order.
    for (std::size_t i = 0; i < screenAt.size(); ++i) {
        ASSERT_EQ(after[screenAt[i]], screen[i]) << "screen byte " << i;
    }
}

// Places for a screen that lies in one contiguous run starting at `from`. The .trd and .scl cases
// use this for their screen files.
std::vector<std::uint32_t> Consecutive(std::size_t from) {
    std::vector<std::uint32_t> places(ScreenFileSize);
    for (std::size_t i = 0; i < places.size(); ++i) {
        places[i] = static_cast<std::uint32_t>(from + i);
    }
    return places;
}

// Reads the last four bytes of `scl` as a little-endian sum. The file must be at least four bytes
// long.
std::uint32_t SumAtEnd(const Bytes& scl) {
    std::uint32_t sum = 0;
    for (int i = 0; i < 4; ++i) {
        sum |= std::uint32_t{scl[scl.size() - 4 + static_cast<std::size_t>(i)]} << (8 * i);
    }
    return sum;
}

// Putting a screen back onto a .trd, .scl or .dsk must change only the screen's own bytes. The one
// exception is an .scl's trailing sum, which is updated only when it was right beforehand. Reading
// the file again must give the same damage and the new screen.
TEST(ContainerFile, AScreenPutBackOnADiskChangesOnlyTheBytesItOwns) {
    const fixtures::Screen a = Noise(11), b = Noise(12), put = Noise(13);
    const auto files = fixtures::GameDiskFiles(a, b);
    const Bytes trd = fixtures::TrdImage(files, TrdosDisk::Tracks80Sides2);
    const Bytes scl = fixtures::SclArchive(files);
    // Raising the last byte makes the trailing sum wrong. That case checks that a put-back leaves
    // a wrong sum wrong rather than fixing it.
    Bytes wrongSum = scl;
    ++wrongSum.back();
    const fixtures::DiskFixture standard = GameDisk(fixtures::DskLayout::Standard, a, b);
    const fixtures::DiskFixture extended = GameDisk(fixtures::DskLayout::Extended, a, b);
    struct Case {
        const char* What;
        Bytes File;
        std::size_t Index;
        std::vector<std::uint32_t> ScreenAt;
        bool SumOwned; // an .scl's sum, when it was right
    };
    // In GameDiskFiles the screens are file 2 (index 0) and file 4 (index 1), hence the offsets
    // taken. The .dsk cases use DiskScreenBytes because +3 files may lie in scattered blocks.
    const Case cases[] = {
        {".trd, the first screen", trd, 0, Consecutive(fixtures::TrdFileOffset(files, 2)), false},
        {".trd, the second screen", trd, 1, Consecutive(fixtures::TrdFileOffset(files, 4)), false},
        {".scl, its sum made right", scl, 1, Consecutive(fixtures::SclFileOffset(files, 4)), true},
        {".scl, a wrong sum left wrong", wrongSum, 0,
         Consecutive(fixtures::SclFileOffset(files, 2)), false},
        {".dsk, standard", standard.Image, 0, DiskScreenBytes(standard, DiskScreenFiles[0]), false},
        {".dsk, extended, the file of two extents", extended.Image, 1,
         DiskScreenBytes(extended, DiskScreenFiles[1]), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        ScreenFile file = Read(test.File);
        const std::string damage = file.Damage;
        ASSERT_TRUE(PutScreen(file, test.Index, put.data()));
        // Built from the original file's size, which ExpectOnlyOwnedChanged also checks the new
        // bytes against.
        Owned owned = OwnedBytes(test.File.size(), test.ScreenAt);
        // When the .scl's sum was right, its last four bytes are marked as owned so that
        // recomputing the sum is allowed.
        if (test.SumOwned) {
            std::fill(owned.end() - 4, owned.end(), true);
        }
        ExpectOnlyOwnedChanged(test.File, file.Bytes, owned, test.ScreenAt, put);
        // The written bytes are parsed from scratch, so the test checks what is stored rather than
        // what the in-memory ScreenFile remembers.
        const ScreenFile again = Read(file.Bytes);
        EXPECT_EQ(again.Damage, damage);
        EXPECT_TRUE(ScreenOf(again, test.Index) == put);
        // Each file has two screens, so 1 - Index is the other one. It must still be the original:
        // `b` when screen 0 was replaced, `a` when screen 1 was.
        EXPECT_TRUE(ScreenOf(again, 1 - test.Index) == (test.Index == 0 ? b : a));
        // For an .scl, the trailing sum must match the rest of the file exactly when the sum was
        // owned. A sum that was wrong before must stay wrong.
        if (again.Kind == ScreenFileKind::Scl) {
            const Bytes sumless(file.Bytes.begin(), file.Bytes.end() - 4);
            EXPECT_EQ(SumAtEnd(file.Bytes) == fixtures::SclSum(sumless, sumless.size()),
                      test.SumOwned);
        }
    }
}

// The archive's members as they inflate, by their place in the archive.
std::vector<Bytes> InflatedMembers(const Bytes& archive, ZipDirectory& directory) {
    // Fails the test but keeps going if the directory cannot be read or shows damage. In that case
    // `directory` may be left with fewer members.
    EXPECT_TRUE(ReadZipDirectory(archive, directory));
    EXPECT_EQ(directory.Damage, "");
    std::vector<Bytes> data;
    // One entry is added per member, in directory order, so the result's indices match the
    // archive's member indices.
    for (const ZipMember& member : directory.Members) {
        std::string damage;
        // An unreadable member keeps an empty slot, which stops every later member from moving
        // down one index.
        data.emplace_back();
        if (member.Readable) {
            EXPECT_TRUE(InflateMember(archive, member, data.back(), damage)) << damage;
        }
    }
    return data;
}

// After member `changed` was replaced, every other member's local header,
// data and data descriptor are the same bytes: in their places before it,
// all moved by one distance after it.
void ExpectOtherMembersKept(const fixtures::BuiltZip& before, const Bytes& after,
                            std::size_t changed) {
    // The directory is re-read from `after`, so every offset checked is the one the rewritten
    // central directory records.
    ZipDirectory directory;
    ASSERT_TRUE(ReadZipDirectory(after, directory));
    ASSERT_EQ(directory.Members.size(), before.Members.size());
    // The members after the changed one move by the change in that member's end. For example, a
    // member that grew by 12 bytes pushes every later local header 12 bytes further on, while the
    // earlier ones keep their offsets.
    const std::int64_t shift = static_cast<std::int64_t>(directory.Members[changed].End) -
                               static_cast<std::int64_t>(before.Members[changed].End);
    for (std::size_t i = 0; i < before.Members.size(); ++i) {
        if (i == changed) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "member " << i);
        const fixtures::ZipLayout& old = before.Members[i];
        // Members before `changed` must not move at all.
        const std::int64_t moved = i < changed ? 0 : shift;
        EXPECT_EQ(static_cast<std::int64_t>(directory.Members[i].LocalOffset),
                  static_cast<std::int64_t>(old.Local) + moved);
        // The old bytes from local header to End, data descriptor included, must appear unchanged
        // at the new place. Only central-directory offsets may be rewritten for a moved member.
        EXPECT_TRUE(std::equal(before.Bytes.begin() + static_cast<std::ptrdiff_t>(old.Local),
                               before.Bytes.begin() + static_cast<std::ptrdiff_t>(old.End),
                               after.begin() + static_cast<std::ptrdiff_t>(old.Local) + moved));
    }
}

// Replacing either screen of a tape inside a ZIP must re-encode only that member, in each storage
// form. Every other member must inflate to its original data, and its local bytes must stay the
// same, apart from a common shift.
TEST(ContainerFile, AScreenPutBackIntoAnArchiveChangesOnlyItsMember) {
    const fixtures::Screen a = Noise(21), b = Noise(22), put = Noise(23);
    ZipEntry commented = Member("game.tzx", GameTzx(a, b));
    commented.Comment = "side A";
    commented.Extra = fixtures::TimestampExtra(0x5f000000);
    ZipEntry zip64 = Member("game.tzx", GameTzx(a, b), 8, ZipDescriptor::Unsigned);
    zip64.Zip64 = true;
    // Stored with ZIP64 fields, so the put-back has to rewrite a stored member whose sizes live in
    // the ZIP64 extra field.
    ZipEntry storedZip64 = Member("game.tzx", GameTzx(a, b), 0);
    storedZip64.Zip64 = true;
    struct Case {
        const char* What;
        ZipEntry Tape;
        std::string Comment;
        bool Zip64End;
    };
    const Case cases[] = {
        {"stored", Member("game.tzx", GameTzx(a, b), 0), "", false},
        {"deflated", Member("game.tzx", GameTzx(a, b)), "", false},
        {"signed data descriptor", Member("game.tzx", GameTzx(a, b), 8, ZipDescriptor::Signed), "",
         false},
        {"stored, unsigned data descriptor",
         Member("game.tzx", GameTzx(a, b), 0, ZipDescriptor::Unsigned), "", false},
        {"ZIP64 fields, unsigned data descriptor", zip64, "", true},
        {"ZIP64 fields, stored", storedZip64, "", true},
        {"comments and extra fields", commented, "an archive of one tape", false},
    };
    for (const Case& test : cases) {
        // Both screens of game.tzx are put back. Member 1 is always the member that changes,
        // whichever screen is replaced.
        for (const std::size_t index : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << test.What << ", screen " << index);
            const std::vector<ZipEntry> entries = {
                Member("readme.txt", Text("Load with LOAD \"\"\n"), 0), test.Tape,
                Member("game.tap", GameTap(b)),
                Member("code.bin", fixtures::NoiseBytes(700, 24), 0),
                Member("notes.txt", Text("the loader is fast\n"), 8)};
            const fixtures::BuiltZip built =
                fixtures::ZipArchive(entries, test.Comment, test.Zip64End);
            ScreenFile file = Read(built.Bytes);
            // Two screens from game.tzx and one from game.tap. Checking the count first ensures
            // that indices 0 to 2 below exist.
            ASSERT_EQ(file.Screens.size(), 3u);
            ASSERT_TRUE(PutScreen(file, index, put.data()));

            const ScreenFile again = Read(file.Bytes);
            ASSERT_EQ(again.Screens.size(), 3u);
            EXPECT_TRUE(ScreenOf(again, index) == put);
            EXPECT_TRUE(ScreenOf(again, 1 - index) == (index == 0 ? b : a));
            EXPECT_TRUE(ScreenOf(again, 2) == b);
            ZipDirectory directory;
            const std::vector<Bytes> data = InflatedMembers(file.Bytes, directory);
            ASSERT_EQ(data.size(), entries.size());
            // The tape is what the generator writes with the screen put in.
            EXPECT_TRUE(data[1] == (index == 0 ? GameTzx(put, b) : GameTzx(a, put)));
            // Every member apart from the tape, game.tap included, must inflate to exactly the
            // data it was built from.
            for (const std::size_t other : {0u, 2u, 3u, 4u}) {
                EXPECT_TRUE(data[other] == entries[other].Data) << directory.Members[other].Name;
            }
            // The tape is entry 1 of `entries`, so it is the only member allowed to change.
            ExpectOtherMembersKept(built, file.Bytes, 1);
        }
    }
}

// Putting a screen back into a tape inside an archive inside an archive must rewrite the inner
// archive and its tape member. Every other member, at both levels, must stay as it was.
TEST(ContainerFile, AScreenPutBackIntoAnArchiveInsideAnArchiveChangesOnlyItsMembers) {
    const fixtures::Screen a = Noise(31), b = Noise(32), put = Noise(33);
    // Itself an archive. As the last member of inner.zip, which is inside the outer archive, it
    // lies three levels deep.
    const Bytes tooDeep = Zip({Member("x.tzx", GameTzx(b, b))});
    struct Case {
        const char* What;
        std::uint16_t Method; // of the inner archive
        ZipEntry Last;        // the inner archive's last member
        std::size_t Screens;  // the outer archive's
    };
    const Case cases[] = {
        {"inner archive stored", 0, Member("extra.bin", fixtures::NoiseBytes(500, 34), 0), 3},
        {"inner archive deflated", 8, Member("extra.bin", fixtures::NoiseBytes(500, 34), 0), 3},
        // An archive a level too deep after the screen's member: the file
        // is damaged there, and the member is read back as deep as it lies.
        {"an archive too deep after the screen's member", 8, Member("deep.zip", tooDeep, 0), 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        const std::vector<ZipEntry> innerEntries = {Member("notes.txt", Text("fast loader\n"), 0),
                                                    Member("game.tzx", GameTzx(a, b)), test.Last};
        const fixtures::BuiltZip inner = fixtures::ZipArchive(innerEntries);
        const std::vector<ZipEntry> entries = {Member("readme.txt", Text("two tapes\n"), 0),
                                               Member("inner.zip", inner.Bytes, test.Method),
                                               Member("title.scr", fixtures::BytesOf(b), 0)};
        const fixtures::BuiltZip outer = fixtures::ZipArchive(entries);
        ScreenFile file = Read(outer.Bytes);
        ASSERT_EQ(file.Screens.size(), test.Screens);
        const std::string damage = file.Damage;
        // Screen 1 is the second screen of inner.zip's game.tzx, which held `b`.
        ASSERT_TRUE(PutScreen(file, 1, put.data()));

        const ScreenFile again = Read(file.Bytes);
        ASSERT_EQ(again.Screens.size(), test.Screens);
        EXPECT_EQ(again.Damage, damage);
        EXPECT_TRUE(ScreenOf(again, 0) == a);
        EXPECT_TRUE(ScreenOf(again, 1) == put);
        // When the too-deep archive stops the reading, title.scr is never reached, so only two
        // screens exist.
        if (test.Screens == 3) {
            EXPECT_TRUE(ScreenOf(again, 2) == b);
        }
        ZipDirectory directory;
        const std::vector<Bytes> data = InflatedMembers(file.Bytes, directory);
        ASSERT_EQ(data.size(), 3u);
        EXPECT_TRUE(data[0] == entries[0].Data);
        EXPECT_TRUE(data[2] == entries[2].Data);
        ExpectOtherMembersKept(outer, file.Bytes, 1);
        ZipDirectory innerDirectory;
        // Inflates the rewritten inner.zip from the outer member's data and checks it the same way
        // as the outer archive, member by member.
        const std::vector<Bytes> innerData = InflatedMembers(data[1], innerDirectory);
        ASSERT_EQ(innerData.size(), 3u);
        EXPECT_TRUE(innerData[0] == innerEntries[0].Data);
        EXPECT_TRUE(innerData[1] == GameTzx(a, put));
        EXPECT_TRUE(innerData[2] == innerEntries[2].Data);
        // The inner archive must keep its other members' bytes, just as the outer one does.
        ExpectOtherMembersKept(inner, data[1], 1);
    }
}

// A ZIP64 archive's end record may hold a 32-bit directory offset that is
// neither 0xFFFFFFFF nor the directory's: the reader goes by the ZIP64 end
// record, and a put-back that moves the directory keeps that field.
TEST(ContainerFile, AZip64ArchivesStaleEndRecordOffsetIsKept) {
    // `blank` is value-initialised, so every byte is zero, and it deflates smaller than the noise
    // screen `a`.
    const fixtures::Screen a = Noise(35), blank{};
    ZipEntry tape = Member("game.tap", GameTap(a));
    tape.Zip64 = true;
    fixtures::BuiltZip zip = fixtures::ZipArchive({tape}, "", true);
    // Offset 16 of the end-of-central-directory record is its 32-bit central directory offset.
    // Setting it to 0 makes it match neither the real offset nor 0xFFFFFFFF.
    const std::size_t field = zip.End + 16;
    Patch32(zip.Bytes, field, 0);
    ScreenFile file = Read(zip.Bytes);
    ASSERT_EQ(file.Damage, "");
    ASSERT_TRUE(PutScreen(file, 0, blank.data()));
    // The archive must shrink. This guarantees the directory moved, so keeping the stale field is
    // really tested.
    ASSERT_LT(file.Bytes.size(), zip.Bytes.size()) << "the blank screen deflates smaller";
    const ScreenFile again = Read(file.Bytes);
    EXPECT_EQ(again.Damage, "");
    EXPECT_TRUE(ScreenOf(again, 0) == blank);
    // Everything after the deflated member moves down by the amount the file shrank. The end
    // record's offset field is now at `moved`, and from there to the end of the file the bytes
    // must equal the original ones, including the 0.
    const std::size_t moved = field - (zip.Bytes.size() - file.Bytes.size());
    EXPECT_TRUE(std::equal(file.Bytes.begin() + static_cast<std::ptrdiff_t>(moved),
                           file.Bytes.end(),
                           zip.Bytes.begin() + static_cast<std::ptrdiff_t>(field)));
}

// Putting back the exact screen already there must leave the file byte-for-byte the same. This
// covers each disk and archive form, including a member deflated at level 1.
TEST(ContainerFile, AnUnchangedScreenPutBackLeavesEveryByte) {
    const fixtures::Screen a = Noise(41), b = Noise(42);
    ZipEntry zip64 = Member("game.tzx", GameTzx(a, b), 8, ZipDescriptor::Signed);
    zip64.Zip64 = true;
    // Deflated at a level the writer would not choose: a put-back that
    // deflated again would change it.
    ZipEntry fastest = Member("game.tap", GameTap(b));
    fastest.Level = 1;
    const Bytes inner = Zip({Member("game.tzx", GameTzx(a, b), 8, ZipDescriptor::Unsigned)});
    const Bytes archives[] = {
        Zip({Member("readme.txt", Text("hello\n")), Member("game.tzx", GameTzx(a, b)), fastest,
             Member("mono.scr", BitmapOnly(a), 0)},
            "comment"),
        Zip({zip64}, "", true),
        Zip({Member("inner.zip", inner), Member("title.scr", fixtures::BytesOf(b))}),
        fixtures::TrdImage(fixtures::GameDiskFiles(a, b), TrdosDisk::Tracks40Sides2),
        fixtures::SclArchive(fixtures::GameDiskFiles(a, b)),
        GameDisk(fixtures::DskLayout::Extended, a, b).Image,
    };
    // The same ScreenFile is used for every screen in turn, so each put-back starts from the bytes
    // the last one left. Since each is expected to change nothing, they all start from the
    // original.
    for (const Bytes& bytes : archives) {
        ScreenFile file = Read(bytes);
        for (std::size_t i = 0; i < file.Screens.size(); ++i) {
            SCOPED_TRACE(testing::Message()
                         << "a file of kind " << static_cast<int>(file.Kind) << ", screen " << i);
            const fixtures::Screen screen = ScreenOf(file, i);
            // A put-back of a screen's own bytes must still succeed, and it must not re-encode
            // anything.
            ASSERT_TRUE(PutScreen(file, i, screen.data()));
            EXPECT_TRUE(file.Bytes == bytes);
        }
    }
}

// A raw deflate stream of `count` zero bytes (a decompression bomb's
// usual content), made a step at a time, and their CRC-32.
Bytes DeflatedZeros(std::uint64_t count, std::uint32_t& crc) {
    // One zero-filled 1 MiB buffer is fed in again and again, so at most 1 MiB of zeros is ever
    // held, whatever `count` is.
    static const std::vector<std::uint8_t> zeros(1 << 20, 0);
    z_stream stream{};
    // A negative window size makes zlib write a raw deflate stream with no zlib header or
    // checksum, which is the form ZIP stores.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out;
    std::uint8_t buffer[1 << 14];
    // crc32(0, nullptr, 0) returns the starting CRC value. Each step adds its zeros to it.
    uLong sum = crc32(0, nullptr, 0);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // Each step takes up to 1 MiB of the remaining zeros. A count of 3 MiB + 5 takes four
        // steps: three of 1 MiB, then 5 bytes with Z_FINISH. A count of 0 goes straight to
        // Z_FINISH with no input.
        const auto step = static_cast<uInt>(std::min<std::uint64_t>(count, zeros.size()));
        sum = crc32(sum, zeros.data(), step);
        count -= step;
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = step;
        do {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            // Z_FINISH is passed only once the last input has been given. Until then Z_NO_FLUSH
            // lets deflate buffer freely. The inner loop runs until the output buffer is not full
            // and, on the final step, until Z_STREAM_END.
            status = deflate(&stream, count == 0 ? Z_FINISH : Z_NO_FLUSH);
            out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0 || (count == 0 && status != Z_STREAM_END));
    }
    // Releases zlib's state. The stream ends when the outer loop sees Z_STREAM_END.
    deflateEnd(&stream);
    crc = static_cast<std::uint32_t>(sum);
    return out;
}

// An archive whose one member is `count` zeros, deflated: written as data
// of another method and then marked deflated, so that the zeros are never
// held whole.
Bytes ZerosArchive(const std::string& name, std::uint64_t count) {
    // DeflatedZeros fills `crc` in as it goes, so the declared CRC matches the zeros even though
    // they are never inflated here.
    std::uint32_t crc = 0;
    // The declared size and CRC describe the zeros, not the compressed bytes given as data.
    ZipEntry entry = Member(name, DeflatedZeros(count, crc), 99);
    entry.DeclaredSize = count;
    entry.DeclaredCrc = crc;
    fixtures::BuiltZip zip = fixtures::ZipArchive({entry});
    // The compression method is at offset 8 of the local header and at offset 10 of the central
    // entry. Both are set to 8 so the member reads as deflated.
    zip.Bytes[zip.Members[0].Local + 8] = 8;    // the local header's method
    zip.Bytes[zip.Members[0].Central + 10] = 8; // the central entry's
    return zip.Bytes;
}

// A .trd image's catalogue entry `index` pointed at a track and sector,
// with a count of sectors.
Bytes Repointed(Bytes image, std::size_t index, std::uint8_t track, std::uint8_t sector,
                std::uint8_t sectors) {
    // Each catalogue entry is 16 bytes, starting at byte 0 of the image. Byte 13 is the sector
    // count, 14 the first sector, and 15 the first track.
    image[index * 16 + 13] = sectors;
    image[index * 16 + 14] = sector;
    image[index * 16 + 15] = track;
    return image;
}

// The disk with the first block of one directory entry made that of
// another.
Bytes SharingBlock(const fixtures::DiskFixture& disk, std::uint32_t entry, std::uint32_t from) {
    Bytes image = disk.Image;
    // The first allocation byte of the entry at `entry` is copied from the entry at `from`, so
    // both files claim the same block.
    image[entry + 16] = image[from + 16];
    return image;
}

// Damage found while reading keeps every screen found before it and marks their labels
// "(damaged)". Damage before the first screen refuses the file as damaged. Each case checks the
// message says where the damage is.
TEST(ContainerFile, DamageKeepsTheScreensBeforeIt) {
    const fixtures::Screen a = Noise(51), b = Noise(52);
    const Bytes tap = GameTap(a);
    const ZipEntry good = Member("game.tap", tap);

    // This archive has no comment, so its end record is the last 22 bytes. Its central directory
    // offset is at byte 16 of those, and it is aimed 100 bytes past the end.
    Bytes outside = Zip({good});
    const std::size_t nowhere = outside.size() + 100;
    Patch32(outside, outside.size() - 22 + 16, static_cast<std::uint32_t>(nowhere));
    ZipEntry wrongCrc = Member("title.scr", fixtures::BytesOf(b));
    // Flipping the lowest bit gives a CRC that cannot match the data.
    wrongCrc.DeclaredCrc = fixtures::ZipCrc(fixtures::BytesOf(b)) ^ 1;
    ZipEntry storedSizes = Member("title.scr", fixtures::BytesOf(b), 0);
    // A stored member's compressed and uncompressed sizes are the same bytes, so declaring one
    // more than the data makes them disagree.
    storedSizes.DeclaredSize = ScreenFileSize + 1;
    ZipEntry bomb = Member("bomb.tzx", GameTzx(b, b));
    // Declared far smaller than the tape, so inflating runs past the declared size.
    bomb.DeclaredSize = 1000;
    ZipEntry fewer = Member("short.tzx", GameTzx(b, b));
    // Declared one byte more than the tape, so inflating ends one byte short.
    fewer.DeclaredSize = GameTzx(b, b).size() + 1;
    // Two members of the same bytes, the second's entry pointed at the
    // first's local header.
    fixtures::BuiltZip overlapping = fixtures::ZipArchive(
        {Member("a.scr", fixtures::BytesOf(a), 0), Member("b.scr", fixtures::BytesOf(a), 0)});
    // Offset 42 of a central entry is its local header offset. Setting it to 0 points b.scr's
    // entry at a.scr's local header, so the two members overlap.
    Patch32(overlapping.Bytes, overlapping.Members[1].Central + 42, 0);
    // A five-byte block with ID 0x4B sits between the header and the screen data, so the tape is
    // damaged before its own screen.
    const Bytes cutTzx = fixtures::TzxFile({fixtures::TzxStandard(fixtures::ScreenHeader("cut")),
                                            {0x4B, 0, 0, 0, 0},
                                            fixtures::TzxStandard(fixtures::ScreenBlock(b))});
    const Bytes deep = Zip({Member("inner.zip", Zip({Member("deep.tzx", GameTzx(b, b))}))});
    const Bytes middle = Zip({Member("middle.zip", deep)});

    const auto diskFiles = fixtures::GameDiskFiles(a, b);
    const Bytes trd = fixtures::TrdImage(diskFiles, TrdosDisk::Tracks80Sides2);
    const Bytes trd40 = fixtures::TrdImage(diskFiles, TrdosDisk::Tracks40Sides1);
    Bytes trdCut = fixtures::TrdImage(diskFiles, TrdosDisk::Tracks80Sides2, true);
    // Cut 10 sectors into file 4, the second screen, so that file runs past the end of the image.
    trdCut.resize(fixtures::TrdFileOffset(diskFiles, 4) + 10 * TrdosSectorSize);
    Bytes sclCut = fixtures::SclArchive(diskFiles);
    sclCut.resize(fixtures::SclFileOffset(diskFiles, 4) + 10 * TrdosSectorSize);
    const fixtures::DiskFixture disk = GameDisk(fixtures::DskLayout::Extended, a, b);
    // After GameDisk, the title's first extent's entry is its second one.
    const std::uint32_t screenEntry = disk.Entries[DiskScreenFiles[0]][0];
    const std::uint32_t titleEntry = disk.Entries[DiskScreenFiles[1]][1];
    const std::uint32_t codeEntry = disk.Entries[4][0];

    struct Case {
        const char* What;
        Bytes File;
        // 0 means the file is refused. Any other number is how many screens survive the damage.
        std::size_t Screens; // 0: refused as damaged
        std::string Said;    // in the damage, or the refusal's reason
    };
    // Each damage lying after screen `a` gives a count of 1. Damage before it, or in its own
    // member or file, gives 0.
    const Case cases[] = {
        {"the central directory outside the file", outside, 0,
         "the central directory at byte " + WithThousands(nowhere) + " runs past the end"},
        {"a member whose CRC-32 does not match", Zip({good, wrongCrc}), 1,
         "title.scr does not match its CRC-32"},
        {"the first member's CRC-32 does not match", Zip({wrongCrc, good}), 0,
         "title.scr does not match its CRC-32"},
        {"a stored member whose sizes do not match", Zip({good, storedSizes}), 1,
         "has sizes that do not match"},
        {"a member that inflates to fewer bytes than it says", Zip({good, fewer}), 1,
         "short.tzx inflates to fewer bytes than its size says"},
        {"a bomb: inflating past its declared size", Zip({good, bomb}), 1,
         "bomb.tzx inflates past its declared size"},
        {"a bomb: declared past 64 MiB", ZerosArchive("bomb.tzx", LargestZipMember + 1), 0,
         "bomb.tzx would inflate to more than 64 MiB"},
        {"overlapping members", overlapping.Bytes, 1, "the member at byte 0 overlaps another"},
        {"a member damaged before a screen of its own", Zip({good, Member("cut.tzx", cutTzx)}), 1,
         "cut.tzx: the block at byte 34 has an ID no TZX block has (0x4B)"},
        {"an archive nested three levels, after a member with a screen",
         Zip({good, Member("middle.zip", deep)}), 1,
         "middle.zip: inner.zip is an archive nested deeper than 2 levels"},
        {"an archive nested three levels", middle, 0,
         "middle.zip: inner.zip is an archive nested deeper than 2 levels"},
        {".trd: an entry pointing outside the disk", Repointed(trd, 4, 170, 0, 27), 1,
         "the catalogue's entry 5 points outside the disk"},
        {".trd: the first screen's entry pointing outside the disk", Repointed(trd, 2, 0, 3, 27), 0,
         "the catalogue's entry 3 points outside the disk"},
        {".trd: a file running past the disk", Repointed(trd40, 4, 39, 15, 27), 1,
         "the catalogue's entry 5 runs past the end of the disk"},
        {".trd: a file running past the image", trdCut, 1,
         "the catalogue's entry 5 runs past the end of the image"},
        {".scl: a file running past the archive", sclCut, 1,
         "the catalogue's entry 5 runs past the end of the archive"},
        {".dsk: a block of two files", SharingBlock(disk, codeEntry, titleEntry), 1,
         "belongs to both 1:TITLE.SCR and CODE.BIN"},
        {".dsk: a block of both screens", SharingBlock(disk, titleEntry, screenEntry), 0,
         "belongs to both SCREEN.SCR and 1:TITLE.SCR"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        ScreenFile file{};
        file.Bytes = test.File;
        const Refusal refusal = FindScreens(file);
        ASSERT_EQ(file.Screens.size(), test.Screens) << refusal.Reason;
        // For a refused file, the message is in the refusal's reason. Otherwise it is in
        // file.Damage. Only part of the message is matched.
        const std::string& said = test.Screens == 0 ? refusal.Reason : file.Damage;
        EXPECT_NE(said.find(test.Said), std::string::npos)
            << "\"" << said << "\" does not say \"" << test.Said << "\"";
        // A refused file has no screens to check, so the loop moves on after checking the refusal
        // kind.
        if (test.Screens == 0) {
            EXPECT_EQ(refusal.Kind, RefusalKind::Damaged);
            continue;
        }
        // In every surviving case, screen 0 is `a`, read whole from before the damage.
        EXPECT_TRUE(ScreenOf(file, 0) == a);
        const std::string label = LabelOf(file, 0);
        // Any damage on the file puts this suffix on a screen's label, even a screen read in full.
        EXPECT_TRUE(label.ends_with(" (damaged)")) << label;
    }
}

// Labels carry the screen's member path, place and name. Proposed file names take the directory of
// the given path (backslashes or slashes) and the stem of the disk or member, add the screen's
// name, and end in the given extension.
TEST(ContainerFile, ScreensOnDisksAndInMembersAreNamedByWhereTheyLie) {
    const fixtures::Screen a = Noise(61), b = Noise(62);
    const ScreenFile trd =
        Read(fixtures::TrdImage(fixtures::GameDiskFiles(a, b), TrdosDisk::Tracks80Sides1));
    const ScreenFile dsk = Read(GameDisk(fixtures::DskLayout::Standard, a, b).Image);
    const ScreenFile zip =
        Read(Zip({Member("readme.txt", Text("hello\n")), Member("tapes/game.tzx", GameTzx(a, b)),
                  Member("mono.scr", BitmapOnly(a), 0)}));
    const ScreenFile nested =
        Read(Zip({Member("inner.zip", Zip({Member("game.tzx", GameTzx(a, b))}))}));
    // The last 200 bytes are removed, cutting the archive's end. game.tzx's two screens are still
    // read, and the file is marked damaged.
    Bytes damagedBytes = Zip({Member("game.tzx", GameTzx(a, b)), Member("cut.tap", GameTap(b))});
    const ScreenFile damaged = Read({damagedBytes.begin(), damagedBytes.end() - 200});
    struct Case {
        const ScreenFile* File;
        std::size_t Index;
        std::string Label;
        const char* Path;
        const char* Proposed;
    };
    // A ':' in a +3 name becomes '_' in the proposed name. A screen in a member takes the member's
    // stem (game, mono) instead of the archive's. A bitmap-only screen gets no name part and ends
    // in .png.
    const Case cases[] = {
        {&trd, 0, ": screen 1 of 2 \"LOADING.C\"", "D:\\games\\demo.trd",
         "D:\\games\\demo LOADING.C.scr"},
        {&trd, 1, ": screen 2 of 2 \"title.C\"", "/home/me/demo.trd", "/home/me/demo title.C.scr"},
        {&dsk, 1, ": screen 2 of 2 \"1:TITLE.SCR\"", "D:\\disks\\plus3.dsk",
         "D:\\disks\\plus3 1_TITLE.SCR.scr"},
        {&zip, 0, Separator + "tapes/game.tzx: screen 1 of 2 \"loading\"",
         "D:\\games\\collection.zip", "D:\\games\\game loading.scr"},
        {&zip, 1, Separator + "tapes/game.tzx: screen 2 of 2 \"Loading screen\"",
         "D:\\games\\collection.zip", "D:\\games\\game Loading screen.scr"},
        {&zip, 2, Separator + "mono.scr (bitmap only)", "D:\\games\\collection.zip",
         "D:\\games\\mono.png"},
        {&nested, 0, Separator + "inner.zip" + Separator + "game.tzx: screen 1 of 2 \"loading\"",
         "/home/me/outer.zip", "/home/me/game loading.scr"},
        {&damaged, 1, Separator + "game.tzx: screen 2 of 2 \"Loading screen\" (damaged)",
         "D:\\games\\cut.zip", "D:\\games\\game Loading screen.scr"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Label);
        EXPECT_EQ(LabelOf(*test.File, test.Index), test.Label);
        // The extension is taken from the expected name, so the bitmap-only case asks for .png.
        const std::string extension =
            std::string(test.Proposed).ends_with(".png") ? ".png" : ".scr";
        // 128 bytes are enough for each expected name. ProposeFileName is given the buffer's size
        // and must return true.
        char name[128];
        ASSERT_TRUE(ProposeFileName(test.Path, *test.File, test.Index, extension.c_str(), name,
                                    sizeof name));
        EXPECT_EQ(std::string(name), test.Proposed);
    }
}

} // namespace
