// The files screens live in: which screens each kind of file holds, found
// by content whatever the name; files that hold none, however they are
// broken; loading a file as it is read; and saving a screen back in place,
// where only the screen's bytes and its block's checksum may change.

#include "screen/screen_file.h"

#include "runtime/file.h"
#include "screen/screen_image.h"
#include "screen/tape_block.h"
#include "support/temp_directory.h"
#include "tape_fixtures.h"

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
    // The screen's 6,912 bytes; PlaceOf finds where the screen sits in the file by searching for
    // them, so it takes the first match.
    fixtures::Screen Screen;
    std::string Name;
    bool ChecksumWrong = false;
    // Whether the screen lies in a tape block with a flag before it and a checksum after it. The
    // cases set it false, with ChecksumWrong false, for raw, +3DOS and TZX attached screens, and
    // leave the default true for tape blocks.
    bool Checksummed = true;
};

// std::search returns the start of the first match, or end when the screen is absent, so the
// result is then the file's size.
std::size_t PlaceOf(const Bytes& file, const fixtures::Screen& screen) {
    return static_cast<std::size_t>(
        std::search(file.begin(), file.end(), screen.begin(), screen.end()) - file.begin());
}

// The refusal FindScreens returns is dropped, so a caller sees only the Kind and Screens it leaves
// in the file; a refused file keeps its Screens empty.
ScreenFile Found(const Bytes& bytes) {
    ScreenFile file{};
    file.Bytes = bytes;
    FindScreens(file);
    return file;
}

// Checks the kind, the count, and, screen by screen, the offset, the name, both checksum flags and
// the bytes CopyScreen hands back.
void ExpectScreens(const Bytes& bytes, ScreenFileKind kind, const std::vector<Expected>& expected) {
    const ScreenFile file = Found(bytes);
    EXPECT_EQ(file.Kind, kind);
    // ASSERT rather than EXPECT: with a wrong count the loop below would index past the end of
    // Screens.
    ASSERT_EQ(file.Screens.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "screen " << i);
        const ScreenEntry& entry = file.Screens[i];
        const std::size_t place = PlaceOf(bytes, expected[i].Screen);
        EXPECT_EQ(entry.Offset, place);
        EXPECT_EQ(entry.Name.data(), expected[i].Name);
        EXPECT_EQ(entry.ChecksumWrong, expected[i].ChecksumWrong);
        // Stops here on a mismatch, because ChecksumStart is only compared for checksummed
        // entries.
        ASSERT_EQ(entry.Checksummed, expected[i].Checksummed);
        if (entry.Checksummed) {
            // The checksum is taken from the flag byte on, and the screen follows the flag
            // directly, so the two places differ by exactly one.
            EXPECT_EQ(entry.ChecksumStart + 1, place) << "the block starts with its flag";
        }
        // Sized to one screen; CopyScreen fills all of it from entry i.
        std::array<std::uint8_t, ScreenFileSize> copied{};
        CopyScreen(file, i, copied.data());
        EXPECT_TRUE(std::equal(copied.begin(), copied.end(), expected[i].Screen.begin()));
    }
}

TEST(ScreenFileKinds, EveryKindIsFoundByWhatItHolds) {
    const fixtures::Screen a = Noise(1), b = Noise(2), c = Noise(3), d = Noise(4);
    const Bytes other = fixtures::DataBlock(0xFF, fixtures::NoiseBytes(100, 5));
    fixtures::Screen tapeLike = Noise(6);
    // Ten characters, with no terminating null, that start the way a TZX file does. Copied over
    // the start of a 6,912-byte screen, they show that size decides before content.
    const char signature[] = "ZXTape!\x1A\x01\x14";
    // Copies exactly the ten characters of the literal, leaving out its terminating null.
    std::copy(signature, signature + 10, tapeLike.begin());
    struct Case {
        const char* What;
        Bytes File;
        ScreenFileKind Kind;
        std::vector<Expected> Screens;
    };
    // Brace initialisers with two members take the defaults: checksum right and checksummed, as
    // tape blocks are. Headers of another type or length name nothing, and a header names only the
    // block right after it. Blocks with a flag other than 0xFF, or longer than a screen block, are
    // not screens. A TZX search stops at an unknown block id and keeps what it found before it.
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
        {"blocks of custom loaders are no screens",
         fixtures::TapFile({fixtures::DataBlock(0xAA, fixtures::BytesOf(a)),
                            fixtures::DataBlock(0xFF, fixtures::NoiseBytes(6913, 7)),
                            ScreenBlock(b)}),
         ScreenFileKind::Tap,
         {{b, ""}}},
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
        {"TZX: an unknown block ends the search, what came before counts",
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
    // SCOPED_TRACE prefixes every failure inside ExpectScreens with the case's text, so a failing
    // case can be told apart.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        ExpectScreens(test.File, test.Kind, test.Screens);
    }
}

