/*
 * Checks the single status line that FormatStatusLine builds from StatusFacts, and the helpers
 * that feed it. Tests first build facts with MakeStatusFacts, optionally add a screen label from
 * FormatScreenLabel, a picture note from FormatPictureNote or a packed size, then compare the
 * formatted text with an exact string. The status line shows the file part, then any note, packed
 * size and cell part. Several tests also check that StatusFacts equality changes exactly when the
 * formatted line does.
 */
#include "container/status_line.h"

#include "screen/screen_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

using namespace inkswap;

// Formats facts into a fresh buffer and returns it read as a C string, so a missing terminator
// would show up as trailing '#' characters in the compared string.
std::string Line(const StatusFacts& facts) {
    StatusText text;
    text.fill('#'); // what is not written stays visible
    FormatStatusLine(facts, text);
    return text.data();
}

// Builds an all-zero screen file whose only set byte is the attribute of cell (x, y), so
// CellFactsOf can only read that one value.
std::array<std::uint8_t, ScreenFileSize> ScreenWithAttribute(std::int32_t x, std::int32_t y,
                                                             std::uint8_t attribute) {
    std::array<std::uint8_t, ScreenFileSize> screen{};
    screen[static_cast<std::size_t>(CellAttributeOffset(x, y))] = attribute;
    return screen;
}

// A null or empty path reads "No file", and both '\\' and '/' count as folder separators. A set
// Modified flag appends " *", and multi-byte and '&' characters pass through unchanged.
TEST(StatusLine, FilePartNamesTheFileWithoutItsFolder) {
    struct Case {
        const char* Path;
        bool Modified;
        const char* Expected;
    };
    const Case cases[] = {
        {nullptr, false, "No file"},
        {"", false, "No file"},
        {"D:\\screens\\title.scr", false, "title.scr"},
        {"D:\\screens\\title.scr", true, "title.scr *"},
        {"Z:\\tmp\\my pictures/\xd0\x96 one.scr", true, "\xd0\x96 one.scr *"},
        {"plain.scr", false, "plain.scr"},
        {"C:\\a&b.scr", false, "a&b.scr"},
    };
    // The streamed path names the failing case, with "(null)" substituted because streaming a null
    // char pointer is undefined.
    for (const Case& c : cases) {
        EXPECT_EQ(Line(MakeStatusFacts(c.Path, nullptr, c.Modified, false, {})), c.Expected)
            << (c.Path != nullptr ? c.Path : "(null)");
    }
}

// Worked example for (13, 9) with attribute 0x3A: ink is bits 0-2 = 2, paper is bits 3-5 = 7,
// bright is bit 6 = 0 and flash is bit 7 = 0. The attribute address is 22528 + 9*32 + 13 = 22829.
// The pixel address of the cell's top row is 16384 + ((9 & 0x18) << 8) + ((9 & 7) << 5) + 13 =
// 16384 + 2048 + 32 + 13 = 18477.
TEST(StatusLine, CellPartGivesColoursFlagsAndSpectrumAddresses) {
    struct Case {
        std::int32_t X, Y;
        std::uint8_t Attribute;
        const char* Expected;
    };
    const Case cases[] = {
        {13, 9, 0x3A,
         "title.scr | x:13 y:9 | ink 2 (red) | paper 7 (white) | bright 0 | flash 0 | "
         "pixels 18477 ($482D) | attribute 22829 ($592D)"},
        {0, 0, 0xC0,
         "title.scr | x:0 y:0 | ink 0 (black) | paper 0 (black) | bright 1 | flash 1 | "
         "pixels 16384 ($4000) | attribute 22528 ($5800)"},
        {31, 23, 0x4F,
         "title.scr | x:31 y:23 | ink 7 (white) | paper 1 (blue) | bright 1 | flash 0 | "
         "pixels 20735 ($50FF) | attribute 23295 ($5AFF)"},
        {5, 12, 0xA3,
         "title.scr | x:5 y:12 | ink 3 (magenta) | paper 4 (green) | bright 0 | flash 1 | "
         "pixels 18565 ($4885) | attribute 22917 ($5985)"},
        {8, 16, 0x35,
         "title.scr | x:8 y:16 | ink 5 (cyan) | paper 6 (yellow) | bright 0 | flash 0 | "
         "pixels 20488 ($5008) | attribute 23048 ($5A08)"},
    };
    for (const Case& c : cases) {
        const auto screen = ScreenWithAttribute(c.X, c.Y, c.Attribute);
        const CellFacts cell = CellFactsOf(screen.data(), c.X, c.Y);
        // The cell part appears only because the fourth argument is true; the folder "C:\\" is
        // dropped from the name.
        EXPECT_EQ(Line(MakeStatusFacts("C:\\title.scr", nullptr, false, true, cell)), c.Expected);
    }
}

