// Screens on +3 disk images: which screens each disk holds (names, the
// spans of their bytes) in both layouts and every format, the files that
// are not screens passed over, every kind of damage with its sentence and
// the screens it leaves, images cut at every structure's boundary, other
// files not taken, and a screen put back with only its bytes changed.

#include "container/plus3_disk.h"

#include "container/plus3dos_file.h"
#include "plus3_disk_fixtures.h"
#include "screen/screen_image.h"
#include "tape_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace inkswap;
using fixtures::Bytes;
using fixtures::DiskFileSpec;
using fixtures::DiskFixture;
using fixtures::DiskOptions;
using fixtures::DiskSystem;
using fixtures::DskLayout;

// The +3DOS header's file type bytes that the fixtures use: a BASIC program and CODE.
constexpr std::uint8_t ProgramType = 0;
constexpr std::uint8_t CodeType = 3;

// A CODE file with a +3DOS header whose data is a noise screen made from `seed`, so each seed
// gives different screen bytes.
Bytes ScreenFile(std::uint32_t seed) {
    return fixtures::Plus3DosHeaded(CodeType, fixtures::BytesOf(fixtures::Noise(seed)));
}

// A disk as people have them: a BASIC loader, a screen, a game of two
// extents, a deleted screen, a screen in user area 1, CODE that is no
// screen, a screen without its +3DOS header, a screen named without an
// extension.
std::vector<DiskFileSpec> GameFiles() {
    // The order matters: GameScreens and the damage cases below refer to these files by their
    // index, and the `true` marks OLD.SCR as deleted.
    return {
        {0, "DISK", "", fixtures::Plus3DosHeaded(ProgramType, fixtures::NoiseBytes(300, 1))},
        {0, "SCREEN", "SCR", ScreenFile(2)},
        {0, "GAME", "BIN", fixtures::Plus3DosHeaded(CodeType, fixtures::NoiseBytes(20000, 3))},
        {0, "OLD", "SCR", ScreenFile(4), true},
        {1, "TITLE", "SCR", ScreenFile(5)},
        {0, "CODE", "BIN", fixtures::Plus3DosHeaded(CodeType, fixtures::NoiseBytes(1000, 6))},
        {0, "RAW", "SCR", fixtures::BytesOf(fixtures::Noise(7))},
        {3, "LOADING", "", ScreenFile(8)},
    };
}

// The screens the fixture holds, as the reader should give them: the
// files' names and the spans of their bytes after the header.
struct Expected {
    std::string Name;
    // Index of the file in GameFiles.
    std::size_t File;
};
// Only these three are screens: DISK and the two BIN files are not, OLD.SCR is deleted, and
// RAW.SCR has no header; names outside user area 0 carry their area, and a file without an
// extension has no dot.
const std::vector<Expected> GameScreens = {{"SCREEN.SCR", 1}, {"1:TITLE.SCR", 4}, {"3:LOADING", 7}};

// `where` gives the image offset of each byte of the file; the header bytes are skipped and
// neighbouring offsets are merged, so offsets 10, 11, 12, 40 give the spans {10, 3} and {40, 1}.
std::vector<ImageSpan> SpansOf(const std::vector<std::uint32_t>& where) {
    std::vector<ImageSpan> spans;
    for (std::size_t i = Plus3DosHeaderSize; i < Plus3DosHeaderSize + ScreenFileSize; ++i) {
        if (!spans.empty() && spans.back().Offset + spans.back().Length == where[i]) {
            ++spans.back().Length;
        } else {
            spans.push_back({where[i], 1});
        }
    }
    return spans;
}

std::vector<std::string> NamesIn(const DiskScan& scan) {
    std::vector<std::string> names;
    for (const DiskScreen& screen : scan.Screens) {
        names.emplace_back(screen.Name.data());
    }
    return names;
}

std::vector<std::string> NamesOf(const std::vector<Expected>& expected) {
    std::vector<std::string> names;
    for (const Expected& e : expected) {
        names.push_back(e.Name);
    }
    return names;
}