// Each case must come back with a refusal other than None and with no screens, whatever the kind
// of damage.
TEST(ScreenFileKinds, FilesThatHoldNoScreenAreRefused) {
    const fixtures::Screen a = Noise(8);
    const Bytes tape = fixtures::TapFile(fixtures::GameTapeBlocks(a, "loading"));
    const Bytes plus3 = fixtures::Plus3DosFile(a);
    // +3DOS files with one header byte changed: the checksum, the file
    // length, the type, the data length, the issue, the signature.
    auto changed = [&plus3](std::size_t at, std::uint8_t value, bool mendChecksum) {
        // A fresh copy for each call, so the cases never share one mutation.
        Bytes file = plus3;
        // Byte 127 is moved by the same amount as the byte being changed, before that byte is
        // overwritten, so the old value is still the one read. Unsigned byte arithmetic wraps
        // modulo 256, which keeps a header sum that is taken modulo 256 still matching. With
        // mendChecksum false it is left as it was, so the changed byte alone breaks the header.
        file[127] = static_cast<std::uint8_t>(file[127] + (mendChecksum ? value - file[at] : 0));
        file[at] = value;
        return file;
    };
    struct Case {
        const char* What;
        Bytes File;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one byte short of a screen", fixtures::NoiseBytes(ScreenFileSize - 1, 9)},
        {"one byte over", fixtures::NoiseBytes(ScreenFileSize + 1, 9)},
        {"a tape with no screen", fixtures::TapFile({fixtures::HeaderBlock(0, "x", 3),
                                                     fixtures::DataBlock(0xFF, {1, 2, 3})})},
        {"a tape whose last block runs past its end", Bytes(tape.begin(), tape.end() - 1)},
        {"a tape with a stray byte at its end", Joined({tape, {0x13}})},
        {"a block length past the end", Joined({fixtures::TapFile({ScreenBlock(a)}), {0xFF, 0xFF}})},
        {"+3DOS with a wrong checksum", changed(127, static_cast<std::uint8_t>(plus3[127] + 1), false)},
        {"+3DOS whose length is not the file's", changed(11, 0x7F, true)},
        {"+3DOS of a program", changed(15, 0, true)},
        {"+3DOS of 6,911 bytes", changed(16, 0xFF, true)},
        {"+3DOS of another issue", changed(9, 2, true)},
        {"+3DOS with a broken signature", changed(3, 'x', true)},
        {"+3DOS with a byte more", Joined({plus3, {0}})},
        {"TZX of a later version", fixtures::TzxFile({fixtures::TzxStandard(ScreenBlock(a))}, 1, 21)},
        {"TZX 2.0", fixtures::TzxFile({fixtures::TzxStandard(ScreenBlock(a))}, 2, 0)},
        {"TZX whose screen block is cut short",
         [&a] {
             // The TZX file of one standard block holding a screen block.
             Bytes file = fixtures::TzxFile({fixtures::TzxStandard(ScreenBlock(a))});
             // Dropping the last byte cuts the block's data short of the length it states.
             file.pop_back();
             return file;
         }()},
        {"TZX whose only screen comes after an unknown block",
         fixtures::TzxFile({{0x4B, 0, 0, 0, 0}, fixtures::TzxStandard(ScreenBlock(a))})},
        {"an attached screen one byte short",
         [&a] {
             // The attached screen is built with a description "x"; the index 10 + 1 + 16 is taken
             // from within this block.
             Bytes file = fixtures::TzxFile({fixtures::TzxAttachedScreen(a, "x", 0)});
             // The length byte and the file shrink together, so the block stays consistent with
             // the file; only the screen's shortness should get it refused.
             file[10 + 1 + 16] -= 1; // its length: the screen ends one byte early
             // Removes the byte the shortened length no longer covers, so no stray byte is left
             // behind.
             file.pop_back();
             return file;
         }()},
    };
    // The same check for every case: a refusal of some kind and nothing found.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        ScreenFile file{};
        file.Bytes = test.File;
        EXPECT_NE(FindScreens(file).Kind, RefusalKind::None);
        EXPECT_TRUE(file.Screens.empty());
    }
}

