// The command line of inkswap-cli: what each form asks for, and the usage
// errors, each with a message.

#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace inkswap::cli;
using Outcome = Arguments::Outcome;

// Takes only the words after the program name, since every case here starts with the command word.
// Braced lists in the tables bind directly to this vector.
Arguments Read(const std::vector<const char*>& words) {
    return ReadArguments(words);
}

// One export line mixes both option spellings, `--format=gif` and `--scale 3`, and puts options
// before and after the file. Only the non-option word "game.tap" lands in Files.
TEST(CliArguments, WhatEachFormAsksFor) {
    Arguments a = Read({"export", "--scale", "3", "game.tap", "--grid", "--format=gif", "-o",
                        "out.gif", "--screen", "2", "--view", "bitmap"});
    // ASSERT rather than EXPECT, so the field checks below never read a Run from a failed parse.
    // The parser's message is streamed so a failure says why.
    ASSERT_EQ(a.Result, Outcome::Run) << a.Message;
    EXPECT_EQ(a.Run.What, Command::Export);
    EXPECT_EQ(a.Run.Files, std::vector<std::string>{"game.tap"});
    EXPECT_EQ(a.Run.Look.Scale, 3);
    EXPECT_TRUE(a.Run.Look.Grid);
    EXPECT_EQ(a.Run.Look.View, inkswap::BitmapView);
    EXPECT_EQ(a.Run.Format, ImageFormat::Gif);
    EXPECT_EQ(a.Run.Output, "out.gif");
    EXPECT_EQ(a.Run.Screen, 2);

    // Leading "x,y" words become Cells in order, so Cells[1] is 31,23. 31 and 23 are accepted
    // while 32,0 and 0,24 are usage errors below. After "--", "-b.scr" is taken as a file rather
    // than an option, and a lone "-" is a file too.
    a = Read({"correct", "3,4", "31,23", "0,0", "a.scr", "--", "-b.scr", "-"});
    ASSERT_EQ(a.Result, Outcome::Run) << a.Message;
    ASSERT_EQ(a.Run.Cells.size(), 3u);
    EXPECT_EQ(a.Run.Cells[1].X, 31);
    EXPECT_EQ(a.Run.Cells[1].Y, 23);
    EXPECT_EQ(a.Run.Files, (std::vector<std::string>{"a.scr", "-b.scr", "-"}));

    // For insert the first non-option word is the Source, and the remaining two are Files.
    a = Read({"insert", "new.scr", "game.tap", "game.z80", "--all-screens", "--dry-run"});
    ASSERT_EQ(a.Result, Outcome::Run) << a.Message;
    EXPECT_EQ(a.Run.Source, "new.scr");
    EXPECT_EQ(a.Run.Files.size(), 2u);
    EXPECT_TRUE(a.Run.AllScreens && a.Run.DryRun);

    // Neither form needs a command word.
    EXPECT_EQ(Read({"--version"}).Result, Outcome::Version);
    EXPECT_EQ(Read({"--help"}).Result, Outcome::Help);
    // A --help anywhere after a command wins over the files given and records that command in
    // HelpFor. "help export" reaches the same field.
    a = Read({"correct-all", "x.tap", "--help"});
    EXPECT_EQ(a.Result, Outcome::Help);
    EXPECT_EQ(a.HelpFor, Command::CorrectAll);
    EXPECT_EQ(Read({"help", "export"}).HelpFor, Command::Export);
}

