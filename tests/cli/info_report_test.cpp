// What info says of a file, and JSON strings that stay valid whatever a
// file name holds.

#include "cli/info_report.h"

#include "packing/screen_packer.h"
#include "screen/count_text.h"
#include "screen/screen_image.h"
#include "screen_fixtures.h"
#include "tape_fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace inkswap;

// The end of a screen's line: its sizes packed (the packers' own tests
// check the sizes).
std::string Packed(const fixtures::Screen& screen) {
    // The span covers the whole fixture screen, so both packers measure the same bytes; the text
    // line puts thousands separators into the sizes through WithThousands.
    const std::span<const std::uint8_t> bytes(screen.data(), screen.size());
    return ", packed ZX0 " + WithThousands(PackedScreenSize(bytes, Packer::Zx0)) +
           " bytes, RCS+ZX0 " + WithThousands(PackedScreenSize(bytes, Packer::RcsZx0)) + " bytes";
}

// The JSON form of Packed: the same two sizes, as bare std::to_string numbers, because JSON
// numbers carry no thousands separators.
std::string PackedJson(const fixtures::Screen& screen) {
    const std::span<const std::uint8_t> bytes(screen.data(), screen.size());
    return "\"packed\": {\"zx0\": " + std::to_string(PackedScreenSize(bytes, Packer::Zx0)) +
           ", \"rcs+zx0\": " + std::to_string(PackedScreenSize(bytes, Packer::RcsZx0)) + "}";
}

// A TAP with one header named "loading" and its screen block; the report names the screen, counts
// its cells and flags the block's checksum.
TEST(InfoReport, KindsScreensAndCounts) {
    fixtures::Screen screen{};
    // Offset 6144 is the first attribute byte after the 6,144-byte bitmap; bit 7 of an attribute
    // sets FLASH, which gives the report's 1 flashing cell.
    screen[6144] = 0x80; // cell 0,0 flashes
    // PixelLineStride steps from one pixel line of the cell to the next, so the eight writes set
    // all 64 pixels of cell 1,0; this is the one cell the expected report counts as to correct.
    for (std::int32_t line = 0; line < 8; ++line) {
        screen[CellBitmapOffset(1, 0) + line * PixelLineStride] = 0xFF; // cell 1,0 all ink
    }
    // Only the cell's top pixel line is set, so cell 2,0 stays out of the count and the total
    // stays at 1 rather than 2.
    screen[CellBitmapOffset(2, 0)] = 0xFF; // 8 of 64: nothing to correct
    // The true argument to ScreenBlock is what the report shows as "checksum wrong" and
    // "checksumWrong": true; the next test's plain ScreenBlock shows neither.
    ScreenFile file{};
    file.Bytes =
        fixtures::TapFile({fixtures::ScreenHeader("loading"), fixtures::ScreenBlock(screen, true)});
    // ASSERT ends the test if the tape is refused, since both expected reports assume the screen
    // was found.
    ASSERT_EQ(FindScreens(file).Kind, RefusalKind::None);
    // Text layout: a first line with file, kind and screen count, then one line per screen,
    // indented two spaces, with the name quoted and the counts singular for 1.
    EXPECT_EQ(cli::InfoText("d/game.tap", file),
              "d/game.tap: TAP tape, 1 screen\n"
              "  screen 1 \"loading\": 1 flashing cell, 1 cell to correct (checksum wrong)" +
                  Packed(screen) + "\n");
    // Facts that do not apply to a tape (machine, damage, picture, bank, display, member) appear
    // as null rather than being left out, and passedOver is an empty array.
    EXPECT_EQ(
        cli::InfoJson("d/game.tap", file),
        "{\"file\": \"d/game.tap\", \"kind\": \"tap\", \"machine\": null, \"damage\": null, "
        "\"picture\": null, \"screens\": [{\"number\": 1, \"name\": \"loading\", \"bank\": null, "
        "\"display\": null, \"custom\": false, \"checksumWrong\": true, "
        "\"flashingCells\": 1, \"cellsToCorrect\": 1, \"member\": null, "
        "\"memberMachine\": null, " +
            PackedJson(screen) + "}], \"passedOver\": []}");
}

