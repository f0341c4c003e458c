// Screens on TR-DOS disks: which screens each .trd image and .scl archive
// holds (names, places), deleted files and other files passed over, every
// kind of damage with its sentence and the screens before it, images and
// archives cut at every boundary, other files of a disk's size not taken,
// and a screen put back with only its bytes (and an archive's sum)
// changed.

#include "container/trdos_disk.h"

#include "screen/screen_image.h"
#include "tape_fixtures.h"
#include "trdos_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace inkswap;
using fixtures::Bytes;
using fixtures::TrdosDisk;
using fixtures::TrdosFile;

// A screen as a test expects to find it.
struct Found {
    // The name the reader gives, with its extension after a dot (such as "LOADING.C"), compared as
    // text up to the first NUL of ScreenEntry::Name.
    std::string Name;
    // Byte offset of the screen's first byte within the whole image or archive, not within its
    // file.
    std::size_t Offset;

    bool operator==(const Found&) const = default;
};

// Drops everything else a FileScan holds, so each expectation compares only names and places, in
// the order the reader found them.
std::vector<Found> FoundIn(const FileScan& scan) {
    std::vector<Found> found;
    for (const ScreenEntry& entry : scan.Screens) {
        found.push_back({entry.Name.data(), entry.Offset});
    }
    return found;
}

// Lets gtest print a Found in failure messages as its quoted name and offset.
std::ostream& operator<<(std::ostream& out, const Found& found) {
    return out << '"' << found.Name << "\" at " << found.Offset;
}

// Copies bytes [from, to); callers keep from <= to <= bytes.size().
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t to) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

// The game's disk files. The expectations below read index 2 as the LOADING screen and index 4 as
// the title screen, with the other entries between and around them.
std::vector<TrdosFile> GameFiles() {
    return fixtures::GameDiskFiles(fixtures::Scene(), fixtures::AttributeSweep());
}

// A file that fills `sectors` whole sectors.
TrdosFile Filler(const std::string& name, std::size_t sectors) {
    // Every filler has the same noise seed, since only its length in sectors matters to the tests
    // that use it.
    return {name, 'C', 32768, fixtures::NoiseBytes(sectors * TrdosSectorSize, 7)};
}

// Bytes per catalogue entry on a .trd image; EntryField counts from offset 0, where the catalogue
// starts.
constexpr std::size_t EntrySize = 16;
// Offset of the disk information sector, which ImagesWithoutTrdosInformationAreNotTaken changes
// field by field.
constexpr std::size_t DiskInformation = 0x800;

// A file to scan, with the screens the reader must give for it in catalogue order.
struct Image {
    std::string What;
    Bytes File;
    std::vector<Found> Screens;
};