DiskScan Scan(const Bytes& image) {
    DiskScan scan;
    FindPlus3DiskScreens(image, scan);
    return scan;
}

// Each case lays out the same files with its own layout, system and interleave, and the reader
// must find the same names, spans and screen bytes every time, with no damage and no refusal.
TEST(Plus3Disk, EveryLayoutAndFormatGivesItsScreensAndWhereTheyLie) {
    const struct {
        std::string What;
        DiskOptions Options;
    } cases[] = {
        {"+3, extended, interleaved", {DskLayout::Extended, DiskSystem::Plus3, true}},
        {"+3, standard, interleaved", {DskLayout::Standard, DiskSystem::Plus3, true}},
        {"+3, extended, in order", {DskLayout::Extended, DiskSystem::Plus3, false}},
        {"+3 declared, standard", {DskLayout::Standard, DiskSystem::Plus3Declared, true}},
        {"PCW two sides, extended", {DskLayout::Extended, DiskSystem::PcwDouble, true}},
        {"PCW two sides, standard", {DskLayout::Standard, DiskSystem::PcwDouble, false}},
        {"CPC system", {DskLayout::Extended, DiskSystem::CpcSystem, true}},
        {"CPC data", {DskLayout::Standard, DiskSystem::CpcData, true}},
    };
    const std::vector<DiskFileSpec> files = GameFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const DiskFixture disk = fixtures::Plus3DiskImage(files, c.Options);
        ASSERT_TRUE(HasPlus3DiskSignature(disk.Image));
        const DiskScan scan = Scan(disk.Image);
        EXPECT_EQ(scan.Damage, "");
        EXPECT_EQ(scan.Unread.Kind, RefusalKind::None);
        ASSERT_EQ(NamesIn(scan), NamesOf(GameScreens));
        for (std::size_t i = 0; i < GameScreens.size(); ++i) {
            const std::size_t file = GameScreens[i].File;
            EXPECT_EQ(scan.Screens[i].Spans, SpansOf(disk.Where[file])) << GameScreens[i].Name;
            Bytes screen(ScreenFileSize);
            CopyDiskScreen(disk.Image, scan.Screens[i].Spans, screen.data());
            EXPECT_EQ(screen,
                      Bytes(files[file].Data.begin() + Plus3DosHeaderSize, files[file].Data.end()));
        }
    }
}