// A tape cut at any byte: a TAP file is one only when the cut falls between
// blocks, and then holds the screens of the blocks before the cut; a TZX
// file keeps the screens of the blocks wholly before the cut.
TEST(ScreenFileKinds, TapesCutAtEveryByte) {
    // Two different noise seeds, so each screen's bytes are found by search at their own offsets.
    const fixtures::Screen a = Noise(10), b = Noise(11);
    const std::vector<Bytes> blocks = {ScreenHeader("one"), ScreenBlock(a), ScreenBlock(b)};
    // Each TAP block takes two length bytes before its content, as the boundary sums below assume.
    const Bytes tap = fixtures::TapFile(blocks);
    // Offsets where a block ends, starting at 0; boundaries[2] is the end of the first screen
    // block.
    std::vector<std::size_t> boundaries = {0};
    for (const Bytes& block : blocks) {
        // For example, the header block adds 2 plus its size to the previous boundary.
        boundaries.push_back(boundaries.back() + 2 + block.size());
    }
    for (std::size_t cut = 0; cut < tap.size(); ++cut) {
        // A cut of exactly 6,912 bytes would be taken as a raw screen and hold one screen, so it
        // is skipped.
        if (cut == ScreenFileSize) {
            continue; // any 6,912 bytes are a raw screen
        }
        const Bytes bytes(tap.begin(), tap.begin() + static_cast<std::ptrdiff_t>(cut));
        const bool boundary =
            std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
        // A cut inside a block holds nothing. At a boundary, it holds as many screen blocks as lie
        // wholly before it; cut 0 is an empty file, and a cut after only the header holds no
        // screen.
        const std::size_t expected = !boundary              ? 0
                                     : cut >= boundaries[3] ? 2
                                     : cut >= boundaries[2] ? 1
                                                            : 0;
        ASSERT_EQ(Found(bytes).Screens.size(), expected) << "TAP cut at " << cut;
    }
    const Bytes tzx = fixtures::TzxFile(
        {fixtures::TzxStandard(ScreenBlock(a)), fixtures::TzxAttachedScreen(b, "b", 1)});
    // The first block ends here: a 10-byte TZX header, 5 bytes of block id, pause and data length,
    // then the screen with its flag and checksum byte, 6,929 bytes in all.
    const std::size_t firstEnd = 10 + 5 + ScreenFileSize + 2;
    // The attached screen after that first block is never complete within a cut short of the full
    // file, so the count is at most one.
    for (std::size_t cut = 0; cut < tzx.size(); ++cut) {
        if (cut == ScreenFileSize) {
            continue;
        }
        const Bytes bytes(tzx.begin(), tzx.begin() + static_cast<std::ptrdiff_t>(cut));
        ASSERT_EQ(Found(bytes).Screens.size(), cut >= firstEnd ? 1u : 0u) << "TZX cut at " << cut;
    }
}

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
        // The name is filled in place; the cases read it back as a null-terminated string.
        SpectrumTextToName(c.Text, name);
        EXPECT_EQ(std::string(name.data()), c.Expected);
    }
    // A description longer than a name holds is cut at a whole character.
    ScreenName name{};
    // Forty pound signs need two UTF-8 bytes each. The expected 31 pounds, 62 bytes, show the text
    // is cut between characters, never halfway through one.
    SpectrumTextToName(Bytes(40, 0x60), name);
    EXPECT_EQ(std::string(name.data()), [] {
        std::string pounds;
        for (int i = 0; i < 31; ++i) {
            pounds += "\u00A3";
        }
        return pounds;
    }());
}