// Each image must be taken with no damage, so these cases hold only well-formed disks.
std::vector<Image> TrdImages() {
    const std::vector<TrdosFile> game = GameFiles();
    // A lambda, so each case gets its own copy of the same expectation.
    const auto gameScreens = [&game] {
        return std::vector<Found>{{"LOADING.C", fixtures::TrdFileOffset(game, 2)},
                                  {"title.C", fixtures::TrdFileOffset(game, 4)}};
    };
    // On a two-sided disk the files run on through the second side of each
    // cylinder: a screen past the first 100 logical tracks.
    const std::vector<TrdosFile> far = {Filler("a", 255),
                                        Filler("b", 255),
                                        Filler("c", 255),
                                        Filler("d", 255),
                                        Filler("e", 255),
                                        Filler("f", 255),
                                        fixtures::TrdosScreenFile("far", fixtures::Noise(3))};
    // Each file here differs from a screen file in its kind or its length (6,911 and 6,913 bytes
    // straddle the screen's 6,912), so none of them may be found.
    const std::vector<TrdosFile> others = {
        {"prog", 'B', 6912, fixtures::NoiseBytes(6912, 4)},
        {"data", 'D', 16384, fixtures::NoiseBytes(6912, 5)},
        {"short", 'C', 16384, fixtures::NoiseBytes(6911, 6)},
        {"long", 'C', 16384, fixtures::NoiseBytes(6913, 7)},
        {"stream", '#', 16384, fixtures::NoiseBytes(6912, 8)},
    };
    const std::vector<TrdosFile> named = {
        fixtures::TrdosScreenFile("ABCDEFGH", fixtures::Noise(9)),
        fixtures::TrdosScreenFile("a b", fixtures::Noise(10)),
        fixtures::TrdosScreenFile("\x60"
                                  "99\x7F",
                                  fixtures::Noise(11)),
    };
    // Worked number for the far screen: track 0 holds the catalogue's 16 sectors, and six fillers
    // of 255 sectors follow, so the screen starts at sector 16 + 6 × 255 = 1,546 = 96 × 16 + 10,
    // logical track 96, sector 10.
    return {
        {"80 tracks, two sides", fixtures::TrdImage(game, TrdosDisk::Tracks80Sides2),
         gameScreens()},
        {"40 tracks, two sides", fixtures::TrdImage(game, TrdosDisk::Tracks40Sides2),
         gameScreens()},
        {"80 tracks, one side", fixtures::TrdImage(game, TrdosDisk::Tracks80Sides1), gameScreens()},
        {"40 tracks, one side", fixtures::TrdImage(game, TrdosDisk::Tracks40Sides1), gameScreens()},
        {"ending after its last sector", fixtures::TrdImage(game, TrdosDisk::Tracks80Sides2, true),
         gameScreens()},
        {"a screen on logical track 96",
         fixtures::TrdImage(far, TrdosDisk::Tracks80Sides2),
         {{"far.C", (96 * 16 + 10) * TrdosSectorSize}}},
        {"BASIC, data, stream and CODE of other lengths",
         fixtures::TrdImage(others, TrdosDisk::Tracks40Sides1),
         {}},
        {"only a deleted screen",
         fixtures::TrdImage({fixtures::TrdosScreenFile("gone", fixtures::Noise(1), true)},
                            TrdosDisk::Tracks40Sides1),
         {}},
        {"no files", fixtures::TrdImage({}, TrdosDisk::Tracks80Sides2), {}},
        {"names: eight characters, inner space, the pound and copyright signs",
         fixtures::TrdImage(named, TrdosDisk::Tracks80Sides2),
         {{"ABCDEFGH.C", fixtures::TrdFileOffset(named, 0)},
          {"a b.C", fixtures::TrdFileOffset(named, 1)},
          {"\u00A399\u00A9.C", fixtures::TrdFileOffset(named, 2)}}},
    };
}

// A clean image gives its screens in entry order and an empty damage sentence, on any of the four
// geometries and when it ends right after its last used sector.
TEST(TrdosDisk, TrdImagesGiveTheirScreensInCatalogueOrder) {
    for (const Image& image : TrdImages()) {
        SCOPED_TRACE(image.What);
        FileScan scan;
        ASSERT_TRUE(FindTrdScreens(image.File, scan));
        EXPECT_EQ(FoundIn(scan), image.Screens);
        EXPECT_EQ(scan.Damage, "");
    }
}

// Offsets alone could be right in the catalogue and wrong on disk; this reads the bytes back and
// compares them with the fixtures the image was built from.
TEST(TrdosDisk, TheScreensOffsetsHoldTheScreensBytes) {
    const Bytes image = fixtures::TrdImage(GameFiles(), TrdosDisk::Tracks40Sides2);
    FileScan scan;
    ASSERT_TRUE(FindTrdScreens(image, scan));
    ASSERT_EQ(scan.Screens.size(), 2U);
    const Bytes loading = fixtures::BytesOf(fixtures::Scene());
    const Bytes title = fixtures::BytesOf(fixtures::AttributeSweep());
    EXPECT_EQ(Bytes(image.begin() + scan.Screens[0].Offset,
                    image.begin() + scan.Screens[0].Offset + ScreenFileSize),
              loading);
    EXPECT_EQ(Bytes(image.begin() + scan.Screens[1].Offset,
                    image.begin() + scan.Screens[1].Offset + ScreenFileSize),
              title);
}