// export's palette and border: a colour by number or name, after = or as
// the next word only when that word is a colour; without one, the file's.
TEST(CliArguments, ExportPaletteAndBorder) {
    using inkswap::DisplayPalette;
    // FromFile is the expected BorderFromFile. Border is expected as inkswap::Borderless when no
    // option is given, but as -1 once --palette is given or --border takes no colour.
    struct Case {
        std::vector<const char*> Words;
        DisplayPalette Palette;
        std::int32_t Border;
        bool FromFile;
        std::vector<std::string> Files;
    };
    // Traced values: "magenta" gives 3, "cyan" 5 and "black" 0. "8" and "Red" are not colours, so
    // the bare --border falls back to the file's border and those words become files; "Red"
    // failing shows names are case-sensitive. Although "--border 8" is accepted this way,
    // "--border=8" is a usage error. In the last case "--border=1" is overridden by the later bare
    // --border.
    const Case cases[] = {
        {{"export", "a.scr"}, DisplayPalette::Inkswap, inkswap::Borderless, false, {"a.scr"}},
        {{"export", "--palette", "c0", "a.scr"}, DisplayPalette::C0, -1, false, {"a.scr"}},
        {{"export", "--palette=cd", "a.scr"}, DisplayPalette::CD, -1, false, {"a.scr"}},
        {{"export", "a.scr", "--palette", "d7"}, DisplayPalette::D7, -1, false, {"a.scr"}},
        {{"export", "--palette", "grey", "--border", "2", "a.scr"},
         DisplayPalette::Grey,
         2,
         false,
         {"a.scr"}},
        {{"export", "--border=7", "a.scr"}, DisplayPalette::Inkswap, 7, false, {"a.scr"}},
        {{"export", "--border", "magenta", "a.scr"}, DisplayPalette::Inkswap, 3, false, {"a.scr"}},
        {{"export", "--border=black", "a.scr"}, DisplayPalette::Inkswap, 0, false, {"a.scr"}},
        {{"export", "--border", "a.scr"}, DisplayPalette::Inkswap, -1, true, {"a.scr"}},
        {{"export", "a.scr", "--border"}, DisplayPalette::Inkswap, -1, true, {"a.scr"}},
        // Not a colour: a file.
        {{"export", "--border", "8", "a.scr"}, DisplayPalette::Inkswap, -1, true, {"8", "a.scr"}},
        {{"export", "--border", "Red", "a"}, DisplayPalette::Inkswap, -1, true, {"Red", "a"}},
        // The last --border counts.
        {{"export", "--border", "--border", "cyan", "a.scr"},
         DisplayPalette::Inkswap,
         5,
         false,
         {"a.scr"}},
        {{"export", "--border=1", "--border", "a.scr"},
         DisplayPalette::Inkswap,
         -1,
         true,
         {"a.scr"}},
    };
    // Each case must parse as Run; palette, border, the from-file flag and the file list are then
    // compared.
    for (const Case& test : cases) {
        // The command line is rebuilt as text so a failing case names itself in the output.
        std::string shown;
        for (const char* word : test.Words) {
            shown += std::string(word) + " ";
        }
        const Arguments a = Read(test.Words);
        ASSERT_EQ(a.Result, Outcome::Run) << shown << a.Message;
        EXPECT_EQ(a.Run.Look.Palette, test.Palette) << shown;
        EXPECT_EQ(a.Run.Look.Border, test.Border) << shown;
        EXPECT_EQ(a.Run.BorderFromFile, test.FromFile) << shown;
        EXPECT_EQ(a.Run.Files, test.Files) << shown;
    }
}

// import: new screens, or one picture into a file; its options.
TEST(CliArguments, ImportForms) {
    using inkswap::ImportEncoding;
    // Into and Screen are optional, and nullopt is expected whenever the option is absent.
    struct Case {
        std::vector<const char*> Words;
        std::vector<std::string> Pictures;
        std::optional<std::string> Into;
        std::optional<std::int32_t> Screen;
        ImportEncoding Encoding;
        bool ListCells;
        bool DryRun;
    };
    // Without --encoding the expected encoding is FewestInk. The cases accept "-" both as a
    // picture and as the --into target, and accept --output-dir with --force alongside --into
    // game.tap. In contrast, --output-dir with "--into -" is an error below.
    const Case cases[] = {
        {{"import", "a.png", "b.gif", "c.bmp", "--output-dir", "out"},
         {"a.png", "b.gif", "c.bmp"},
         std::nullopt,
         std::nullopt,
         ImportEncoding::FewestInk,
         false,
         false},
        {{"import", "-o", "title.scr", "--encoding=darker-paper", "--list-cells", "title.png"},
         {"title.png"},
         std::nullopt,
         std::nullopt,
         ImportEncoding::DarkerPaper,
         true,
         false},
        {{"import", "title.png", "--into", "game.tap", "--screen", "2", "--encoding", "keep"},
         {"title.png"},
         "game.tap",
         2,
         ImportEncoding::Keep,
         false,
         false},
        {{"import", "-", "--into=game.tap", "--dry-run", "--encoding", "fewest-ink"},
         {"-"},
         "game.tap",
         std::nullopt,
         ImportEncoding::FewestInk,
         false,
         true},
        {{"import", "title.png", "--into", "-", "-o", "-"},
         {"title.png"},
         "-",
         std::nullopt,
         ImportEncoding::FewestInk,
         false,
         false},
        {{"import", "title.png", "--into", "game.tap", "--output-dir", "out", "--force"},
         {"title.png"},
         "game.tap",
         std::nullopt,
         ImportEncoding::FewestInk,
         false,
         false},
    };
    for (const Case& test : cases) {
        const Arguments a = Read(test.Words);
        // Words[1] is the first word after "import", enough to tell the cases apart in a failure.
        ASSERT_EQ(a.Result, Outcome::Run) << test.Words[1] << ": " << a.Message;
        EXPECT_EQ(a.Run.What, Command::Import);
        EXPECT_EQ(a.Run.Files, test.Pictures);
        EXPECT_EQ(a.Run.Into, test.Into);
        EXPECT_EQ(a.Run.Screen, test.Screen);
        EXPECT_EQ(a.Run.Encoding, test.Encoding);
        EXPECT_EQ(a.Run.ListCells, test.ListCells);
        EXPECT_EQ(a.Run.DryRun, test.DryRun);
    }
    // CommandName maps the enum back to the same word the parser accepts.
    EXPECT_EQ(Read({"help", "import"}).HelpFor, Command::Import);
    EXPECT_STREQ(CommandName(Command::Import), "import");
}