// Each test gets its own TempDirectory, so files written by one test never reach another.
class ScreenFileTest : public ::testing::Test {
protected:
    // Only the refusal kind is kept; the loaded contents are read back through file.
    RefusalKind Load(const std::string& name, ScreenFile& file) {
        return LoadScreenFile(directory_.PathOf(name).c_str(), file).Kind;
    }

    // The file saved with screen `index` corrected (its first and last
    // cells), and the bytes that then differ from the original.
    std::vector<std::size_t> SaveCorrected(const Bytes& original, std::size_t index,
                                           fixtures::Screen& corrected) {
        // The original is written under the one name "file", which each case of a test overwrites.
        directory_.Write("file", original);
        ScreenFile file{};
        EXPECT_EQ(Load("file", file), RefusalKind::None);
        // The screen as loaded, then altered in its first cell, (0, 0), and its last, (31, 23), so
        // that the save has bytes to change.
        CopyScreen(file, index, corrected.data());
        CorrectCell(corrected.data(), 0, 0);
        CorrectCell(corrected.data(), 31, 23);
        EXPECT_TRUE(
            SaveScreenFile(directory_.PathOf("file").c_str(), file, index, corrected.data()));
        const Bytes saved = directory_.Read("file");
        // The held bytes must match the disk after a save, or later saves would start from stale
        // bytes.
        EXPECT_EQ(saved, file.Bytes) << "what is kept is what is on disk";
        EXPECT_EQ(saved.size(), original.size());
        std::vector<std::size_t> changed;
        // Compares over the shorter length, so the loop stays in range even when the size check
        // above has failed.
        for (std::size_t i = 0; i < std::min(saved.size(), original.size()); ++i) {
            if (saved[i] != original[i]) {
                changed.push_back(i);
            }
        }
        return changed;
    }

    // Root of every file a test writes; directory_.PathOf builds names within it.
    testsupport::TempDirectory directory_;
};

TEST_F(ScreenFileTest, AFileLoadsWholeWithItsScreens) {
    const Bytes tape = fixtures::TapFile(fixtures::GameTapeBlocks(Noise(12), "loading"));
    // A TAP tape under a .scr name is still found as a tape, going by content alone.
    directory_.Write("game.scr", tape); // the name says nothing
    ScreenFile file{};
    ASSERT_EQ(Load("game.scr", file), RefusalKind::None);
    EXPECT_EQ(file.Kind, ScreenFileKind::Tap);
    EXPECT_EQ(file.Bytes, tape);
    EXPECT_EQ(file.Screens.size(), 1u);
}

// A file loaded once, then three failed loads into the same ScreenFile; the checks at the end show
// none of them touched it.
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
    // Refused by its size alone, before any of it is read.
    EXPECT_EQ(Load("huge.tap", file), RefusalKind::TooLarge);
    EXPECT_EQ(file.Bytes, raw);
    EXPECT_EQ(file.Kind, ScreenFileKind::Raw);
}

// The size is seen as 6,912, then a byte is appended; the load must then refuse the 6,913 bytes it
// actually finds, not trust the size seen earlier.
TEST_F(ScreenFileTest, AFileThatGrewAfterItsSizeWasCheckedIsRefused) {
    directory_.Write("growing.scr", fixtures::BytesOf(Noise(14)));
    const std::string name = directory_.PathOf("growing.scr");
    ASSERT_EQ(rook::FileSize(name.c_str()), 6912);
    std::ofstream(name, std::ios::binary | std::ios::app) << 'x';
    ScreenFile file{};
    EXPECT_EQ(LoadScreenFile(name.c_str(), file).Kind, RefusalKind::NotAKind);
    EXPECT_TRUE(file.Screens.empty());
}