// An archive's offsets come from SclFileOffset, since its files lie one after another after its
// catalogue rather than on tracks and sectors.
std::vector<Image> SclArchives() {
    const std::vector<TrdosFile> game = GameFiles();
    return {
        {"a game's files",
         fixtures::SclArchive(game),
         {{"LOADING.C", fixtures::SclFileOffset(game, 2)},
          {"title.C", fixtures::SclFileOffset(game, 4)}}},
        {"no files", fixtures::SclArchive({}), {}},
        {"only a deleted screen",
         fixtures::SclArchive({fixtures::TrdosScreenFile("gone", fixtures::Noise(1), true)}),
         {}},
    };
}

// Each archive here must also carry the signature and a right sum, so a case of damage below
// changes only the one thing it names.
TEST(TrdosDisk, SclArchivesGiveTheirScreensInCatalogueOrder) {
    for (const Image& archive : SclArchives()) {
        SCOPED_TRACE(archive.What);
        ASSERT_TRUE(HasSclSignature(archive.File));
        FileScan scan;
        FindSclScreens(archive.File, scan);
        EXPECT_EQ(FoundIn(scan), archive.Screens);
        EXPECT_EQ(scan.Damage, "");
        EXPECT_TRUE(SclSumRight(archive.File));
    }
}