// A damaged tape with a custom loader's block after its screen, and a
// snapshot's machine.
TEST(InfoReport, DamageCustomBlocksAndMachines) {
    // An all-zero screen, so each screen line reads 0 flashing cells and 0 cells to correct.
    const fixtures::Screen screen{};
    ScreenFile tape{};
    // The three trailing bytes start a TAP block whose little-endian length is 32 but only one
    // byte follows, which is the damage the report names.
    tape.Bytes =
        fixtures::Joined({fixtures::TapFile({fixtures::DataBlock(0xAA, fixtures::BytesOf(screen)),
                                             fixtures::ScreenBlock(screen)}),
                          {0x20, 0x00, 0xFF}});
    // A damaged tape is still read: its screens are listed and the damage goes into the first
    // line.
    ASSERT_EQ(FindScreens(tape).Kind, RefusalKind::None);
    // The damage sits in parentheses after the kind, with its byte offset written with a thousands
    // separator; the custom block's screen is marked "(custom block)".
    EXPECT_EQ(cli::InfoText("t.tap", tape),
              "t.tap: TAP tape (damaged: the block at byte 13,832 runs past the end), 2 screens\n"
              "  screen 1: 0 flashing cells, 0 cells to correct" +
                  Packed(screen) +
                  "\n"
                  "  screen 2 (custom block): 0 flashing cells, 0 cells to correct" +
                  Packed(screen) + "\n");
    // Only the fragments under test are searched for in the JSON; on a miss the whole JSON is
    // printed after the failure.
    const std::string json = cli::InfoJson("t.tap", tape);
    // The damage keeps its thousands separator in JSON, because it is prose, not a number.
    EXPECT_NE(json.find("\"damage\": \"the block at byte 13,832 runs past the end\""),
              std::string::npos)
        << json;
    // A custom block's screen has no name, so "name" is null and "custom" is true.
    EXPECT_NE(json.find("\"number\": 2, \"name\": null, \"bank\": null, \"display\": null, "
                        "\"custom\": true"),
              std::string::npos)
        << json;
    // The snapshot is filled in by hand rather than parsed: Kind, Machine, Bytes and two screens
    // are set directly.
    ScreenFile timex{};
    timex.Kind = ScreenFileKind::Z80;
    timex.Machine = SnapshotMachine::Tc2068;
    timex.Bytes = fixtures::BytesOf(screen);
    timex.Screens.resize(2);
    // The second screen's ScreenAt is the second display file's offset; the first keeps the
    // default, and the text labels them "display file 1" and "display file 2".
    timex.Screens[1].ScreenAt = SecondDisplayOffset;
    EXPECT_EQ(cli::InfoText("t.z80", timex),
              "t.z80: Z80 snapshot (Timex TC2068), 2 screens\n"
              "  screen 1 (display file 1): 0 flashing cells, 0 cells to correct" +
                  Packed(screen) +
                  "\n"
                  "  screen 2 (display file 2): 0 flashing cells, 0 cells to correct" +
                  Packed(screen) + "\n");
    // JSON names the machine with the same words the text puts in parentheses.
    EXPECT_NE(cli::InfoJson("t.z80", timex).find("\"machine\": \"Timex TC2068\""),
              std::string::npos);
}

