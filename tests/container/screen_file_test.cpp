// The files screens live in: which screens each kind of file holds, found
// by content whatever the name, signatures first; damaged files and the
// screens before the damage; files that hold none, however they are
// broken, and the reason; loading a file as it is read; and saving a
// screen back in place, where only the screen's bytes and its block's
// checksum may change.

#include "container/screen_file.h"

#include "container/tape_block.h"
#include "runtime/file.h"
#include "screen/screen_image.h"
#include "snapshot_fixtures.h"
#include "support/temp_directory.h"
#include "tape_fixtures.h"
#include "zip_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace inkswap;
using fixtures::Blocks;
using fixtures::Bytes;
using fixtures::Joined;
using fixtures::Noise;
using fixtures::ScreenBlock;
using fixtures::ScreenHeader;

// A screen as the tests expect to find it: its bytes (the tests give every
// screen different ones, so that its place in the file is found by them),
// its name and whether its checksum is wrong.
struct Expected {
    // Bytes unique to this screen; PlaceOf finds the offset the entry must report by searching for
    // them.
    fixtures::Screen Screen;
    std::string Name;
    bool ChecksumWrong = false;
    // False for raw, +3DOS and attached TZX screens, which have no block checksum; positional
    // initializers such as {a, "", false, false} clear it.
    bool Checksummed = true;
    // Set for 6,912-byte blocks whose flag is not the standard one; these entries are listed after
    // every standard screen.
    bool Custom = false;
};

// Returns the offset of the first match, or file.size() when the bytes are absent, so a missing
// screen fails the offset check.
std::size_t PlaceOf(const Bytes& file, const fixtures::Screen& screen) {
    return static_cast<std::size_t>(
        std::search(file.begin(), file.end(), screen.begin(), screen.end()) - file.begin());
}

// Ignores the refusal and leaves Kind, Screens and Damage as FindScreens set them, for tests that
// only look at those.
ScreenFile Found(const Bytes& bytes) {
    ScreenFile file{};
    file.Bytes = bytes;
    FindScreens(file);
    return file;
}

// For each screen, checks its offset against where its bytes sit, then its name and flags, and
// that CopyScreen gives back the same 6,912 bytes.
void ExpectScreens(const Bytes& bytes, ScreenFileKind kind, const std::vector<Expected>& expected) {
    const ScreenFile file = Found(bytes);
    EXPECT_EQ(file.Kind, kind);
    ASSERT_EQ(file.Screens.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "screen " << i);
        const ScreenEntry& entry = file.Screens[i];
        const std::size_t place = PlaceOf(bytes, expected[i].Screen);
        EXPECT_EQ(entry.Offset, place);
        EXPECT_EQ(entry.Name.data(), expected[i].Name);
        EXPECT_EQ(entry.ChecksumWrong, expected[i].ChecksumWrong);
        EXPECT_EQ(entry.Custom, expected[i].Custom);
        // ASSERT, so that ChecksumStart is only looked at for entries that have a checksum.
        ASSERT_EQ(entry.Checksummed, expected[i].Checksummed);
        if (entry.Checksummed) {
            // The checksummed range begins at the flag byte, which sits directly before the screen
            // data.
            EXPECT_EQ(entry.ChecksumStart + 1, place) << "the block starts with its flag";
        }
        std::array<std::uint8_t, ScreenFileSize> copied{};
        CopyScreen(file, i, copied.data());
        EXPECT_TRUE(std::equal(copied.begin(), copied.end(), expected[i].Screen.begin()));
    }
}