// At is an offset into the 32-byte CP/M directory entry: offset 0 is the user byte, left alone as
// the baseline, and the high bits of offsets 9 and 10 are the read-only and system attributes.
TEST(Plus3Disk, NamesLoseTheirAttributeBitsAndSpaces) {
    const DiskFixture plain = fixtures::Plus3DiskImage({{0, "A B", "S", ScreenFile(1)}});
    const struct {
        std::string What;
        std::size_t At; // in the entry
        std::string Name;
    } cases[] = {
        {"as written", 0, "A B.S"},
        {"read-only", 9, "A B.S"},
        {"system file", 10, "A B.S"},
        {"a name's high bit", 1, "A B.S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Bytes image = plain.Image;
        if (c.At != 0) {
            image[plain.Entries[0][0] + c.At] |= 0x80;
        }
        // The padding spaces are dropped but the space inside "A B" is kept.
        EXPECT_EQ(NamesIn(Scan(image)), std::vector<std::string>{c.Name});
    }
}

// The track and slot of the sector that holds image offset `at` in a
// fixture of the +3's format (extended or standard, 40 tracks of 9 sectors
// of 512 bytes).
struct SectorPlace {
    std::size_t Track;
    std::size_t InfoAt; // its sector information in the Track-Info block
};
// An image starts with its 256-byte disk information block, and each track has a 256-byte
// Track-Info block followed by 9 sectors of 512 bytes, 4864 bytes in all.
constexpr std::size_t Plus3TrackSize = 256 + 9 * 512;

// For at = 256 + 4864 + 256 + 1024 + 5 this gives track 1 and slot 2, and InfoAt = 256 + 4864 +
// 0x18 + 16 = 5160; the slot is where the sector is stored, not its ID, which can differ when
// sectors are interleaved.
SectorPlace PlaceOf(std::uint32_t at) {
    const std::size_t track = (at - 256) / Plus3TrackSize;
    const std::size_t slot = ((at - 256) % Plus3TrackSize - 256) / 512;
    return {track, 256 + track * Plus3TrackSize + 0x18 + slot * 8};
}

// Each case changes a few bytes of a clean image and expects one sentence of damage, plus only the
// screens of files the damage does not involve.
TEST(Plus3Disk, DamageIsSaidAndLeavesTheScreensItDoesNotTouch) {
    const DiskFixture disk = fixtures::Plus3DiskImage(GameFiles());
    const auto entry = [&](std::size_t file, std::size_t part) { return disk.Entries[file][part]; };
    // Block numbers of the files, as the directory keeps them.
    const std::uint8_t titleFirst = disk.Image[entry(4, 0) + 16];
    // The sector that holds byte 3000 of TITLE.SCR's file; its ID is read from byte 2 of its
    // sector information, so changing that byte makes the sector go missing.
    const SectorPlace titleSector = PlaceOf(disk.Where[4][3000]);
    const std::uint8_t titleId = disk.Image[titleSector.InfoAt + 2];
    const struct {
        std::string What;
        std::vector<std::pair<std::size_t, std::uint8_t>> Changes;
        std::string Damage;
        std::vector<std::string> Screens;
    } cases[] = {
        {"a block past the disk",
         {{entry(2, 1) + 17, 200}},
         "block 200 of GAME.BIN lies past the disk's 175 blocks",
         {"SCREEN.SCR", "1:TITLE.SCR", "3:LOADING"}},
        {"a block in the directory",
         {{entry(1, 0) + 18, 1}},
         "block 1 of SCREEN.SCR lies in the directory",
         {"1:TITLE.SCR", "3:LOADING"}},
        {"a block of two files",
         {{entry(2, 0) + 20, titleFirst}},
         "block " + std::to_string(titleFirst) + " belongs to both GAME.BIN and 1:TITLE.SCR",
         {"SCREEN.SCR", "3:LOADING"}},
        {"a block twice in a file",
         {{entry(7, 0) + 17, disk.Image[entry(7, 0) + 16]}},
         "block " + std::to_string(disk.Image[entry(7, 0) + 16]) + " is used twice by 3:LOADING",
         {"SCREEN.SCR", "1:TITLE.SCR"}},
        {"records past the blocks",
         {{entry(1, 0) + 22, 0}},
         "the records of SCREEN.SCR run past its blocks",
         {"1:TITLE.SCR", "3:LOADING"}},
        {"a first extent lost",
         {{entry(2, 0), 0xE5}},
         "the extents of GAME.BIN do not follow one another",
         {"SCREEN.SCR", "1:TITLE.SCR", "3:LOADING"}},
        {"more records than an extent holds",
         {{entry(4, 0) + 15, 0x81}},
         "a directory entry of 1:TITLE.SCR gives more records than an extent holds",
         {"SCREEN.SCR", "3:LOADING"}},
        {"a screen's sector missing",
         {{titleSector.InfoAt + 2, 0x20}},
         "sector " + std::to_string(titleId) + " of track " + std::to_string(titleSector.Track) +
             ", which 1:TITLE.SCR needs, is missing",
         {"SCREEN.SCR", "3:LOADING"}},
        {"a screen file's records short of its screen",
         {{entry(1, 0) + 15, 50}},
         "SCREEN.SCR ends inside its screen",
         {"1:TITLE.SCR", "3:LOADING"}},
    };
    // A damaged file that is not a screen, such as GAME.BIN, costs no screen, but a block shared
    // with TITLE.SCR costs both files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Bytes image = disk.Image;
        for (const auto& [at, value] : c.Changes) {
            image[at] = value;
        }
        const DiskScan scan = Scan(image);
        EXPECT_EQ(scan.Damage, c.Damage);
        EXPECT_EQ(NamesIn(scan), c.Screens);
    }
}

