// The +3 disk reader and writer held against tools nobody here wrote:
// libdsk's dskform formats +3 disks (pcw180, the +3's 180 KiB format) in
// both CPCEMU layouts and cpmtools' cpmcp writes +3DOS screen files and
// others onto them; the reader finds those screens, a screen put back is
// what cpmcp copies out, and cpmls lists the same directory. The other
// way, cpmls and cpmcp read the generator's disks. Natively only: the
// tools come from Debian (cpmtools, libdsk-utils).

#include "container/plus3_disk.h"

#include "container/plus3dos_file.h"
#include "plus3_disk_fixtures.h"
#include "screen/screen_image.h"
#include "support/command_output.h"
#include "support/temp_directory.h"
#include "tape_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace inkswap;
using fixtures::Bytes;

constexpr std::uint8_t CodeType = 3;

// The libdsk driver of each layout, as cpmtools' -T and dskform's -type
// name them.
const char* const Layouts[] = {"edsk", "dsk"};

class Plus3DiskConformance : public ::testing::Test {
protected:
    testsupport::TempDirectory directory_;

    std::string Path(const std::string& name) const { return "'" + directory_.PathOf(name) + "'"; }

    bool Run(const std::string& command, std::string& output) const {
        output.clear();
        const bool ran = testsupport::RunCommand(command, output);
        EXPECT_TRUE(ran) << command << "\n" << output;
        return ran;
    }

    // cpmtools' command on the disk, in the +3's format through libdsk.
    std::string Cpm(const std::string& tool, const std::string& layout) const {
        return tool + " -f pcw -T " + layout + " " + Path("disk.dsk");
    }

    void CopyOn(const std::string& layout, const std::string& name, const Bytes& bytes,
                const std::string& as) const {
        directory_.Write(name, bytes);
        std::string output;
        Run(Cpm("cpmcp", layout) + " " + Path(name) + " " + as, output);
    }

    Bytes CopyOff(const std::string& layout, const std::string& as) const {
        std::string output;
        Run("rm -f " + Path("out") + " && " + Cpm("cpmcp", layout) + " " + as + " " + Path("out"),
            output);
        return directory_.Read("out");
    }
};

std::vector<std::string> NamesIn(const DiskScan& scan) {
    std::vector<std::string> names;
    for (const DiskScreen& screen : scan.Screens) {
        names.emplace_back(screen.Name.data());
    }
    return names;
}

Bytes ScreenFile(const Bytes& screen) {
    return fixtures::Plus3DosHeaded(CodeType, screen);
}

TEST_F(Plus3DiskConformance, DisksTheToolsWriteGiveTheirScreensAndTakeOneBack) {
    const Bytes first = fixtures::BytesOf(fixtures::Noise(11));
    const Bytes second = fixtures::BytesOf(fixtures::Noise(12));
    const Bytes corrected = fixtures::BytesOf(fixtures::Noise(13));
    for (const std::string layout : Layouts) {
        SCOPED_TRACE(layout);
        std::string output;
        ASSERT_TRUE(Run("rm -f " + Path("disk.dsk") + " && dskform -type " + layout +
                            " -format pcw180 " + Path("disk.dsk"),
                        output));
        CopyOn(layout, "game", fixtures::Plus3DosHeaded(CodeType, fixtures::NoiseBytes(20000, 1)),
               "0:GAME.BIN");
        CopyOn(layout, "old", ScreenFile(corrected), "0:OLD.SCR");
        CopyOn(layout, "screen", ScreenFile(first), "0:SCREEN.SCR");
        CopyOn(layout, "code", fixtures::Plus3DosHeaded(CodeType, fixtures::NoiseBytes(900, 2)),
               "0:CODE.BIN");
        CopyOn(layout, "title", ScreenFile(second), "1:TITLE.SCR");
        ASSERT_TRUE(Run(Cpm("cpmrm", layout) + " 0:OLD.SCR", output));
        std::string listed;
        ASSERT_TRUE(Run(Cpm("cpmls -l", layout), listed));

        Bytes image = directory_.Read("disk.dsk");
        DiskScan scan;
        FindPlus3DiskScreens(image, scan);
        EXPECT_EQ(scan.Damage, "");
        ASSERT_EQ(NamesIn(scan), (std::vector<std::string>{"SCREEN.SCR", "1:TITLE.SCR"}));
        for (const auto& [screen, expected] : {std::pair{0, first}, std::pair{1, second}}) {
            Bytes read(ScreenFileSize);
            CopyDiskScreen(image, scan.Screens[static_cast<std::size_t>(screen)].Spans,
                           read.data());
            EXPECT_EQ(read, expected);
        }

        ASSERT_TRUE(PutDiskScreen(image, scan.Screens[0].Spans, corrected.data()));
        directory_.Write("disk.dsk", image);
        EXPECT_EQ(CopyOff(layout, "0:SCREEN.SCR"), ScreenFile(corrected));
        EXPECT_EQ(CopyOff(layout, "1:TITLE.SCR"), ScreenFile(second));
        std::string after;
        ASSERT_TRUE(Run(Cpm("cpmls -l", layout), after));
        EXPECT_EQ(after, listed);
    }
}

TEST_F(Plus3DiskConformance, TheToolsReadTheGeneratorsDisks) {
    const std::vector<fixtures::DiskFileSpec> files = {
        {0, "GAME", "BIN", fixtures::Plus3DosHeaded(CodeType, fixtures::NoiseBytes(20000, 3))},
        {0, "SCREEN", "SCR", ScreenFile(fixtures::BytesOf(fixtures::Noise(14)))},
        {0, "OLD", "SCR", ScreenFile(fixtures::BytesOf(fixtures::Noise(15))), true},
        {1, "TITLE", "SCR", ScreenFile(fixtures::BytesOf(fixtures::Noise(16)))},
    };
    const struct {
        std::string Layout;
        fixtures::DskLayout Kind;
        fixtures::DiskSystem System;
    } cases[] = {
        {"edsk", fixtures::DskLayout::Extended, fixtures::DiskSystem::Plus3},
        {"dsk", fixtures::DskLayout::Standard, fixtures::DiskSystem::Plus3Declared},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Layout);
        directory_.Write("disk.dsk",
                         fixtures::Plus3DiskImage(files, {c.Kind, c.System, true}).Image);
        std::string listed;
        ASSERT_TRUE(Run(Cpm("cpmls", c.Layout), listed));
        EXPECT_EQ(listed, "0:\ngame.bin\nscreen.scr\n\n1:\ntitle.scr\n");
        // CP/M keeps whole records: the game's last one comes out padded.
        Bytes game = CopyOff(c.Layout, "0:GAME.BIN");
        ASSERT_EQ(game.size(), (files[0].Data.size() + 127) / 128 * 128);
        game.resize(files[0].Data.size());
        EXPECT_EQ(game, files[0].Data);
        EXPECT_EQ(CopyOff(c.Layout, "0:SCREEN.SCR"), files[1].Data);
        EXPECT_EQ(CopyOff(c.Layout, "1:TITLE.SCR"), files[3].Data);
    }
}

} // namespace
