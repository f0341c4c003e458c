// What info says of a file, and JSON strings that stay valid whatever a
// file name holds.

#include "cli/info_report.h"

#include "screen/screen_image.h"
#include "screen_fixtures.h"
#include "tape_fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace inkswap;

TEST(InfoReport, KindsScreensAndCounts) {
    fixtures::Screen screen{};
    screen[6144] = 0x80; // cell 0,0 flashes
    for (std::int32_t line = 0; line < 8; ++line) {
        screen[CellBitmapOffset(1, 0) + line * PixelLineStride] = 0xFF; // cell 1,0 all ink
    }
    screen[CellBitmapOffset(2, 0)] = 0xFF; // 8 of 64: nothing to correct
    ScreenFile file{};
    file.Bytes =
        fixtures::TapFile({fixtures::ScreenHeader("loading"), fixtures::ScreenBlock(screen, true)});
    ASSERT_EQ(FindScreens(file).Kind, RefusalKind::None);
    EXPECT_EQ(cli::InfoText("d/game.tap", file),
              "d/game.tap: TAP tape, 1 screen\n"
              "  screen 1 \"loading\": 1 flashing cell, 1 cell to correct (checksum wrong)\n");
    EXPECT_EQ(cli::InfoJson("d/game.tap", file),
              "{\"file\": \"d/game.tap\", \"kind\": \"tap\", \"machine\": null, \"damage\": null, "
              "\"screens\": [{\"number\": 1, \"name\": \"loading\", \"bank\": null, "
              "\"display\": null, \"custom\": false, \"checksumWrong\": true, "
              "\"flashingCells\": 1, \"cellsToCorrect\": 1}]}");
}

// A damaged tape with a custom loader's block after its screen, and a
// snapshot's machine.
TEST(InfoReport, DamageCustomBlocksAndMachines) {
    const fixtures::Screen screen{};
    ScreenFile tape{};
    tape.Bytes =
        fixtures::Joined({fixtures::TapFile({fixtures::DataBlock(0xAA, fixtures::BytesOf(screen)),
                                             fixtures::ScreenBlock(screen)}),
                          {0x20, 0x00, 0xFF}});
    ASSERT_EQ(FindScreens(tape).Kind, RefusalKind::None);
    EXPECT_EQ(cli::InfoText("t.tap", tape),
              "t.tap: TAP tape (damaged: the block at byte 13,832 runs past the end), 2 screens\n"
              "  screen 1: 0 flashing cells, 0 cells to correct\n"
              "  screen 2 (custom block): 0 flashing cells, 0 cells to correct\n");
    const std::string json = cli::InfoJson("t.tap", tape);
    EXPECT_NE(json.find("\"damage\": \"the block at byte 13,832 runs past the end\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"number\": 2, \"name\": null, \"bank\": null, \"display\": null, "
                        "\"custom\": true"),
              std::string::npos)
        << json;
    ScreenFile timex{};
    timex.Kind = ScreenFileKind::Z80;
    timex.Machine = SnapshotMachine::Tc2068;
    timex.Bytes = fixtures::BytesOf(screen);
    timex.Screens.resize(2);
    timex.Screens[1].ScreenAt = SecondDisplayOffset;
    EXPECT_EQ(cli::InfoText("t.z80", timex),
              "t.z80: Z80 snapshot (Timex TC2068), 2 screens\n"
              "  screen 1 (display file 1): 0 flashing cells, 0 cells to correct\n"
              "  screen 2 (display file 2): 0 flashing cells, 0 cells to correct\n");
    EXPECT_NE(cli::InfoJson("t.z80", timex).find("\"machine\": \"Timex TC2068\""),
              std::string::npos);
}

TEST(InfoReport, JsonStringsAreEscapedAndValidUtf8) {
    struct Case {
        std::string Text;
        std::string Json;
    };
    const Case cases[] = {
        {"plain.scr", "\"plain.scr\""},
        {"a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
        {"tab\there\n", "\"tab\\u0009here\\u000a\""},
        {"\xc2\xa9 1984", "\"\xc2\xa9 1984\""},
        {"bad\xff\xc3", "\"bad\\ufffd\\ufffd\""},
        {"\xe2\x82", "\"\\ufffd\\ufffd\""},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(cli::JsonString(test.Text), test.Json);
    }
}

} // namespace