// The stem is exactly 260 characters and names a real 6,912-byte file, while the long name names
// no file.
TEST_F(ScreenFileTest, ALongNameWhoseFirst260CharactersNameAnotherFileNeverLoads) {
    const std::string prefix = directory_.PathOf("p");
    const std::string stem = prefix + std::string(260 - prefix.size(), 'n');
    std::ofstream(stem, std::ios::binary) << std::string(6912, 'x');
    const std::string longName = stem + "-and-more.scr";
    // FileSize gives the stem's size for the long name, so LoadScreenFile must go beyond that size
    // check and refuse the name as unreadable.
    ASSERT_EQ(rook::FileSize(longName.c_str()), 6912) << "the size check alone is fooled";
    ScreenFile file{};
    EXPECT_EQ(LoadScreenFile(longName.c_str(), file).Kind, RefusalKind::Unreadable);
}

// Only the screen's bytes and its block's checksum change; the checksum is
// right afterwards, and the file reads back with the corrected screen.
TEST_F(ScreenFileTest, ASaveChangesOnlyTheScreenAndItsChecksum) {
    // Three seeds, so the screens of a file never share bytes.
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
        // The checksum byte follows the screen directly, so it sits one past the screen's last
        // byte.
        const std::size_t checksum = entry.Offset + ScreenFileSize;
        for (std::size_t at : changed) {
            // Any change outside the screen is an error, as is a change to the checksum byte when
            // the screen has no checksum.
            EXPECT_TRUE((at >= entry.Offset && at < checksum) ||
                        (test.Checksummed && at == checksum))
                << "byte " << at << " changed";
        }
        EXPECT_FALSE(entry.ChecksumWrong);
        fixtures::Screen reread{};
        CopyScreen(saved, test.Index, reread.data());
        EXPECT_EQ(reread, corrected);
        // A save must not change how many screens the file is found to hold.
        EXPECT_EQ(saved.Screens.size(), Found(test.File).Screens.size());
    }
}

TEST_F(ScreenFileTest, ASaveThatFailsLeavesTheFileAndWhatIsHeldAsTheyWere) {
    const Bytes tape = fixtures::TapFile({ScreenHeader("bad"), ScreenBlock(Noise(18), true)});
    ScreenFile file = Found(tape);
    const fixtures::Screen other = Noise(19);
    // The folder "gone" does not exist, so the write fails.
    EXPECT_FALSE(SaveScreenFile(directory_.PathOf("gone/game.tap").c_str(), file, 0, other.data()));
    EXPECT_EQ(file.Bytes, tape);
    // The checksum stays marked wrong: nothing held is updated when the write fails.
    EXPECT_TRUE(file.Screens[0].ChecksumWrong);
    // A failed save does not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(directory_.Root() / "gone"));
}

TEST_F(ScreenFileTest, SaveAsWritesAPlainScreenThatTheFileThenIs) {
    ScreenFile file = Found(fixtures::TapFile(fixtures::GameTapeBlocks(Noise(20), "loading")));
    const fixtures::Screen picture = Noise(21);
    // Saving as another file writes just the screen's 6,912 bytes, whatever kind of file was
    // loaded before.
    ASSERT_TRUE(SaveScreenFileAs(directory_.PathOf("out.scr").c_str(), file, picture.data()));
    EXPECT_EQ(directory_.Read("out.scr"), fixtures::BytesOf(picture));
    // The held file becomes the raw screen just written, so later saves go to that file's layout.
    EXPECT_EQ(file.Kind, ScreenFileKind::Raw);
    EXPECT_EQ(file.Bytes, fixtures::BytesOf(picture));
    ASSERT_EQ(file.Screens.size(), 1u);
    const ScreenFile before = file;
    EXPECT_FALSE(
        SaveScreenFileAs(directory_.PathOf("gone/out.scr").c_str(), file, Noise(22).data()));
    // A Save As that fails leaves the held bytes as they were before the call.
    EXPECT_EQ(file.Bytes, before.Bytes);
}

} // namespace