TEST(Plus3Disk, ABootSectorOfNoFormatIsNotRead) {
    const DiskFixture disk =
        fixtures::Plus3DiskImage(GameFiles(), {DskLayout::Standard, DiskSystem::Plus3Declared});
    // The boot sector is track 0's sector 1, kept first.
    const std::size_t boot = 256 + 256;
    const struct {
        std::string What;
        std::size_t At;
        std::uint8_t Value;
    } cases[] = {
        {"an unknown format type", 0, 7}, {"sides one after the other", 1, 2},
        {"blocks of 512 bytes", 6, 2},    {"no sectors", 3, 0},
        {"no directory", 7, 0},           {"every track reserved", 5, 40},
    };
    // Each case changes one byte of the boot sector's format record, and the reader must then
    // refuse the whole disk as NotAKind without giving any screen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Bytes image = disk.Image;
        image[boot + c.At] = c.Value;
        const DiskScan scan = Scan(image);
        EXPECT_EQ(scan.Unread.Kind, RefusalKind::NotAKind);
        EXPECT_TRUE(scan.Screens.empty());
    }
}

TEST(Plus3Disk, ACutImageGivesTheScreensOfItsWholeTracks) {
    const std::vector<DiskFileSpec> files = GameFiles();
    const DiskFixture disk = fixtures::Plus3DiskImage(files, {DskLayout::Standard});
    // The cuts fall inside the disk information block and, for every track, at its start, inside
    // its Track-Info block, at its first sector's information, on both sides of the end of that
    // block, at the second sector, and inside a sector.
    std::vector<std::size_t> cuts = {0, 1, 8, 255};
    for (std::size_t track = 0; track < 40; ++track) {
        const std::size_t at = 256 + track * Plus3TrackSize;
        for (const std::size_t in : {0UL, 1UL, 0x18UL, 255UL, 256UL, 256UL + 512, 256UL + 4095}) {
            cuts.push_back(at + in);
        }
    }
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Bytes image(disk.Image.begin(),
                          disk.Image.begin() + static_cast<std::ptrdiff_t>(cut));
        const DiskScan scan = Scan(image);
        // `whole` is where the track holding the cut begins; a cut at 256 + 5 * 4864 + 300 gives
        // `whole` = 24576, and the damage names that track.
        const std::size_t whole =
            cut < 256 ? 0 : 256 + (cut - 256) / Plus3TrackSize * Plus3TrackSize;
        const std::string damage =
            cut < 256 ? "the file ends inside its disk information block"
                      : "the track at byte " + WithThousands(whole) + " runs past the end";
        EXPECT_EQ(scan.Damage, damage);
        std::vector<std::string> expected;
        for (const Expected& e : GameScreens) {
            const auto& where = disk.Where[e.File];
            // A screen is expected only when at least three tracks are whole and every byte of its
            // file, header included, lies before `whole`.
            if (whole > 256 + 2 * Plus3TrackSize &&
                *std::max_element(where.begin(), where.end()) < whole) {
                expected.push_back(e.Name);
            }
        }
        EXPECT_EQ(NamesIn(scan), expected);
    }
}

TEST(Plus3Disk, OtherFilesAreNotDiskImages) {
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"a screen", fixtures::BytesOf(fixtures::Scene())},
        {"a tape", fixtures::TapFile(fixtures::GameTapeBlocks(fixtures::Scene(), "loading"))},
        {"a +3DOS file", ScreenFile(9)},
        {"noise", fixtures::NoiseBytes(194816, 10)},
        {"almost the signature", Bytes{'M', 'V', ' ', '-', ' ', 'C', 'P'}},
    };
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(HasPlus3DiskSignature(bytes));
    }
}