// Coordinates outside 0..31 by 0..23 give an Attribute of -1, and the line then shows the place
// but no colours or addresses.
TEST(StatusLine, ACellOffTheScreenShowsOnlyItsPlace) {
    const std::array<std::uint8_t, ScreenFileSize> screen{};
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {32, 5}, {4, 24}}) {
        const CellFacts cell = CellFactsOf(screen.data(), x, y);
        EXPECT_EQ(cell.Attribute, -1);
        EXPECT_EQ(Line(MakeStatusFacts(nullptr, nullptr, false, true, cell)),
                  "No file | x:" + std::to_string(x) + " y:" + std::to_string(y));
    }
}

// Takes facts by value and returns a copy with the packed part enabled, leaving the caller's facts
// untouched.
StatusFacts WithPackedSize(StatusFacts facts, Packer packer, std::size_t bytes) {
    facts.Packed = {true, packer, bytes};
    return facts;
}

// Equality must track the visible text: a different folder alone compares equal because only the
// bare file name is kept. Every other listed change must also change the formatted line.
TEST(StatusLine, FactsDifferExactlyWhenTheLineWould) {
    const CellFacts cell{13, 9, 0x3A};
    const StatusFacts base = MakeStatusFacts("C:\\a\\title.scr", nullptr, false, true, cell);
    struct Case {
        const char* What;
        StatusFacts Other;
        bool Same;
    };
    const Case cases[] = {
        {"the same file in another folder",
         MakeStatusFacts("D:\\title.scr", nullptr, false, true, cell), true},
        {"another file", MakeStatusFacts("C:\\a\\titles.scr", nullptr, false, true, cell), false},
        {"modified", MakeStatusFacts("C:\\a\\title.scr", nullptr, true, true, cell), false},
        {"no cell yet", MakeStatusFacts("C:\\a\\title.scr", nullptr, false, false, cell), false},
        {"another cell", MakeStatusFacts("C:\\a\\title.scr", nullptr, false, true, {14, 9, 0x3A}),
         false},
        {"another attribute",
         MakeStatusFacts("C:\\a\\title.scr", nullptr, false, true, {13, 9, 0x3B}), false},
        {"a screen of the file",
         MakeStatusFacts("C:\\a\\title.scr", ": screen 1 of 2", false, true, cell), false},
        {"a packed size", WithPackedSize(base, Packer::Zx0, 3412), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base == c.Other, c.Same) << c.What;
        // Comparing the formatted lines as well catches a fact that alters equality without
        // altering the text, or the reverse.
        EXPECT_EQ(Line(base) == Line(c.Other), c.Same) << c.What;
    }
}