TEST(ScreenFileKinds, EveryKindIsFoundByWhatItHolds) {
    const fixtures::Screen a = Noise(1), b = Noise(2), c = Noise(3), d = Noise(4);
    // A 100-byte data block, too short for a screen, used as filler between the blocks that
    // matter.
    const Bytes other = fixtures::DataBlock(0xFF, fixtures::NoiseBytes(100, 5));
    // Its first ten bytes are a TZX signature and version, yet at a raw screen's exact size the
    // bytes are still expected as a raw screen.
    fixtures::Screen tapeLike = Noise(6);
    const char signature[] = "ZXTape!\x1A\x01\x14";
    std::copy(signature, signature + 10, tapeLike.begin());
    struct Case {
        const char* What;
        Bytes File;
        ScreenFileKind Kind;
        std::vector<Expected> Screens;
    };
    const Case cases[] = {
        {"a raw screen", fixtures::BytesOf(a), ScreenFileKind::Raw, {{a, "", false, false}}},
        {"6,912 bytes that begin like a tape are a raw screen",
         fixtures::BytesOf(tapeLike),
         ScreenFileKind::Raw,
         {{tapeLike, "", false, false}}},
        {"+3DOS", fixtures::Plus3DosFile(a), ScreenFileKind::Plus3Dos, {{a, "", false, false}}},
        {"a game's tape",
         fixtures::TapFile(fixtures::GameTapeBlocks(a, "loading")),
         ScreenFileKind::Tap,
         {{a, "loading"}}},
        {"a headerless screen block",
         fixtures::TapFile({ScreenBlock(a)}),
         ScreenFileKind::Tap,
         {{a, ""}}},
        {"several screens, between other blocks, one of them headerless",
         fixtures::TapFile({other, ScreenHeader("first"), ScreenBlock(a), other, ScreenBlock(b),
                            ScreenHeader("third one"), ScreenBlock(c), other}),
         ScreenFileKind::Tap,
         {{a, "first"}, {b, ""}, {c, "third one"}}},
        {"a header of another file names nothing",
         fixtures::TapFile({fixtures::HeaderBlock(3, "short", 6911), ScreenBlock(a),
                            fixtures::HeaderBlock(0, "program", 6912), ScreenBlock(b)}),
         ScreenFileKind::Tap,
         {{a, ""}, {b, ""}}},
        {"a header names only the block right after it",
         fixtures::TapFile({ScreenHeader("lost"), other, ScreenBlock(a)}),
         ScreenFileKind::Tap,
         {{a, ""}}},
        {"a screen block whose checksum is wrong",
         fixtures::TapFile({ScreenHeader("bad"), ScreenBlock(a, true), ScreenBlock(b)}),
         ScreenFileKind::Tap,
         {{a, "bad", true}, {b, ""}}},
        {"custom loaders' blocks of 6,912 bytes come after the standard screens",
         fixtures::TapFile({fixtures::DataBlock(0xAA, fixtures::BytesOf(a)),
                            fixtures::DataBlock(0xFF, fixtures::NoiseBytes(6913, 7)),
                            ScreenBlock(b), fixtures::DataBlock(0x00, fixtures::BytesOf(c), true)}),
         ScreenFileKind::Tap,
         {{b, ""}, {a, "", false, true, true}, {c, "", true, true, true}}},
        {"a custom block in a TZX turbo block",
         fixtures::TzxFile({fixtures::TzxTurbo(fixtures::DataBlock(0x42, fixtures::BytesOf(a))),
                            fixtures::TzxStandard(ScreenBlock(b))}),
         ScreenFileKind::Tzx,
         {{b, ""}, {a, "", false, true, true}}},
        {"TZX: every kind of block, screens in each data block and one attached",
         fixtures::TzxFile(Blocks(
             {{fixtures::TzxStandard(ScreenHeader("standard")),
               fixtures::TzxStandard(ScreenBlock(a))},
              fixtures::TzxOtherBlocks(),
              {fixtures::TzxTurbo(ScreenBlock(b)), fixtures::TzxPureData(ScreenBlock(c, true)),
               fixtures::TzxAttachedScreen(d, "Loading screen", 2)}})),
         ScreenFileKind::Tzx,
         {{a, "standard"}, {b, ""}, {c, "", true}, {d, "Loading screen", false, false}}},
        {"TZX: the rarer and the deprecated blocks are passed over",
         fixtures::TzxFile(
             Blocks({fixtures::TzxRarerBlocks(), {fixtures::TzxStandard(ScreenBlock(a))}})),
         ScreenFileKind::Tzx,
         {{a, ""}}},
        {"TZX: a header before non-data blocks still names the screen",
         fixtures::TzxFile({fixtures::TzxStandard(ScreenHeader("named")),
                            fixtures::TzxOtherBlocks()[5], fixtures::TzxPureData(ScreenBlock(a))}),
         ScreenFileKind::Tzx,
         {{a, "named"}}},
        {"TZX: an unknown block is damage, what came before counts",
         fixtures::TzxFile({fixtures::TzxStandard(ScreenBlock(a)),
                            {0x4B, 0, 0, 0, 0},
                            fixtures::TzxStandard(ScreenBlock(b))}),
         ScreenFileKind::Tzx,
         {{a, ""}}},
        {"TZX: an older version",
         fixtures::TzxFile({fixtures::TzxStandard(ScreenBlock(a))}, 1, 10),
         ScreenFileKind::Tzx,
         {{a, ""}}},
    };
    // SCOPED_TRACE puts the case's description on every failure inside ExpectScreens.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        ExpectScreens(test.File, test.Kind, test.Screens);
    }
}

// What a file that is not taken whole comes to: refused for a reason, or
// taken damaged with the screens before its damage.
struct Outcome {
    // Anything but None means FindScreens refused the file, and Screens is then expected to be 0.
    RefusalKind Refused; // None: taken
    std::size_t Screens;
    // Matched with find, so an empty fragment matches any text.
    const char* Reason; // a part of the refusal's reason, or of the damage
};

// Takes the text from Damage when the file was taken and from the refusal otherwise, and prints
// the refusal's reason when the kind differs.
void ExpectOutcome(const Bytes& bytes, const Outcome& expected) {
    ScreenFile file{};
    file.Bytes = bytes;
    const Refusal refusal = FindScreens(file);
    EXPECT_EQ(refusal.Kind, expected.Refused) << refusal.Reason;
    EXPECT_EQ(file.Screens.size(), expected.Screens);
    const std::string& said = refusal.Kind == RefusalKind::None ? file.Damage : refusal.Reason;
    EXPECT_NE(said.find(expected.Reason), std::string::npos)
        << "\"" << said << "\" does not say \"" << expected.Reason << "\"";
}

