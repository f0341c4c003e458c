#pragma once
// The command line of inkswap-cli, read into what the run is to do:
//
//     inkswap-cli COMMAND [OPTIONS] FILE...
//
// Options may come anywhere after the command, as `--name value`,
// `--name=value` or `-o value`; `--` ends them. A command line that cannot
// be read (an unknown command or option, a missing or bad value, options
// that cannot go together) is a usage error with a message that says why.

#include "packing/screen_packer.h"
#include "screen/indexed_picture.h"
#include "screen/picture_import.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace inkswap::cli {

enum class Command {
    Info,
    CorrectAll,
    Correct,
    Export,
    Extract,
    Insert,
    Import,
    Pack,
    CorrectForSize
};

enum class ImageFormat { Png, Gif };

struct Cell {
    std::int32_t X;
    std::int32_t Y;
};

inline constexpr char StandardStream[] = "-"; // as a file: standard input or output

struct Invocation {
    Command What = Command::Info;
    std::vector<std::string> Files;  // of import: the pictures
    std::vector<Cell> Cells;         // correct
    std::string Source;              // insert: the file whose screen goes in
    std::optional<std::string> Into; // import: the file whose screen the picture replaces
    ImportEncoding Encoding = ImportEncoding::FewestInk;
    bool ListCells = false;             // import: the approximated cells on the result line
    std::optional<std::int32_t> Screen; // 1-based; none: the first
    bool AllScreens = false;
    bool DryRun = false;
    bool Json = false;
    bool Force = false;
    std::optional<std::string> Output;
    std::optional<std::string> OutputDir;
    ImageFormat Format = ImageFormat::Png;
    PictureLook Look;             // export: Look.Border the colour given to --border
    bool BorderFromFile = false;  // export: --border without a colour, the file's
    Packer Packing = Packer::Zx0; // pack, correct-for-size
    bool CleanHidden = false;     // correct-for-size: hidden cells' bitmaps free too
};

struct Arguments {
    enum class Outcome { Run, Help, Version, UsageError } Result = Outcome::Run;
    Invocation Run;
    std::optional<Command> HelpFor; // Help: a command's, or the program's
    std::optional<Command> Given;   // the command named, when it is one
    std::string Message;            // UsageError: what is wrong; empty: no command at all
};

Arguments ReadArguments(std::span<const char* const> arguments);

// The command's name as typed ("correct-all").
const char* CommandName(Command command);

} // namespace inkswap::cli