// Which screen of its file the picture is, as the status line names it.
TEST(StatusLine, AScreenOfATapeIsNamedByItsNumberAndName) {
    // A three-screen tape: screen 1 has no name, screen 2 is named and screen 3 is named with a
    // bad checksum.
    ScreenFile tape{};
    tape.Kind = ScreenFileKind::Tap;
    tape.Screens.resize(3);
    std::snprintf(tape.Screens[1].Name.data(), ScreenNameCapacity, "loading");
    tape.Screens[2].ChecksumWrong = true;
    std::snprintf(tape.Screens[2].Name.data(), ScreenNameCapacity, "\u00A9 1984");
    ScreenFile raw{};
    raw.Screens.resize(1);
    ScreenFile plus3 = raw;
    plus3.Kind = ScreenFileKind::Plus3Dos;
    // Copies tape but changes Kind, and the case below still expects "screen 3 of 3", so numbering
    // is checked for this kind as well as for a tape.
    ScreenFile tzx = tape;
    tzx.Kind = ScreenFileKind::Tzx;
    // Custom loaders' blocks, their checksum right and wrong, in a damaged
    // tape.
    ScreenFile custom = tape;
    custom.Screens[1].Custom = true;
    custom.Screens[2].Custom = true;
    // Any non-empty Damage text adds only "(damaged)" to the label; the text itself is not shown.
    custom.Damage = "the block at byte 7,000 runs past the end";
    ScreenFile bitmap = raw;
    bitmap.Kind = ScreenFileKind::Bitmap;
    ScreenFile damagedRaw = plus3;
    damagedRaw.Damage = "its +3DOS header's checksum is wrong";
    struct Case {
        const ScreenFile* File;
        std::size_t Index;
        bool Modified;
        const char* Expected;
    };
    // Raw and +3DOS files holding one screen get no screen part, and an index past the end gives
    // no label at all. A custom block with a wrong checksum gets the longer "kept" explanation.
    const Case cases[] = {
        {&tape, 0, false, "game.tap: screen 1 of 3"},
        {&tape, 1, true, "game.tap: screen 2 of 3 \"loading\" *"},
        {&tzx, 2, false, "game.tap: screen 3 of 3 \"\u00A9 1984\" (checksum wrong)"},
        {&raw, 0, true, "game.tap *"},
        {&plus3, 0, false, "game.tap"},
        {&tape, 3, false, "game.tap"}, // no such screen: nothing to name
        {&custom, 1, true, "game.tap: screen 2 of 3 \"loading\" (custom block) (damaged) *"},
        {&custom, 2, false,
         "game.tap: screen 3 of 3 \"\u00A9 1984\" (custom block) (checksum wrong, kept: its "
         "loader's own check may reject the change) (damaged)"},
        {&bitmap, 0, false, "game.tap (bitmap only)"},
        {&damagedRaw, 0, false, "game.tap (damaged)"},
    };
    for (const Case& c : cases) {
        ScreenLabel label;
        // Pre-filling exposes a label that FormatScreenLabel leaves unterminated.
        label.fill('#');
        FormatScreenLabel(*c.File, c.Index, label);
        // The file part comes from the path, so every case reads "game.tap" whatever the file's
        // kind; the label follows it and comes before " *".
        EXPECT_EQ(Line(MakeStatusFacts("D:\\game.tap", label.data(), c.Modified, false, {})),
                  c.Expected);
    }
}

TEST(StatusLine, ASnapshotsScreenIsNamedByItsMachineAndPlace) {
    ScreenFile z80{};
    z80.Kind = ScreenFileKind::Z80;
    z80.Machine = SnapshotMachine::Plus3;
    // Each screen records its memory bank, and the label names that bank.
    z80.Screens.resize(2);
    z80.Screens[0].Bank = 7;
    z80.Screens[1].Bank = 5;
    ScreenFile sna{};
    sna.Kind = ScreenFileKind::Sna;
    sna.Machine = SnapshotMachine::Spectrum48;
    // A 48K snapshot has one screen and no bank, so its label names only the machine.
    sna.Screens.resize(1);
    // Copies the z80 screens so the 128K label still finds bank 7.
    ScreenFile sna128 = z80;
    sna128.Kind = ScreenFileKind::Sna;
    sna128.Machine = SnapshotMachine::Family128;
    ScreenFile timex{};
    timex.Kind = ScreenFileKind::Szx;
    timex.Machine = SnapshotMachine::Tc2048;
    timex.Screens.resize(2);
    // A screen at SecondDisplayOffset is labelled "display file 2", while the other screen keeps
    // the default place and reads "display file 1".
    timex.Screens[0].ScreenAt = SecondDisplayOffset;
    timex.Damage = "the chunk at byte 8 runs past the end";
    struct Case {
        const ScreenFile* File;
        std::size_t Index;
        const char* Expected;
    };
    const Case cases[] = {
        {&z80, 0, "game.z80 (Spectrum +3): screen in bank 7"},
        {&z80, 1, "game.z80 (Spectrum +3): screen in bank 5 *"},
        {&sna, 0, "game.z80 (Spectrum 48K)"},
        {&sna128, 0, "game.z80 (128K): screen in bank 7"},
        {&timex, 0, "game.z80 (Timex TC2048): display file 2 (damaged)"},
        {&timex, 1, "game.z80 (Timex TC2048): display file 1 (damaged) *"},
    };
    for (const Case& c : cases) {
        ScreenLabel label;
        FormatScreenLabel(*c.File, c.Index, label);
        // Only the second screen of each file is marked modified, so " *" appears in those cases
        // alone.
        EXPECT_EQ(Line(MakeStatusFacts("D:\\game.z80", label.data(), c.Index == 1, false, {})),
                  c.Expected);
    }
}