TEST(Plus3Disk, NoiseAfterTheSignatureGivesNoScreen) {
    for (std::uint32_t seed = 1; seed <= 32; ++seed) {
        SCOPED_TRACE(seed);
        for (const char* signature : {"MV - CPC", "EXTENDED"}) {
            // The lengths vary with the seed, so the noise cuts tracks at many different points.
            Bytes image = fixtures::NoiseBytes(8192 + seed * 997, seed);
            std::copy_n(signature, 8, image.begin());
            const DiskScan scan = Scan(image);
            EXPECT_TRUE(scan.Screens.empty());
            // Noise must always be reported, either as damage or as a refusal, and must never pass
            // as a disk that has no screens.
            EXPECT_FALSE(scan.Damage.empty() && scan.Unread.Kind == RefusalKind::None);
        }
    }
}

// Compares byte by byte over the length of `a`; `b` must be at least as long.
std::vector<std::size_t> Differences(const Bytes& a, const Bytes& b) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            at.push_back(i);
        }
    }
    return at;
}

// Spans are half-open: `Offset + Length` itself lies outside the span.
bool InSpans(const std::vector<ImageSpan>& spans, std::size_t at) {
    return std::any_of(spans.begin(), spans.end(), [at](const ImageSpan& span) {
        return at >= span.Offset && at < span.Offset + span.Length;
    });
}

TEST(Plus3Disk, AScreenPutBackChangesOnlyItsBytes) {
    for (const DiskOptions options :
         {DiskOptions{DskLayout::Extended, DiskSystem::Plus3, true},
          DiskOptions{DskLayout::Standard, DiskSystem::PcwDouble, true}}) {
        const DiskFixture disk = fixtures::Plus3DiskImage(GameFiles(), options);
        const DiskScan scan = Scan(disk.Image);
        const Bytes corrected = fixtures::BytesOf(fixtures::Noise(99));
        // Each screen is put back into a fresh copy of the image, so the changes from one screen
        // never affect the next.
        for (const DiskScreen& screen : scan.Screens) {
            SCOPED_TRACE(screen.Name.data());
            Bytes image = disk.Image;
            ASSERT_TRUE(PutDiskScreen(image, screen.Spans, corrected.data()));
            const std::vector<std::size_t> changed = Differences(disk.Image, image);
            EXPECT_FALSE(changed.empty());
            for (const std::size_t at : changed) {
                EXPECT_TRUE(InSpans(screen.Spans, at)) << at;
            }
            const DiskScan again = Scan(image);
            EXPECT_EQ(NamesIn(again), NamesIn(scan));
            EXPECT_EQ(again.Damage, "");
            Bytes read(ScreenFileSize);
            CopyDiskScreen(image, screen.Spans, read.data());
            EXPECT_EQ(read, corrected);
        }
    }
}

// A put is refused unless the spans lie inside the image and add up to exactly ScreenFileSize:
// 6911 bytes is one short and 6000 + 913 is one over, and even a zero-length span past the end is
// refused; a refused put must leave the image unchanged.
TEST(Plus3Disk, APutOutsideTheImageOrOfAnotherSizeChangesNothing) {
    const DiskFixture disk = fixtures::Plus3DiskImage(GameFiles());
    const std::uint32_t size = static_cast<std::uint32_t>(disk.Image.size());
    const Bytes corrected = fixtures::BytesOf(fixtures::Noise(98));
    const struct {
        std::string What;
        std::vector<ImageSpan> Spans;
    } cases[] = {
        {"past the end", {{size - 100, 6912}}},
        {"an offset past the end", {{size + 1, 0}, {0, 6912}}},
        {"a byte short", {{1000, 6911}}},
        {"a byte over", {{1000, 6000}, {8000, 913}}},
        {"no spans", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Bytes image = disk.Image;
        EXPECT_FALSE(PutDiskScreen(image, c.Spans, corrected.data()));
        EXPECT_EQ(image, disk.Image);
    }
}

} // namespace