// Each line must be rejected as UsageError, not parsed as Run or Help. Examples: scale 9 fails
// where 3 passes, "gray" fails where "grey" passes, screen 0 fails where 2 passes, and --palette
// or --border given to extract fail though export takes them.
TEST(CliArguments, UsageErrorsSayWhy) {
    const std::vector<std::vector<const char*>> lines = {
        {},
        {"frobnicate", "a.scr"},
        {"info"},
        {"info", "--scale", "2", "a.scr"},
        {"export", "--scale", "9", "a.scr"},
        {"export", "--scale", "two", "a.scr"},
        {"export", "--format", "bmp", "a.scr"},
        {"export", "--view", "sepia", "a.scr"},
        {"export", "--palette", "gray", "a.scr"},
        {"export", "--palette", "a.scr"},
        {"export", "--palette=", "a.scr"},
        {"export", "--border=8", "a.scr"},
        {"export", "--border=", "a.scr"},
        {"export", "--border=pink", "a.scr"},
        {"extract", "--border", "a.scr"},
        {"extract", "--palette", "c0", "a.scr"},
        {"export", "--screen", "0", "a.scr"},
        {"export", "--screen"},
        {"export", "--grid=yes", "a.scr"},
        {"export", "-o", "x.png", "a.scr", "b.scr"},
        {"export", "-o", "x.png", "--all-screens", "a.tap"},
        {"export", "-"},
        {"export", "--screen", "2", "--all-screens", "a.tap"},
        {"extract", "-o", "x.scr", "--output-dir", "d", "a.tap"},
        {"correct", "a.scr"},
        {"correct", "32,0", "a.scr"},
        {"correct", "0,24", "a.scr"},
        {"correct-all", "-", "-"},
        {"correct-all", "--output-dir", "d", "-"},
        {"insert", "new.scr"},
        {"insert", "-", "-"},
        {"import", "a.png"},                                            // nowhere to go
        {"import", "a.png", "b.png", "-o", "a.scr"},                    // -o for two
        {"import", "a.png", "--output-dir", "d", "--encoding", "keep"}, // nothing to keep
        {"import", "a.png", "--output-dir", "d", "--screen", "2"},      // no file to choose in
        {"import", "a.png", "b.png", "--into", "game.tap"},             // two into one
        {"import", "a.png", "--into", "game.tap", "--all-screens"},
        {"import", "a.png", "--into", "game.tap", "--encoding", "darkest"},
        {"import", "a.png", "--into", "game.tap", "--encoding"},
        {"import", "a.png", "--into"},
        {"import", "--into", "game.tap"},
        {"import", "-", "--into", "-", "-o", "x.tap"},
        {"import", "-", "--output-dir", "d"},
        {"import", "a.png", "--into", "-", "--output-dir", "d"},
        {"import", "a.png", "--list-cells=yes", "-o", "a.scr"},
        {"import", "a.png", "--scale", "2", "-o", "a.scr"},
    };
    for (const auto& line : lines) {
        std::string shown;
        for (const char* word : line) {
            shown += std::string(word) + " ";
        }
        const Arguments a = Read(line);
        EXPECT_EQ(a.Result, Outcome::UsageError) << shown;
        // An empty command line is the one case expected to give an empty message; every other
        // rejection must carry text.
        EXPECT_EQ(a.Message.empty(), line.empty()) << shown << ": " << a.Message;
    }
}

} // namespace