// The signature must stand at the very start, in capitals and whole; bytes after it are allowed,
// and a file shorter than it is refused.
TEST(TrdosDisk, SclSignatureIsTheWholeWord) {
    const struct {
        std::string Bytes;
        bool Signed;
    } cases[] = {{"SINCLAIR", true},  {"SINCLAIR\x01", true}, {"SINCLAI", false},
                 {"sinclair", false}, {"XSINCLAIR", false},   {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        EXPECT_EQ(HasSclSignature(Bytes(c.Bytes.begin(), c.Bytes.end())), c.Signed);
    }
}

// A change to a copy of the bytes.
struct Change {
    // Offset of the byte to change; the caller keeps it inside the bytes.
    std::size_t At;
    std::uint8_t Value;
};

// Takes the bytes by value, so the fixture it is given stays unchanged for the next case.
Bytes Changed(Bytes bytes, std::initializer_list<Change> changes) {
    for (const Change& change : changes) {
        bytes[change.At] = change.Value;
    }
    return bytes;
}

// Entries count from 0 here, while the damage sentences count from 1, so EntryField(3, ...)
// changes what the reader reports as "entry 4". Field 13 is an entry's sector count, 14 its first
// sector and 15 its first track, as the cases below read them.
std::size_t EntryField(std::size_t entry, std::size_t field) {
    return entry * EntrySize + field;
}

TEST(TrdosDisk, DamagedTrdImagesGiveTheScreensBeforeTheDamage) {
    const std::vector<TrdosFile> game = GameFiles();
    const Bytes disk = fixtures::TrdImage(game, TrdosDisk::Tracks40Sides1);
    // Only LOADING (game file 2) is expected before damage at entry 4 or 5, because the reader
    // stops at the first damaged entry and so never gives the title at file 4.
    const Found loading{"LOADING.C", fixtures::TrdFileOffset(game, 2)};
    // A file on the last track that runs on past it.
    std::vector<TrdosFile> toTheEnd = {Filler("fill", 39 * 16 - 10),
                                       fixtures::TrdosScreenFile("end", fixtures::Noise(2))};
    // The filler takes 39 × 16 − 10 = 614 sectors after track 0's 16, so the screen begins at
    // sector 630 of a one-sided 80-track disk. Moving it to track 79, sector 0 asks for sectors up
    // to 79 × 16 + 27 = 1,291, past the disk's 1,280.
    const Bytes full = fixtures::TrdImage(toTheEnd, TrdosDisk::Tracks80Sides1);
    // Ends right after its last used sector, so cutting it one sector into file 4 leaves an image
    // that stops inside that entry.
    const Bytes partial = fixtures::TrdImage(game, TrdosDisk::Tracks80Sides2, true);
    const struct {
        std::string What;
        Bytes File;
        std::vector<Found> Screens;
        std::string Damage;
    } cases[] = {
        {"entry 4's first sector is 16",
         Changed(disk, {{EntryField(3, 14), 16}}),
         {loading},
         "the catalogue's entry 4 points outside the disk"},
        {"entry 3 starts on track 0, the catalogue's",
         Changed(disk, {{EntryField(2, 14), 0}, {EntryField(2, 15), 0}}),
         {},
         "the catalogue's entry 3 points outside the disk"},
        {"entry 5 starts on track 40 of a 40-track disk",
         Changed(disk, {{EntryField(4, 15), 40}}),
         {loading},
         "the catalogue's entry 5 points outside the disk"},
        {"entry 5 runs past the disk's last sector",
         Changed(disk, {{EntryField(4, 15), 39}}),
         {loading},
         "the catalogue's entry 5 runs past the end of the disk"},
        {"a screen's 27 sectors from the last track of 80",
         Changed(full, {{EntryField(1, 14), 0}, {EntryField(1, 15), 79}}),
         {},
         "the catalogue's entry 2 runs past the end of the disk"},
        {"the image ends inside entry 5's sectors",
         Slice(partial, 0, fixtures::TrdFileOffset(game, 4) + TrdosSectorSize),
         {loading},
         "the catalogue's entry 5 runs past the end of the image"},
        {"a screen in 26 sectors",
         Changed(disk, {{EntryField(4, 13), 26}}),
         {loading},
         "the catalogue's entry 5 holds 6,912 bytes in 26 sectors"},
        {"damage in a deleted entry is passed over",
         Changed(disk, {{EntryField(1, 14), 200}, {EntryField(1, 15), 200}}),
         {loading, {"title.C", fixtures::TrdFileOffset(game, 4)}},
         ""},
        {"entries after the catalogue's end are not read",
         Changed(disk, {{EntryField(3, 0), 0}, {EntryField(4, 14), 200}}),
         {loading},
         ""},
    };
    // Damage never refuses the image: FindTrdScreens still returns true, giving the screens before
    // the damaged entry and the sentence that names it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FileScan scan;
        ASSERT_TRUE(FindTrdScreens(c.File, scan));
        EXPECT_EQ(FoundIn(scan), c.Screens);
        EXPECT_EQ(scan.Damage, c.Damage);
    }
}

// Each sentence is checked byte for byte, since the reader reports damage to the user in these
// words.
TEST(TrdosDisk, DamagedSclArchivesGiveTheScreensBeforeTheDamage) {
    const std::vector<TrdosFile> game = GameFiles();
    const Bytes archive = fixtures::SclArchive(game);
    const Found loading{"LOADING.C", fixtures::SclFileOffset(game, 2)};
    const Found title{"title.C", fixtures::SclFileOffset(game, 4)};
    // The sum is the archive's last four bytes.
    const std::size_t sumAt = archive.size() - 4;
    const struct {
        std::string What;
        Bytes File;
        std::vector<Found> Screens;
        std::string Damage;
    } cases[] = {
        {"the sum one off",
         Changed(archive, {{sumAt, static_cast<std::uint8_t>(archive[sumAt] ^ 1)}}),
         {loading, title},
         "its sum is wrong"},
        {"a data byte changed",
         Changed(archive, {{loading.Offset + 100, 0x5A}}),
         {loading, title},
         "its sum is wrong"},
        {"the sum cut short",
         Bytes(archive.begin(), archive.end() - 1),
         {loading, title},
         "the archive ends before its sum"},
        {"entry 5's sectors say more than there are",
         Changed(archive, {{9 + 4 * 14 + 13, 200}}),
         {loading},
         "the catalogue's entry 5 runs past the end of the archive"},
        {"a screen in 26 sectors",
         Changed(archive, {{9 + 2 * 14 + 13, 26}}),
         {},
         "the catalogue's entry 3 holds 6,912 bytes in 26 sectors"},
        {"cut inside the catalogue",
         Slice(archive, 0, 9 + 6 * 14 - 1),
         {},
         "the file ends inside its catalogue"},
        {"the signature alone",
         Bytes(archive.begin(), archive.begin() + 8),
         {},
         "the file ends inside its SCL header"},
    };
    // A wrong sum keeps both screens; damage to an entry keeps only the screens of the entries
    // before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FileScan scan;
        FindSclScreens(c.File, scan);
        EXPECT_EQ(FoundIn(scan), c.Screens);
        EXPECT_EQ(scan.Damage, c.Damage);
    }
}

