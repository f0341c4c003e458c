// The TR-DOS readers and the .scl writer held against a tool nobody here
// wrote: the Fuse emulator's scl2trd (Debian's fuse-emulator-utils) writes
// a .trd image of every generated .scl archive, and of every archive a
// screen was put into, and the .trd reader must find in it the screens the
// .scl reader found, by the same names and with the same bytes; the
// image's catalogue must hold the archive's entries. libspectrum reads no
// TR-DOS disk's files (the emulator keeps its disks' code to itself): it
// is asked only which kind of file the archive is. Natively only.

#include "container/trdos_disk.h"

#include "screen/screen_image.h"
#include "support/command_output.h"
#include "support/temp_directory.h"
#include "tape_fixtures.h"
#include "trdos_fixtures.h"

#include <gtest/gtest.h>
#include <libspectrum.h>

#include <string>
#include <vector>

namespace {

using namespace inkswap;
using fixtures::Bytes;
using fixtures::TrdosFile;

constexpr std::size_t SclEntriesAt = 9;
constexpr std::size_t SclEntrySize = 14;
constexpr std::size_t TrdEntrySize = 16;

// A screen as a reader found it: its name and its bytes.
struct Seen {
    std::string Name;
    Bytes Screen;

    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << '"' << seen.Name << "\" of " << seen.Screen.size() << " bytes";
}

std::vector<Seen> SeenIn(const Bytes& file, const FileScan& scan) {
    std::vector<Seen> seen;
    for (const ScreenEntry& entry : scan.Screens) {
        const auto at = file.begin() + entry.Offset;
        seen.push_back({entry.Name.data(), Bytes(at, at + ScreenFileSize)});
    }
    return seen;
}

struct FileSet {
    std::string What;
    std::vector<TrdosFile> Files;
};

std::vector<FileSet> FileSets() {
    std::vector<TrdosFile> many;
    for (std::uint32_t i = 0; i < 20; ++i) {
        many.push_back(fixtures::TrdosScreenFile("scr" + std::to_string(i), fixtures::Noise(i + 1),
                                                 i % 7 == 3));
        many.push_back({"code" + std::to_string(i), 'C', 32768,
                        fixtures::NoiseBytes(1000 + 517 * i, 100 + i)});
    }
    return {
        {"a game's files", fixtures::GameDiskFiles(fixtures::Scene(), fixtures::AttributeSweep())},
        {"twenty screens, three deleted, between code", many},
        {"one screen", {fixtures::TrdosScreenFile("LOADING", fixtures::Scene())}},
    };
}

class TrdosConformance : public ::testing::Test {
protected:
    // The .trd image scl2trd writes of the archive.
    Bytes ConvertedImage(const Bytes& archive) {
        directory_.Write("in.scl", archive);
        std::string output;
        EXPECT_TRUE(testsupport::RunCommand("scl2trd '" + directory_.PathOf("in.scl") + "' '" +
                                                directory_.PathOf("out.trd") + "'",
                                            output))
            << output;
        return directory_.Read("out.trd");
    }

    // The archive's screens are the screens its image holds, and the
    // image's catalogue holds the archive's entries.
    void ExpectSameScreens(const Bytes& archive) {
        FileScan sclScan;
        FindSclScreens(archive, sclScan);
        ASSERT_EQ(sclScan.Damage, "");
        const Bytes image = ConvertedImage(archive);
        FileScan trdScan;
        ASSERT_TRUE(FindTrdScreens(image, trdScan));
        EXPECT_EQ(trdScan.Damage, "");
        EXPECT_EQ(SeenIn(image, trdScan), SeenIn(archive, sclScan));
        for (std::size_t i = 0; i < archive[8]; ++i) {
            const auto scl = archive.begin() + SclEntriesAt + i * SclEntrySize;
            const auto trd = image.begin() + i * TrdEntrySize;
            EXPECT_EQ(Bytes(trd, trd + SclEntrySize), Bytes(scl, scl + SclEntrySize)) << i;
        }
    }

    testsupport::TempDirectory directory_;
};

TEST_F(TrdosConformance, Scl2trdImagesHoldTheArchivesScreens) {
    for (const FileSet& set : FileSets()) {
        SCOPED_TRACE(set.What);
        const Bytes archive = fixtures::SclArchive(set.Files);
        FileScan scan;
        FindSclScreens(archive, scan);
        ASSERT_FALSE(scan.Screens.empty());
        ExpectSameScreens(archive);
    }
}

// Each screen in turn corrected and put back with its sum: scl2trd's
// image shows it corrected and every other screen as it was.
TEST_F(TrdosConformance, Scl2trdImagesOfSavedArchivesHoldTheCorrectedScreen) {
    for (const FileSet& set : FileSets()) {
        SCOPED_TRACE(set.What);
        const Bytes archive = fixtures::SclArchive(set.Files);
        FileScan scan;
        FindSclScreens(archive, scan);
        for (std::size_t index = 0; index < scan.Screens.size(); ++index) {
            SCOPED_TRACE(index);
            const fixtures::Screen corrected =
                fixtures::Noise(900 + static_cast<std::uint32_t>(index));
            Bytes saved = archive;
            PutSclScreen(saved, scan.Screens[index].Offset, corrected.data());
            ASSERT_TRUE(SclSumRight(saved));
            std::vector<Seen> expected = SeenIn(archive, scan);
            expected[index].Screen = fixtures::BytesOf(corrected);
            ExpectSameScreens(saved);
            const Bytes image = ConvertedImage(saved);
            FileScan trdScan;
            ASSERT_TRUE(FindTrdScreens(image, trdScan));
            EXPECT_EQ(SeenIn(image, trdScan), expected);
        }
    }
}

TEST_F(TrdosConformance, LibspectrumKnowsTheArchiveByItsContent) {
    const Bytes archive = fixtures::SclArchive(
        fixtures::GameDiskFiles(fixtures::Scene(), fixtures::AttributeSweep()));
    libspectrum_id_t kind = LIBSPECTRUM_ID_UNKNOWN;
    ASSERT_EQ(libspectrum_identify_file(&kind, "archive.bin", archive.data(), archive.size()),
              LIBSPECTRUM_ERROR_NONE);
    EXPECT_EQ(kind, LIBSPECTRUM_ID_DISK_SCL);
}

} // namespace