// The note reads only the number of approximated cells, so the vector is filled with zeros of the
// requested length.
PictureImport ImportOf(std::int32_t scale, SpectrumTone border, std::size_t approximated,
                       std::uint64_t recoloured) {
    PictureImport import;
    import.Scale = scale;
    import.BorderColour = border;
    import.ApproximatedCells.assign(approximated, 0);
    import.RecolouredPixels = recoloured;
    return import;
}

// A picture opened as a screen: how it read, then the note on its cells
// and colours, before the cell part.
TEST(StatusLine, APictureOpenedSaysHowItReadAndWhatItsImportChanged) {
    struct Case {
        PictureImport Import;
        bool Modified;
        const char* Expected;
    };
    // Counts of exactly one use the singular "cell" and "pixel", and larger counts get thousands
    // separators. For example, 49152 is every pixel of a 256 by 192 screen and prints as "49,152".
    const Case cases[] = {
        {ImportOf(2, 1, 12, 0), true,
         "title.png (picture, 2x, border blue) * | 12 cells approximated, 0 pixels recoloured"},
        {ImportOf(1, NoBorder, 1, 1), true,
         "title.png (picture, 1x, no border) * | 1 cell approximated, 1 pixel recoloured"},
        {ImportOf(8, 0, 0, 49152), false,
         "title.png (picture, 8x, border black) | 0 cells approximated, 49,152 pixels "
         "recoloured"},
        {ImportOf(3, 13, 768, 2), true,
         "title.png (picture, 3x, border bright cyan) * | 768 cells approximated, 2 pixels "
         "recoloured"},
    };
    for (const Case& c : cases) {
        ScreenFile picture{};
        picture.Kind = ScreenFileKind::Picture;
        picture.Screens.resize(1);
        picture.Picture = c.Import;
        ScreenLabel label;
        FormatScreenLabel(picture, 0, label);
        // The picture label puts scale and border before " *", and the note follows after " | ".
        StatusFacts facts =
            MakeStatusFacts("D:\\art\\title.png", label.data(), c.Modified, false, {});
        // A null name gives the bare counts note; with a name, the note starts "<name> imported
        // (...)".
        FormatPictureNote(nullptr, c.Import, facts.Note);
        EXPECT_EQ(Line(facts), c.Expected);
    }
}

TEST(StatusLine, APictureImportedIntoAScreenIsNamedInItsNote) {
    ScreenLabel label;
    ScreenFile tape{};
    tape.Kind = ScreenFileKind::Tap;
    tape.Screens.resize(2);
    FormatScreenLabel(tape, 1, label);
    // Attribute -1 marks a cell with no readable colours, so the line ends with the place alone,
    // after the note.
    StatusFacts facts = MakeStatusFacts("D:\\game.tap", label.data(), true, true, {3, 2, -1});
    FormatPictureNote("D:\\art\\edited title.gif", ImportOf(2, 9, 3, 40), facts.Note);
    EXPECT_EQ(Line(facts), "game.tap: screen 2 of 2 * | edited title.gif imported (2x, border "
                           "bright blue): 3 cells approximated, 40 pixels recoloured | x:3 y:2");
}