// Every cut of an image at a whole sector from track 0 on is an image
// that ends early: the screens whose sectors it holds, up to the first
// file it cuts. A cut inside track 0 or inside a sector is no image.
TEST(TrdosDisk, TrdImagesCutAtEverySector) {
    // Built to end after its last used sector, so the full size is the only cut with no damage.
    const std::vector<TrdosFile> game = GameFiles();
    const Bytes image = fixtures::TrdImage(game, TrdosDisk::Tracks80Sides2, true);
    // Where file 3 starts is where LOADING's sectors end, so any shorter cut cannot hold LOADING
    // whole; titleEnd plays the same part for the title.
    const std::size_t loadingEnd = fixtures::TrdFileOffset(game, 3);
    const std::size_t titleEnd = fixtures::TrdFileOffset(game, 5);
    // Stepping by 128 bytes tries both sizes the check must take and sizes it must refuse; the
    // assertion says which are which.
    for (std::size_t size = 0; size <= image.size(); size += 128) {
        SCOPED_TRACE(size);
        const Bytes cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size));
        FileScan scan;
        const bool taken = FindTrdScreens(cut, scan);
        ASSERT_EQ(taken, size >= 16 * TrdosSectorSize && size % TrdosSectorSize == 0);
        if (!taken) {
            continue;
        }
        // Example: a cut at least loadingEnd long but shorter than titleEnd holds LOADING whole
        // but not the title, so it gives one screen.
        const std::size_t expected = size < loadingEnd ? 0 : size < titleEnd ? 1 : 2;
        EXPECT_EQ(scan.Screens.size(), expected);
        EXPECT_EQ(scan.Damage.empty(), size == image.size());
    }
}

// Every cut of an archive is damaged, never read past, and gives the
// screens whose bytes it holds in whole up to the first file it cuts.
TEST(TrdosDisk, SclArchivesCutAtEveryByte) {
    const std::vector<TrdosFile> game = GameFiles();
    const Bytes archive = fixtures::SclArchive(game);
    const std::size_t loadingEnd = fixtures::SclFileOffset(game, 3);
    const std::size_t titleEnd = fixtures::SclFileOffset(game, 5);
    // Every length short of the full archive, down to zero, must still give damage, since each
    // such cut lacks at least the last byte of the sum.
    for (std::size_t size = 0; size < archive.size(); ++size) {
        const Bytes cut(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(size));
        FileScan scan;
        FindSclScreens(cut, scan);
        const std::size_t expected = size < loadingEnd ? 0 : size < titleEnd ? 1 : 2;
        ASSERT_EQ(scan.Screens.size(), expected) << size;
        ASSERT_NE(scan.Damage, "") << size;
    }
}

// Pads with zero bytes, so only the length differs from a proper image.
Bytes Longer(Bytes bytes, std::size_t more) {
    bytes.resize(bytes.size() + more, 0);
    return bytes;
}