// A picture: its format, size, scale, border,
// palette or recoloured pixels, and the cells approximated.
TEST(InfoReport, PicturesSayWhatTheirImportMadeOfThem) {
    // One picture import with its format, the text expected inside the parentheses and a fragment
    // expected in the JSON.
    struct Case {
        PictureKind Kind;
        PictureImport Import;
        std::string Facts;
        std::string Json;
    };
    // Builds a PictureImport field by field; ApproximatedCells is filled with `cells` zero
    // entries, because the report shows only how many there are.
    const auto made = [](std::int32_t width, std::int32_t height, std::int32_t scale,
                         std::int32_t borderWidth, std::int32_t borderHeight, SpectrumTone border,
                         const char* palette, std::uint64_t recoloured, std::size_t cells) {
        PictureImport import;
        import.Width = width;
        import.Height = height;
        import.Scale = scale;
        import.BorderWidth = borderWidth;
        import.BorderHeight = borderHeight;
        import.BorderColour = border;
        import.Palette = palette;
        import.RecolouredPixels = recoloured;
        import.ApproximatedCells.assign(cells, 0);
        return import;
    };
    // No border prints "no border" and a null JSON border; border colours come out as their names
    // (1 blue, 14 bright yellow, 0 black); with a null palette the text gives recoloured pixels
    // instead; only the text adds thousands separators (12,345 against 12345).
    const Case cases[] = {
        {PictureKind::Png, made(256, 192, 1, 0, 0, NoBorder, "Inkswap", 0, 0),
         "PNG, 256 x 192 pixels, scale 1, no border, palette Inkswap, 0 cells approximated",
         "{\"format\": \"PNG\", \"width\": 256, \"height\": 192, \"scale\": 1, \"border\": "
         "null, \"palette\": \"Inkswap\", \"recolouredPixels\": 0, \"approximatedCells\": 0}"},
        {PictureKind::Gif, made(704, 592, 2, 48, 52, 1, "0xC0", 0, 1),
         "GIF, 704 x 592 pixels, scale 2, border 48 x 52 blue, palette 0xC0, 1 cell approximated",
         "{\"format\": \"GIF\", \"width\": 704, \"height\": 592, \"scale\": 2, \"border\": "
         "{\"width\": 48, \"height\": 52, \"colour\": \"blue\"}, \"palette\": \"0xC0\", "
         "\"recolouredPixels\": 0, \"approximatedCells\": 1}"},
        {PictureKind::Gif, made(2560, 1920, 8, 32, 24, 14, nullptr, 1, 768),
         "GIF, 2,560 x 1,920 pixels, scale 8, border 32 x 24 bright yellow, 1 pixel recoloured, "
         "768 cells approximated",
         "\"border\": {\"width\": 32, \"height\": 24, \"colour\": \"bright yellow\"}, "
         "\"palette\": null, \"recolouredPixels\": 1, \"approximatedCells\": 768}"},
        {PictureKind::Png, made(320, 240, 1, 32, 24, 0, nullptr, 12345, 2),
         "PNG, 320 x 240 pixels, scale 1, border 32 x 24 black, 12,345 pixels recoloured, 2 cells "
         "approximated",
         "\"colour\": \"black\"}, \"palette\": null, \"recolouredPixels\": 12345"},
    };
    // Each case is a one-screen picture file whose decoded screen is all zero, so the counts are 0
    // and the packed sizes equal those of an empty fixture screen.
    for (const Case& test : cases) {
        ScreenFile file{};
        file.Kind = ScreenFileKind::Picture;
        file.Screens.resize(1);
        // Decoded gets the full ScreenFileSize of zeros, matching the Packed(fixtures::Screen{})
        // sizes expected below.
        file.Screens[0].Decoded.assign(ScreenFileSize, 0);
        file.Picture = test.Import;
        // Kind is set after the copy, since made() never sets it.
        file.Picture.Kind = test.Kind;
        // A picture's facts go in parentheses after the word "picture", before the screen count.
        EXPECT_EQ(cli::InfoText("t", file), "t: picture (" + test.Facts +
                                                "), 1 screen\n"
                                                "  screen 1: 0 flashing cells, 0 cells to correct" +
                                                Packed(fixtures::Screen{}) + "\n");
        const std::string json = cli::InfoJson("t", file);
        EXPECT_NE(json.find("\"kind\": \"picture\""), std::string::npos) << json;
        EXPECT_NE(json.find(test.Json), std::string::npos) << json;
    }
}

// The members passed over, an inner archive's too, each after the path of
// the archive it lies in.
TEST(InfoReport, MembersPassedOverInsideAnArchiveAreNamedByTheirPath) {
    // MemberName of the inner archive is the prefix put before each of its notes in the outer
    // report.
    ScreenFile inner{};
    inner.Kind = ScreenFileKind::Zip;
    inner.MemberName = "inner.zip";
    // An inner archive's notes are reported in the order they are stored.
    inner.Notes = {"game.tzx is encrypted", "notes.txt: not a kind of file Inkswap reads"};
    ScreenFile archive{};
    archive.Kind = ScreenFileKind::Zip;
    archive.Notes = {"readme.txt: not a kind of file Inkswap reads"};
    // push_back copies inner, so the notes and name must be set before this line.
    archive.Members.push_back(inner);
    // The outer archive's own note comes first, then each inner note prefixed by the member name
    // and the separator bytes; with no Screens the count is 0.
    EXPECT_EQ(cli::InfoText("a.zip", archive),
              "a.zip: ZIP archive, 0 screens\n"
              "  passed over: readme.txt: not a kind of file Inkswap reads\n"
              "  passed over: inner.zip \xE2\x80\xBA game.tzx is encrypted\n"
              "  passed over: inner.zip \xE2\x80\xBA notes.txt: not a kind of file Inkswap "
              "reads\n");
    // In JSON, passedOver is one flat array of strings in the same order as the text, with the
    // separator bytes kept raw.
    const std::string json = cli::InfoJson("a.zip", archive);
    EXPECT_NE(json.find("\"passedOver\": [\"readme.txt: not a kind of file Inkswap reads\", "
                        "\"inner.zip \xE2\x80\xBA game.tzx is encrypted\", \"inner.zip "
                        "\xE2\x80\xBA notes.txt: not a kind of file Inkswap reads\"]}"),
              std::string::npos)
        << json;
}

// JsonString quotes a string and turns whatever it holds into valid JSON.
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