TEST(StatusLine, ALongPictureNameIsCutButNotWhatFollowsIt) {
    // After "C:\\" the name starts with "xy", followed by two-byte characters until the path is 10
    // bytes beyond the note's capacity, so the name cannot fit whole.
    std::string path = "C:\\xy";
    while (path.size() < PictureNoteCapacity + 10) {
        path += "\xd0\x96";
    }
    PictureNote note;
    FormatPictureNote(path.c_str(), ImportOf(1, NoBorder, 5, 6), note);
    const std::string text = note.data();
    const std::string tail = " imported (1x, no border): 5 cells approximated, 6 pixels recoloured";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_LT(text.size(), PictureNoteCapacity);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    const std::string name = text.substr(0, text.size() - tail.size());
    // "xy" plus whole two-byte characters always has an even length, so an odd length means a
    // character was split.
    EXPECT_EQ(name.size() % 2, 0u) << "\"xy\" and whole two-byte characters";
    // The kept name must be a prefix of the path after its 3-byte "C:\\" folder.
    EXPECT_EQ(path.compare(3, name.size(), name), 0);
}

TEST(StatusLine, FactsDifferInTheirNote) {
    StatusFacts noted = MakeStatusFacts("C:\\title.png", nullptr, true, false, {});
    const StatusFacts plain = noted;
    // Both notes come from the same plain facts and differ only by one approximated cell, so
    // equality has to compare the note text itself.
    FormatPictureNote(nullptr, ImportOf(1, NoBorder, 0, 0), noted.Note);
    StatusFacts other = plain;
    FormatPictureNote(nullptr, ImportOf(1, NoBorder, 1, 0), other.Note);
    EXPECT_FALSE(noted == plain);
    EXPECT_FALSE(noted == other);
    EXPECT_NE(Line(noted), Line(other));
}

// The packed size follows the file part and its note, before the cell.
TEST(StatusLine, ThePackedSizeNamesItsPackerAndComesBeforeTheCell) {
    StatusFacts facts = MakeStatusFacts("C:\\title.scr", nullptr, true, true, {13, 9, 0x3A});
    // Eleven bytes copy the ten visible characters plus the terminator, giving a hand-written
    // note.
    std::copy_n("border red", 11, facts.Note.data());
    EXPECT_EQ(Line(WithPackedSize(facts, Packer::RcsZx0, 2870)),
              "title.scr * | border red | RCS+ZX0 2,870 bytes | x:13 y:9 | ink 2 (red) | "
              "paper 7 (white) | bright 0 | flash 0 | pixels 18477 ($482D) | "
              "attribute 22829 ($592D)");
    const StatusFacts plain = MakeStatusFacts("C:\\title.scr", nullptr, false, false, {});
    // With no note, no modification and no cell, the packed size directly follows the file name;
    // sizes under 1,000 get no separator.
    EXPECT_EQ(Line(WithPackedSize(plain, Packer::Zx0, 985)), "title.scr | ZX0 985 bytes");
    struct Case {
        const char* What;
        StatusFacts Other;
        bool Same;
    };
    const StatusFacts base = WithPackedSize(plain, Packer::Zx0, 3412);
    const Case cases[] = {
        {"the same size", WithPackedSize(plain, Packer::Zx0, 3412), true},
        {"another size", WithPackedSize(plain, Packer::Zx0, 3411), false},
        {"another packer", WithPackedSize(plain, Packer::RcsZx0, 3412), false},
        {"none", plain, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base == c.Other, c.Same) << c.What;
        // Both comparison orders are tested because only the base has the packed flag set in the
        // "none" case.
        EXPECT_EQ(c.Other == base, c.Same) << c.What;
        EXPECT_EQ(Line(base) == Line(c.Other), c.Same) << c.What;
    }
}

TEST(StatusLine, ALongNameIsCutBeforeACharacterThatDoesNotFit) {
    // Two-byte characters from an odd offset: the cut would fall inside one.
    std::string path = "C:\\xy";
    // Like the picture-note case, the cut would otherwise land in the middle of a two-byte
    // character.
    while (path.size() < StatusFileNameCapacity + 10) {
        path += "\xd0\x96";
    }
    const StatusFacts facts = MakeStatusFacts(path.c_str(), nullptr, false, false, {});
    const std::string name = facts.FileName.data();
    EXPECT_LT(name.size(), StatusFileNameCapacity);
    EXPECT_EQ(name.size() % 2, 0u) << "\"xy\" and whole two-byte characters";
    EXPECT_EQ(path.compare(3, name.size(), name), 0);
    // With no label, note or cell, the whole line is just the shortened name.
    EXPECT_EQ(Line(facts), name);
}

} // namespace