TEST(ScreenFileKinds, DamagedOrEmptyFilesAreTakenOrRefusedWithTheReason) {
    const fixtures::Screen a = Noise(8);
    const Bytes tape = fixtures::TapFile(fixtures::GameTapeBlocks(a, "loading"));
    const Bytes plus3 = fixtures::Plus3DosFile(a);
    // +3DOS files with one header byte changed: the checksum, the file
    // length, the type, the data length, the issue, the signature.
    auto changed = [&plus3](std::size_t at, std::uint8_t value, bool mendChecksum) {
        Bytes file = plus3;
        // Adds the change the next line makes to the checksum byte 127, wrapping in 8 bits, so the
        // header's sum stays right. The difference must be taken before file[at] is overwritten.
        // With mendChecksum false and at 127, this line leaves byte 127 alone and the next line
        // sets it.
        file[127] = static_cast<std::uint8_t>(file[127] + (mendChecksum ? value - file[at] : 0));
        file[at] = value;
        return file;
    };
    // The header block takes 2 + 19 bytes, so the screen block starts at byte 21, where the cut
    // case reports damage. The whole tape is 21 + 2 + 6,914 = 6,937 bytes, where the appended
    // 0xFF, 0xFF length begins.
    const Bytes screenTap = fixtures::TapFile({ScreenHeader("x"), ScreenBlock(a)});
    // A 10-byte TZX header, 5 bytes before the block's data, then flag, screen and checksum: 6,929
    // bytes, the offset the "cut after its screen" case reports.
    const Bytes screenTzx = fixtures::TzxFile({fixtures::TzxStandard(ScreenBlock(a))});
    const RefusalKind taken = RefusalKind::None;
    struct Case {
        const char* What;
        Bytes File;
        Outcome Expected;
    };
    // Changing byte 11 to 0x7F makes the header give 7,039 bytes for a 7,040-byte file: taken but
    // damaged. A file that really lacks a byte is refused as damaged, because its screen is
    // incomplete.
    const Case cases[] = {
        {"empty", {}, {RefusalKind::NoScreen, 0, "holds no screen: the file is empty"}},
        {"one byte short of a screen",
         fixtures::NoiseBytes(ScreenFileSize - 1, 9),
         {RefusalKind::NotAKind, 0, "not a kind of file Inkswap reads"}},
        {"one byte over",
         fixtures::NoiseBytes(ScreenFileSize + 1, 9),
         {RefusalKind::NotAKind, 0, "not a kind"}},
        {"a tape with no screen",
         fixtures::TapFile(
             {fixtures::HeaderBlock(0, "x", 3), fixtures::DataBlock(0xFF, {1, 2, 3})}),
         {RefusalKind::NoScreen, 0, "holds no screen"}},
        {"a tape cut inside its screen block",
         Bytes(screenTap.begin(), screenTap.end() - 1),
         {RefusalKind::Damaged, 0, "damaged: the block at byte 21 runs past the end"}},
        {"a tape with a stray byte at its end",
         Joined({tape, {0x13}}),
         {taken, 1, "runs past the end"}},
        {"a block length past the end",
         Joined({screenTap, {0xFF, 0xFF}}),
         {taken, 1, "the block at byte 6,937 runs past the end"}},
        {"bytes whose first block breaks off are no tape",
         Joined({{0x10, 0}, fixtures::NoiseBytes(9, 3)}),
         {RefusalKind::NotAKind, 0, "not a kind"}},
        {"+3DOS with a wrong checksum",
         changed(127, static_cast<std::uint8_t>(plus3[127] + 1), false),
         {taken, 1, "checksum is wrong"}},
        {"+3DOS whose length is not the file's",
         changed(11, 0x7F, true),
         {taken, 1, "gives a length of 7,039 bytes, the file has 7,040"}},
        {"+3DOS with a byte more", Joined({plus3, {0}}), {taken, 1, "the file has 7,041"}},
        {"+3DOS cut inside its screen",
         Bytes(plus3.begin(), plus3.end() - 1),
         {RefusalKind::Damaged, 0, "the file has 7,039"}},
        {"+3DOS of a program", changed(15, 0, true), {RefusalKind::NoScreen, 0, "holds no screen"}},
        {"+3DOS of 6,911 bytes", changed(16, 0xFF, true), {RefusalKind::NoScreen, 0, "no screen"}},
        {"+3DOS with a broken signature", changed(3, 'x', true), {RefusalKind::NotAKind, 0, ""}},
        {"TZX of a later version",
         fixtures::TzxFile({fixtures::TzxStandard(ScreenBlock(a))}, 1, 21),
         {RefusalKind::NotAKind, 0, "a TZX tape of version 1.21, newer than Inkswap reads"}},
        {"TZX 2.0",
         fixtures::TzxFile({fixtures::TzxStandard(ScreenBlock(a))}, 2, 0),
         {RefusalKind::NotAKind, 0, "version 2.0"}},
        {"TZX whose screen block is cut short",
         Bytes(screenTzx.begin(), screenTzx.end() - 1),
         {RefusalKind::Damaged, 0, "the block at byte 10 runs past the end"}},
        {"TZX cut after its screen",
         Joined({screenTzx, {0x10, 0, 0}}),
         {taken, 1, "the block at byte 6,929 runs past the end"}},
        {"TZX whose only screen comes after an unknown block",
         fixtures::TzxFile({{0x4B, 0, 0, 0, 0}, fixtures::TzxStandard(ScreenBlock(a))}),
         {RefusalKind::Damaged, 0, "the block at byte 10 has an ID no TZX block has (0x4B)"}},
        {"TZX cut inside its header",
         Bytes(screenTzx.begin(), screenTzx.begin() + 9),
         {RefusalKind::Damaged, 0, "inside its TZX header"}},
        {"an attached screen one byte short",
         [&a] {
             Bytes file = fixtures::TzxFile({fixtures::TzxAttachedScreen(a, "x", 0)});
             // Byte 10 is the block's ID, after the 10-byte TZX header.
             file[10 + 1 + 16] -= 1; // its length: the screen ends one byte early
             // Drops the last byte as well, so the file ends where the shortened length says and
             // only the screen's size is wrong, not the tape's structure.
             file.pop_back();
             return file;
         }(),
         {RefusalKind::NoScreen, 0, "holds no screen"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        ExpectOutcome(test.File, test.Expected);
    }
}

// Kinds with a signature decide before any kind known by its size or
// structure; bytes of a raw screen's size are a screen unless they are a
// valid file of a signed kind.
TEST(ScreenFileKinds, SignaturesDecideBeforeSizes) {
    const fixtures::Screen a = Noise(20);
    // An archive of exactly an SNA's size: a local header, stored data,
    // and the end of its central directory.
    auto zipOf = [](std::size_t size) {
        // The lambda starts with a ZIP local header, pads with 0x55 up to size - 22, then appends
        // the 22-byte end record, so the archive is exactly size bytes. That record claims one
        // entry, and the expected refusal reports a directory holding none.
        Bytes zip = {'P', 'K', 3, 4};
        zip.resize(size - 22, 0x55);
        const Bytes end = {'P', 'K', 5, 6, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0};
        return Joined({zip, end});
    };
    auto startingWith = [](Bytes file, const Bytes& head) {
        // Overwrites only the first head.size() bytes, so the file keeps its full length.
        std::copy(head.begin(), head.end(), file.begin());
        return file;
    };
    const Bytes screen = fixtures::BytesOf(a);
    const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                       0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    const Bytes bmp = {'B', 'M', 0x00, 0x1B, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0};
    // A tape of a raw screen's size: one custom information block.
    const Bytes info = {'n', 'o', 't', 'e', 's', ' ', ' ', ' ',
                        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    // The four length bytes give 6,881, which is the count of filler bytes, so 10 + 1 + 16 + 4 +
    // 6,881 = 6,912. The file is valid yet has exactly a raw screen's size.
    const Bytes validTzx =
        fixtures::TzxFile({Joined({{0x35}, info, {0xE1, 0x1A, 0, 0}, Bytes(6912 - 10 - 21, 'x')})});
    struct Case {
        const char* What;
        Bytes File;
        Outcome Expected;
        // Checked only for cases that are taken; every taken case but the bitmap one is a raw
        // screen.
        ScreenFileKind Kind = ScreenFileKind::Raw;
    };
    const Case cases[] = {
        {"a ZIP archive of a 48K SNA's size",
         zipOf(49179),
         {RefusalKind::Damaged, 0, "the central directory holds 0 entries, not 1"}},
        {"a ZIP archive of a 128K SNA's size",
         zipOf(131103),
         {RefusalKind::Damaged, 0, "central directory"}},
        {"a damaged ZIP archive of a raw screen's size is a screen",
         zipOf(6912),
         {RefusalKind::None, 1, ""}},
        {"a screen that merely begins like a ZIP archive",
         startingWith(screen, {'P', 'K', 3, 4}),
         {RefusalKind::None, 1, ""}},
        {"a PNG image",
         Joined({png, fixtures::NoiseBytes(100, 1)}),
         {RefusalKind::NotAKind, 0, "a PNG image"}},
        {"a BMP image of a raw screen's size",
         startingWith(screen, bmp),
         {RefusalKind::NotAKind, 0, "a BMP image"}},
        {"a screen that begins with BM",
         startingWith(screen, {'B', 'M', 1, 2, 3}),
         {RefusalKind::None, 1, ""}},
        {"a GIF image",
         Joined({Bytes{'G', 'I', 'F', '8', '9', 'a'}, Bytes(49173, 0)}),
         {RefusalKind::NotAKind, 0, "a GIF image"}},
        {"a PZX tape",
         Joined({Bytes{'P', 'Z', 'X', 'T', 2, 0, 0, 0, 1, 0}, Bytes(200, 0)}),
         {RefusalKind::NotAKind, 0, "a PZX tape"}},
        {"an SCL archive of a wrong sum",
         Joined({Bytes{'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R', 0}, Bytes(4, 0)}),
         {RefusalKind::Damaged, 0, "sum"}},
        {"a DSK image without tracks",
         Joined({Bytes{'M', 'V', ' ', '-', ' ', 'C', 'P', 'C'}, Bytes(300, 0)}),
         {RefusalKind::Damaged, 0, "track 0"}},
        {"a screen that begins like a DSK image",
         startingWith(screen, {'M', 'V', ' ', '-', ' ', 'C', 'P', 'C'}),
         {RefusalKind::None, 1, ""}},
        {"a DSK header over a raw screen's size, its track no disk's, is a screen",
         [&] {
             Bytes dsk = startingWith(screen, {'M', 'V', ' ', '-', ' ', 'C', 'P', 'C'});
             dsk[0x30] = 1; // one track of one side: 6,656 bytes after the header
             dsk[0x31] = 1;
             dsk[0x32] = 0x00;
             dsk[0x33] = 0x1A;
             return dsk;
         }(),
         {RefusalKind::None, 1, ""}},
        {"a screen that begins like a CSW recording",
         startingWith(screen, {'C', 'o', 'm', 'p', 'r', 'e', 's', 's', 'e', 'd', ' ', 'S',
                               'q', 'u', 'a', 'r', 'e', ' ', 'W', 'a', 'v', 'e', 0x1A}),
         {RefusalKind::None, 1, ""}},
        {"a valid TZX of a raw screen's size is a tape",
         validTzx,
         {RefusalKind::NoScreen, 0, "holds no screen"}},
        {"a screen that begins like a TZX but is no valid one",
         startingWith(screen, {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20, 0x7F}),
         {RefusalKind::None, 1, ""}},
        {"6,144 bytes are a bitmap-only screen",
         fixtures::NoiseBytes(6144, 4),
         {RefusalKind::None, 1, ""},
         ScreenFileKind::Bitmap},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        ExpectOutcome(test.File, test.Expected);
        // A refused file has no kind worth checking, so Kind is compared only for taken cases.
        if (test.Expected.Refused == RefusalKind::None) {
            ScreenFile file{};
            file.Bytes = test.File;
            FindScreens(file);
            EXPECT_EQ(file.Kind, test.Kind);
        }
    }
}

// A bitmap without attributes shows black ink on white paper, cannot be
// corrected, and is saved back as the bitmap it was.
TEST(ScreenFileKinds, ABitmapOnlyScreenIsShownBlackOnWhite) {
    // 6,144 bytes are a bitmap with no attribute bytes after it.
    const Bytes bitmap = fixtures::NoiseBytes(6144, 21);
    ScreenFile file{};
    file.Bytes = bitmap;
    ASSERT_EQ(FindScreens(file).Kind, RefusalKind::None);
    EXPECT_FALSE(HasAttributes(file, 0));
    std::array<std::uint8_t, ScreenFileSize> screen{};
    CopyScreen(file, 0, screen.data());
    EXPECT_TRUE(std::equal(bitmap.begin(), bitmap.end(), screen.begin()));
    // The attributes CopyScreen fills in are all 0x38, the black-on-white value named above.
    EXPECT_TRUE(std::all_of(screen.begin() + 6144, screen.end(),
                            [](std::uint8_t attribute) { return attribute == 0x38; }));
    screen[0] ^= 0xFF;
    // A changed attribute, which the save below must drop, because the file keeps only a bitmap.
    screen[6144] = 0x47;
    ASSERT_TRUE(PutScreen(file, 0, screen.data()));
    ASSERT_EQ(file.Bytes.size(), 6144u);
    EXPECT_EQ(file.Bytes[0], bitmap[0] ^ 0xFF);
    // Only the flipped first byte differs; the rest of the bitmap is written back unchanged.
    EXPECT_TRUE(std::equal(bitmap.begin() + 1, bitmap.end(), file.Bytes.begin() + 1));
}

// A tape cut at any byte: cut between blocks, it holds the screens of the
// blocks before the cut; cut inside a block after a whole one, it is a
// damaged tape with those screens; a TZX file keeps the screens of the
// blocks wholly before the cut, damaged when the cut is inside a block.
TEST(ScreenFileKinds, TapesCutAtEveryByte) {
    const fixtures::Screen a = Noise(10), b = Noise(11);
    const std::vector<Bytes> blocks = {ScreenHeader("one"), ScreenBlock(a), ScreenBlock(b)};
    const Bytes tap = fixtures::TapFile(blocks);
    std::vector<std::size_t> boundaries = {0};
    for (const Bytes& block : blocks) {
        // Each TAP block takes a 2-byte length plus its bytes, giving ends at 21, 6,937 and
        // 13,853.
        boundaries.push_back(boundaries.back() + 2 + block.size());
    }
    for (std::size_t cut = 1; cut < tap.size(); ++cut) {
        if (cut == ScreenFileSize || cut == BitmapOnlySize) {
            continue; // any 6,912 or 6,144 bytes are a raw screen
        }
        const Bytes bytes(tap.begin(), tap.begin() + static_cast<std::ptrdiff_t>(cut));
        const bool boundary =
            std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
        // A screen counts once its whole block lies before the cut.
        const std::size_t screens = cut >= boundaries[3] ? 2 : cut >= boundaries[2] ? 1 : 0;
        const ScreenFile file = Found(bytes);
        ASSERT_EQ(file.Screens.size(), screens) << "TAP cut at " << cut;
        // A cut before the first screen leaves nothing to take.
        ASSERT_EQ(file.Damage.empty(), boundary || screens == 0) << "TAP cut at " << cut;
    }
    const Bytes tzx = fixtures::TzxFile(
        {fixtures::TzxStandard(ScreenBlock(a)), fixtures::TzxAttachedScreen(b, "b", 1)});
    // The first block ends after the 10-byte header, 5 bytes before the data, and the flag, screen
    // and checksum: 6,929.
    const std::size_t firstEnd = 10 + 5 + ScreenFileSize + 2;
    // Starts at 10, because shorter cuts break off inside the TZX header itself.
    for (std::size_t cut = 10; cut < tzx.size(); ++cut) {
        if (cut == ScreenFileSize || cut == BitmapOnlySize) {
            continue;
        }
        const Bytes bytes(tzx.begin(), tzx.begin() + static_cast<std::ptrdiff_t>(cut));
        const ScreenFile file = Found(bytes);
        ASSERT_EQ(file.Screens.size(), cut >= firstEnd ? 1u : 0u) << "TZX cut at " << cut;
        // Below firstEnd the file is refused. At firstEnd it ends cleanly with one screen. Above
        // it, the cut lies inside the attached screen's block, so the file is taken with its
        // damage.
        ASSERT_EQ(file.Damage.empty(), cut <= firstEnd) << "TZX cut at " << cut;
    }
}

// Trailing spaces are dropped, leading ones kept; 0x60, 0x7F and 0x5E become £, © and ↑, and
// control codes and bytes above 0x7F become '?'.
TEST(ScreenFileKinds, SpectrumTextBecomesReadableUtf8) {
    struct Case {
        Bytes Text;
        const char* Expected;
    };
    const Case cases[] = {
        {{'l', 'o', 'a', 'd', 'i', 'n', 'g', ' ', ' ', ' '}, "loading"},
        {{' ', 'a', ' ', 'b', ' '}, " a b"},
        {{0x60, '1', 0x7F, 0x5E}, "\u00A31\u00A9\u2191"},
        {{0x06, 'x', 0x90, 0xFF, 0x7E}, "?x??~"},
        {{' ', ' '}, ""},
    };
    for (const Case& c : cases) {
        ScreenName name{};
        SpectrumTextToName(c.Text, name);
        EXPECT_EQ(std::string(name.data()), c.Expected);
    }
    // A description longer than a name holds is cut at a whole character.
    ScreenName name{};
    // Forty pound signs, each two UTF-8 bytes, come out as 31 whole ones (62 bytes), with no half
    // character left at the end.
    SpectrumTextToName(Bytes(40, 0x60), name);
    EXPECT_EQ(std::string(name.data()), [] {
        std::string pounds;
        for (int i = 0; i < 31; ++i) {
            pounds += "\u00A3";
        }
        return pounds;
    }());
}

class ScreenFileTest : public ::testing::Test {
protected:
    // Keeps only the refusal's kind; the file argument is filled as LoadScreenFile leaves it.
    RefusalKind Load(const std::string& name, ScreenFile& file) {
        return LoadScreenFile(directory_.PathOf(name).c_str(), file).Kind;
    }

    // The file saved with screen `index` corrected (its first and last
    // cells), and the bytes that then differ from the original.
    std::vector<std::size_t> SaveCorrected(const Bytes& original, std::size_t index,
                                           fixtures::Screen& corrected) {
        // Every save test writes and reads the same name "file" in the test's own temporary
        // directory.
        directory_.Write("file", original);
        ScreenFile file{};
        EXPECT_EQ(Load("file", file), RefusalKind::None);
        CopyScreen(file, index, corrected.data());
        // The first and last cells are corrected, so changes reach both ends of the screen's
        // bytes.
        CorrectCell(corrected.data(), 0, 0);
        CorrectCell(corrected.data(), 31, 23);
        EXPECT_TRUE(
            SaveScreenFile(directory_.PathOf("file").c_str(), file, index, corrected.data()));
        const Bytes saved = directory_.Read("file");
        EXPECT_EQ(saved, file.Bytes) << "what is kept is what is on disk";
        EXPECT_EQ(saved.size(), original.size());
        std::vector<std::size_t> changed;
        // The comparison stops at the shorter length, so a size mismatch, already reported above,
        // cannot index past either buffer.
        for (std::size_t i = 0; i < std::min(saved.size(), original.size()); ++i) {
            if (saved[i] != original[i]) {
                changed.push_back(i);
            }
        }
        return changed;
    }

    // A fresh temporary directory for each test, so files from one test never reach another.
    testsupport::TempDirectory directory_;
};

TEST_F(ScreenFileTest, AFileLoadsWholeWithItsScreens) {
    const Bytes tape = fixtures::TapFile(fixtures::GameTapeBlocks(Noise(12), "loading"));
    // A tape under a screen's extension is still found as a tape, because kinds are judged by
    // content.
    directory_.Write("game.scr", tape); // the name says nothing
    ScreenFile file{};
    ASSERT_EQ(Load("game.scr", file), RefusalKind::None);
    EXPECT_EQ(file.Kind, ScreenFileKind::Tap);
    EXPECT_EQ(file.Bytes, tape);
    EXPECT_EQ(file.Screens.size(), 1u);
}

// After a raw screen loads, three failed loads in a row must leave its Bytes and Kind as they
// were.
TEST_F(ScreenFileTest, FilesThatHoldNoScreenWhenReadChangeNothing) {
    const Bytes raw = fixtures::BytesOf(Noise(13));
    directory_.Write("picture.scr", raw);
    ScreenFile file{};
    ASSERT_EQ(Load("picture.scr", file), RefusalKind::None);
    directory_.Write("short.scr", fixtures::NoiseBytes(6911, 1));
    EXPECT_EQ(Load("short.scr", file), RefusalKind::NotAKind);
    EXPECT_EQ(Load("missing.scr", file), RefusalKind::Unreadable);
    // Too large to be held: refused without being read.
    std::ofstream(directory_.PathOf("huge.tap"), std::ios::binary).put(0);
    std::filesystem::resize_file(directory_.PathOf("huge.tap"), LargestScreenFile + 1);
    EXPECT_EQ(Load("huge.tap", file), RefusalKind::TooLarge);
    EXPECT_EQ(file.Bytes, raw);
    EXPECT_EQ(file.Kind, ScreenFileKind::Raw);
}

TEST_F(ScreenFileTest, AFileThatGrewAfterItsSizeWasCheckedIsRefused) {
    directory_.Write("growing.scr", fixtures::BytesOf(Noise(14)));
    const std::string name = directory_.PathOf("growing.scr");
    ASSERT_EQ(rook::FileSize(name.c_str()), 6912);
    // Appending one byte makes the file 6,913 bytes, no kind at all, so Screens stays empty.
    std::ofstream(name, std::ios::binary | std::ios::app) << 'x';
    ScreenFile file{};
    EXPECT_EQ(LoadScreenFile(name.c_str(), file).Kind, RefusalKind::NotAKind);
    EXPECT_TRUE(file.Screens.empty());
}

TEST_F(ScreenFileTest, ALongNameWhoseFirst260CharactersNameAnotherFileNeverLoads) {
    const std::string prefix = directory_.PathOf("p");
    // Pads the name to exactly 260 characters and fills that file with a raw screen's worth of
    // bytes.
    const std::string stem = prefix + std::string(260 - prefix.size(), 'n');
    std::ofstream(stem, std::ios::binary) << std::string(6912, 'x');
    const std::string longName = stem + "-and-more.scr";
    // The size query on the longer name reports the shorter file's 6,912 bytes, yet loading must
    // still find it unreadable.
    ASSERT_EQ(rook::FileSize(longName.c_str()), 6912) << "the size check alone is fooled";
    ScreenFile file{};
    EXPECT_EQ(LoadScreenFile(longName.c_str(), file).Kind, RefusalKind::Unreadable);
}

// Only the screen's bytes and its block's checksum change; the checksum is
// right afterwards, and the file reads back with the corrected screen.
TEST_F(ScreenFileTest, ASaveChangesOnlyTheScreenAndItsChecksum) {
    const fixtures::Screen a = Noise(15), b = Noise(16), c = Noise(17);
    struct Case {
        const char* What;
        Bytes File;
        std::size_t Index;
        bool Checksummed;
    };
    const Case cases[] = {
        {"raw", fixtures::BytesOf(a), 0, false},
        {"+3DOS", fixtures::Plus3DosFile(a), 0, false},
        {"the second screen of a tape",
         fixtures::TapFile(Blocks({fixtures::GameTapeBlocks(a, "one"), {ScreenBlock(b)}})), 1,
         true},
        {"a screen whose checksum was wrong",
         fixtures::TapFile({ScreenHeader("bad"), ScreenBlock(a, true)}), 0, true},
        {"a turbo block of a TZX",
         fixtures::TzxFile(
             Blocks({fixtures::TzxOtherBlocks(),
                     {fixtures::TzxTurbo(ScreenBlock(a)), fixtures::TzxPureData(ScreenBlock(b))}})),
         0, true},
        {"a TZX's attached screen",
         fixtures::TzxFile(
             {fixtures::TzxStandard(ScreenBlock(a)), fixtures::TzxAttachedScreen(c, "title", 1)}),
         1, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        fixtures::Screen corrected{};
        const std::vector<std::size_t> changed = SaveCorrected(test.File, test.Index, corrected);
        ScreenFile saved = Found(directory_.Read("file"));
        ASSERT_GT(saved.Screens.size(), test.Index);
        const ScreenEntry& entry = saved.Screens[test.Index];
        // The byte after the screen is its checksum, and it may change only when the block has
        // one.
        const std::size_t checksum = entry.Offset + ScreenFileSize;
        for (std::size_t at : changed) {
            EXPECT_TRUE((at >= entry.Offset && at < checksum) ||
                        (test.Checksummed && at == checksum))
                << "byte " << at << " changed";
        }
        EXPECT_FALSE(entry.ChecksumWrong);
        fixtures::Screen reread{};
        CopyScreen(saved, test.Index, reread.data());
        EXPECT_EQ(reread, corrected);
        // A save never adds or loses screens.
        EXPECT_EQ(saved.Screens.size(), Found(test.File).Screens.size());
    }
}

// A custom loader may check its block its own way: a checksum that the
// ROM's rule confirmed is made right again, one that did not match stays
// as it was.
TEST_F(ScreenFileTest, ACustomBlockKeepsItsChecksumAsItWasFound) {
    const fixtures::Screen a = Noise(18);
    struct Case {
        const char* What;
        bool WrongBefore;
    };
    for (const Case test : {Case{"right", false}, Case{"wrong", true}}) {
        SCOPED_TRACE(test.What);
        const Bytes tape =
            fixtures::TapFile({fixtures::DataBlock(0x5A, fixtures::BytesOf(a), test.WrongBefore)});
        // The offset is two length bytes, the flag and the screen: 6,915.
        const std::size_t checksumAt = 2 + 1 + ScreenFileSize;
        fixtures::Screen corrected{};
        const std::vector<std::size_t> changed = SaveCorrected(tape, 0, corrected);
        const Bytes saved = directory_.Read("file");
        // The block from its flag up to the checksum, which is what BlockChecksum sums.
        const Bytes block(saved.begin() + 2, saved.begin() + checksumAt);
        const std::uint8_t rule = BlockChecksum(block);
        if (test.WrongBefore) {
            EXPECT_EQ(saved[checksumAt], tape[checksumAt]) << "kept as it was";
            EXPECT_NE(saved[checksumAt], rule);
        } else {
            EXPECT_EQ(saved[checksumAt], rule) << "made right again";
        }
        EXPECT_TRUE(std::all_of(changed.begin(), changed.end(),
                                [&](std::size_t at) { return at >= 3 && at <= checksumAt; }));
        EXPECT_EQ(Found(saved).Screens.at(0).ChecksumWrong, test.WrongBefore);
    }
}

TEST_F(ScreenFileTest, ASaveThatFailsLeavesTheFileAndWhatIsHeldAsTheyWere) {
    const Bytes tape = fixtures::TapFile({ScreenHeader("bad"), ScreenBlock(Noise(18), true)});
    ScreenFile file = Found(tape);
    const fixtures::Screen other = Noise(19);
    // The directory "gone" does not exist, so the write fails. The held bytes and the
    // wrong-checksum flag are unchanged, and no directory is created.
    EXPECT_FALSE(SaveScreenFile(directory_.PathOf("gone/game.tap").c_str(), file, 0, other.data()));
    EXPECT_EQ(file.Bytes, tape);
    EXPECT_TRUE(file.Screens[0].ChecksumWrong);
    EXPECT_FALSE(std::filesystem::exists(directory_.Root() / "gone"));
}

TEST_F(ScreenFileTest, SaveAsWritesAPlainScreenThatTheFileThenIs) {
    ScreenFile file = Found(fixtures::TapFile(fixtures::GameTapeBlocks(Noise(20), "loading")));
    const fixtures::Screen picture = Noise(21);
    ASSERT_TRUE(SaveScreenFileAs(directory_.PathOf("out.scr").c_str(), file, picture.data()));
    EXPECT_EQ(directory_.Read("out.scr"), fixtures::BytesOf(picture));
    // After a save-as, the held file is the raw screen just written, with one screen.
    EXPECT_EQ(file.Kind, ScreenFileKind::Raw);
    EXPECT_EQ(file.Bytes, fixtures::BytesOf(picture));
    ASSERT_EQ(file.Screens.size(), 1u);
    const ScreenFile before = file;
    // A failed save-as leaves the held file as it was after the earlier save.
    EXPECT_FALSE(
        SaveScreenFileAs(directory_.PathOf("gone/out.scr").c_str(), file, Noise(22).data()));
    EXPECT_EQ(file.Bytes, before.Bytes);
}

// A raw screen that begins like a GIF image is a screen while its last
// byte is not the GIF trailer; a correction that would make it one, and so
// a valid GIF image that Inkswap would refuse, is never put back or saved.
TEST_F(ScreenFileTest, ACorrectionThatWouldTurnAScreenIntoAnotherKindIsNotSaved) {
    fixtures::Screen looksLikeGif = Noise(22);
    const char gif[] = "GIF89a";
    std::copy(gif, gif + 6, looksLikeGif.begin());
    looksLikeGif.back() = 0x1F; // ink 7, paper 3: swapped, 0x3B
    directory_.Write("odd.scr", fixtures::BytesOf(looksLikeGif));
    ScreenFile file{};
    ASSERT_EQ(Load("odd.scr", file), RefusalKind::None);
    ASSERT_EQ(file.Kind, ScreenFileKind::Raw);
    fixtures::Screen corrected = looksLikeGif;
    // Correcting the last cell swaps its ink and paper, making the final byte 0x3B, the value that
    // would end a GIF.
    CorrectCell(corrected.data(), 31, 23);
    ASSERT_EQ(corrected.back(), 0x3B);
    const ScreenFile before = file;
    // PutScreen refuses the correction and leaves the held bytes, so neither save below writes it.
    EXPECT_FALSE(PutScreen(file, 0, corrected.data()));
    EXPECT_EQ(file.Bytes, before.Bytes);
    const std::string path = directory_.PathOf("odd.scr");
    EXPECT_FALSE(SaveScreenFile(path.c_str(), file, 0, corrected.data()));
    EXPECT_FALSE(SaveScreenFileAs(directory_.PathOf("new.scr").c_str(), file, corrected.data()));
    EXPECT_EQ(directory_.Read("odd.scr"), fixtures::BytesOf(looksLikeGif));
    EXPECT_FALSE(std::filesystem::exists(directory_.PathOf("new.scr")));
    // Another cell is corrected and saved as usual.
    fixtures::Screen other = looksLikeGif;
    // A cell away from the last byte leaves the file's end alone, so this correction saves
    // normally.
    CorrectCell(other.data(), 5, 5);
    EXPECT_TRUE(SaveScreenFile(path.c_str(), file, 0, other.data()));
    EXPECT_EQ(directory_.Read("odd.scr"), fixtures::BytesOf(other));
}

} // namespace

namespace {

// A snapshot's border as its header or its ULA chunk keeps it, a tape's as
// its attached screen gives it, and none from a file that keeps none; in
// an archive, its member's.
TEST(ScreenFileKinds, TheBorderColourIsTheFilesOwn) {
    const fixtures::Screen a = Noise(31);
    Bytes sna = fixtures::Sna48(fixtures::Memory48(1, a));
    // The SNA header byte that keeps the border.
    sna[26] = 2;
    Bytes z80 = fixtures::Z80Version1(fixtures::Memory48(2, a), true);
    // Bits 1 to 3 of header byte 12 hold the border: clearing the 0x0E mask and or-ing in 5 << 1
    // sets it to 5.
    z80[12] = static_cast<std::uint8_t>((z80[12] & ~0x0E) | 5 << 1);
    Bytes paged = fixtures::Z80Paged(3, fixtures::Memory48(3, a), true);
    paged[12] = static_cast<std::uint8_t>((paged[12] & ~0x0E) | 6 << 1);
    Bytes szx = fixtures::Szx(fixtures::Memory48(4, a), true);
    // std::end - 1 leaves out the literal's terminator, so the search matches the four ID bytes of
    // the ULA chunk.
    const auto spcr = std::search(szx.begin(), szx.end(), std::begin("SPCR"), std::end("SPCR") - 1);
    ASSERT_NE(spcr, szx.end());
    // Byte 8 from the chunk's ID is set to border 4, as the SZX case expects.
    spcr[8] = 4;
    // The SNA with border 2, put in an archive, whose border must come through from its member.
    fixtures::ZipEntry member;
    member.Name = "game.sna";
    member.Data = sna;
    struct Case {
        const char* What;
        Bytes File;
        int Border;
    };
    const Case cases[] = {
        {"SNA", sna, 2},
        {"Z80 version 1", z80, 5},
        {"Z80 version 3", paged, 6},
        {"SZX", szx, 4},
        {"TZX with an attached screen",
         fixtures::TzxFile({fixtures::TzxAttachedScreen(a, "loading", 3)}), 3},
        {"TAP", fixtures::TapFile(fixtures::GameTapeBlocks(a, "loading")), -1},
        {"raw screen", fixtures::BytesOf(a), -1},
        {"SNA in a ZIP archive", fixtures::ZipArchive({member}).Bytes, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        ScreenFile file{};
        file.Bytes = test.File;
        ASSERT_EQ(FindScreens(file).Kind, RefusalKind::None);
        for (std::size_t i = 0; i < file.Screens.size(); ++i) {
            // Every screen of a file reports the same border, and -1 stands for a file that keeps
            // none.
            EXPECT_EQ(BorderColourOf(file, i), test.Border);
        }
    }
}

} // namespace