// What the disk information sector must hold for bytes to be an image.
TEST(TrdosDisk, ImagesWithoutTrdosInformationAreNotTaken) {
    // Each case below changes one field of the information sector, or the length, of an image that
    // is otherwise taken.
    const Bytes disk = fixtures::TrdImage(GameFiles(), TrdosDisk::Tracks80Sides2);
    const std::size_t info = DiskInformation;
    const struct {
        std::string What;
        Bytes File;
    } cases[] = {
        {"identification byte 0x11", Changed(disk, {{info + 0xE7, 0x11}})},
        {"disk type 0x15", Changed(disk, {{info + 0xE3, 0x15}})},
        {"disk type 0x1A", Changed(disk, {{info + 0xE3, 0x1A}})},
        {"129 files", Changed(disk, {{info + 0xE4, 129}})},
        {"more deleted files than files", Changed(disk, {{info + 0xF4, 7}})},
        {"first free sector 16", Changed(disk, {{info + 0xE1, 16}})},
        {"first free sector on track 0", Changed(disk, {{info + 0xE2, 0}})},
        {"first free sector past the disk", Changed(disk, {{info + 0xE2, 161}})},
        {"more free sectors than the disk has", Changed(disk, {{info + 0xE6, 0x0B}})},
        {"a byte more", Longer(disk, 1)},
        {"a sector past 80 tracks on two sides", Longer(disk, TrdosSectorSize)},
    };
    // A refused image must leave no screens in the scan as well as return false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FileScan scan;
        EXPECT_FALSE(FindTrdScreens(c.File, scan));
        EXPECT_TRUE(scan.Screens.empty());
    }
}

// Files of other kinds, of a disk's sizes or a screen's, are not images.
TEST(TrdosDisk, OtherFilesAreNotTrdImages) {
    // The .scl archive is listed here too: it begins with a signature, not a catalogue, so the
    // .trd reader must refuse it.
    std::vector<std::pair<std::string, Bytes>> files = {
        {"the scene", fixtures::BytesOf(fixtures::Scene())},
        {"the attribute sweep", fixtures::BytesOf(fixtures::AttributeSweep())},
        {"a zero screen", Bytes(ScreenFileSize, 0)},
        {"a zero disk", Bytes(655360, 0)},
        {"a tape", fixtures::TapFile(fixtures::GameTapeBlocks(fixtures::Scene(), "loading"))},
        {"an .scl archive", fixtures::SclArchive(GameFiles())},
    };
    // Sixty-four noise seeds for each of five lengths, 320 files in all, so that no value merely
    // chanced on passes the check.
    for (const std::size_t size : {6144UL, 6912UL, 163840UL, 327680UL, 655360UL}) {
        for (std::uint32_t seed = 1; seed <= 64; ++seed) {
            files.emplace_back("noise of " + std::to_string(size) + " bytes, seed " +
                                   std::to_string(seed),
                               fixtures::NoiseBytes(size, seed));
        }
    }
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        FileScan scan;
        EXPECT_FALSE(FindTrdScreens(bytes, scan));
    }
}

// The bytes that differ between two files of one size.
std::vector<std::size_t> Differences(const Bytes& a, const Bytes& b) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            at.push_back(i);
        }
    }
    return at;
}

// The image is rescanned after each put to show the catalogue and every other screen stay as they
// were.
TEST(TrdosDisk, AScreenPutIntoAnImageChangesOnlyItsBytes) {
    const Bytes before = fixtures::TrdImage(GameFiles(), TrdosDisk::Tracks40Sides2);
    FileScan scan;
    ASSERT_TRUE(FindTrdScreens(before, scan));
    const fixtures::Screen corrected = fixtures::Noise(77);
    for (const ScreenEntry& entry : scan.Screens) {
        SCOPED_TRACE(entry.Name.data());
        Bytes after = before;
        PutTrdScreen(after, entry.Offset, corrected.data());
        EXPECT_EQ(Slice(after, entry.Offset, entry.Offset + ScreenFileSize),
                  fixtures::BytesOf(corrected));
        for (const std::size_t at : Differences(before, after)) {
            EXPECT_TRUE(at >= entry.Offset && at < entry.Offset + ScreenFileSize) << at;
        }
        FileScan again;
        ASSERT_TRUE(FindTrdScreens(after, again));
        EXPECT_EQ(FoundIn(again), FoundIn(scan));
    }
}

// A right sum before the put is made right again after it, and a wrong one is left exactly as it
// was, so a put never hides damage the archive already had.
TEST(TrdosDisk, AScreenPutIntoAnArchiveChangesOnlyItsBytesAndARightSum) {
    const Bytes right = fixtures::SclArchive(GameFiles());
    const std::size_t sumAt = right.size() - 4;
    Bytes wrong = right;
    wrong[sumAt] ^= 0x40;
    const fixtures::Screen corrected = fixtures::Noise(78);
    const struct {
        std::string What;
        Bytes Before;
        bool SumRightAfter;
    } cases[] = {{"a right sum is mended", right, true},
                 {"a wrong sum is kept as it was", wrong, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FileScan scan;
        FindSclScreens(c.Before, scan);
        ASSERT_EQ(scan.Screens.size(), 2U);
        // The second screen, so the changed bytes lie between the first screen and the sum.
        const std::uint32_t offset = scan.Screens[1].Offset;
        Bytes after = c.Before;
        PutSclScreen(after, offset, corrected.data());
        EXPECT_EQ(Slice(after, offset, offset + ScreenFileSize), fixtures::BytesOf(corrected));
        EXPECT_EQ(SclSumRight(after), c.SumRightAfter);
        if (!c.SumRightAfter) {
            EXPECT_EQ(Slice(after, sumAt, after.size()), Slice(c.Before, sumAt, after.size()));
        }
        // The four sum bytes may change, since a right sum is rewritten.
        for (const std::size_t at : Differences(c.Before, after)) {
            EXPECT_TRUE((at >= offset && at < offset + ScreenFileSize) || at >= sumAt) << at;
        }
        FileScan again;
        FindSclScreens(after, again);
        EXPECT_EQ(FoundIn(again), FoundIn(scan));
        EXPECT_EQ(again.Damage, scan.Damage);
    }
}

// An archive whose files do not fit has no sum to judge or mend.
TEST(TrdosDisk, ArchivesCutShortHaveNoSum) {
    // Each case leaves the sum out of reach: its place is not where the entries say, or the file
    // ends before its four bytes.
    const Bytes archive = fixtures::SclArchive(GameFiles());
    const struct {
        std::string What;
        Bytes File;
    } cases[] = {
        {"entry 5's sectors past the end", Changed(archive, {{9 + 4 * 14 + 13, 200}})},
        {"cut inside the last file", Slice(archive, 0, archive.size() - 300)},
        {"cut inside the sum", Slice(archive, 0, archive.size() - 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // MendSclSum must then leave the bytes exactly as they were, neither growing the file nor
        // writing a sum.
        EXPECT_FALSE(SclSumRight(c.File));
        Bytes mended = c.File;
        MendSclSum(mended);
        EXPECT_EQ(mended, c.File);
    }
}

TEST(TrdosDisk, MendSclSumMakesAWrongSumRight) {
    // Flipping a bit in the sum's first and last bytes shows that MendSclSum rewrites all four,
    // bringing back the very bytes of the archive as it was built.
    Bytes archive = fixtures::SclArchive(GameFiles());
    const Bytes right = archive;
    archive[archive.size() - 1] ^= 0x80;
    archive[archive.size() - 4] ^= 0x01;
    ASSERT_FALSE(SclSumRight(archive));
    MendSclSum(archive);
    EXPECT_EQ(archive, right);
}

} // namespace
