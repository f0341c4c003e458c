/*
 * Reads inkswap-cli's arguments into an Arguments value. The first word picks a CommandInfo from a
 * table that also lists the options that command accepts. The rest are split into options, each
 * handed with its value to Reader::Option, which writes into the Invocation, and operands, which
 * are collected and taken only after every option by TakeOperands. CheckCombinations then refuses
 * options that cannot go together. Every refusal goes through Reader::Fail, which sets UsageError
 * and the message, and the first refusal ends the reading.
 */
#include "cli/arguments.h"

#include "container/status_line.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>

namespace inkswap::cli {

namespace {

struct CommandInfo {
    Command What;
    const char* Name;
    // Each list starts and ends with a space, so Accepts can match whole words only.
    const char* Options; // the options it takes, each between spaces
};

const CommandInfo Commands[] = {
    {Command::Info, "info", " --json "},
    {Command::CorrectAll, "correct-all",
     " --screen --all-screens --dry-run -o --output --output-dir --force "},
    {Command::Correct, "correct",
     " --screen --all-screens --dry-run -o --output --output-dir --force "},
    {Command::Export, "export",
     " --format --scale --view --grid --palette --border --screen --all-screens -o --output "
     "--output-dir --force "},
    {Command::Extract, "extract", " --screen --all-screens -o --output --output-dir --force "},
    {Command::Insert, "insert",
     " --screen --all-screens --dry-run -o --output --output-dir --force "},
    {Command::Import, "import",
     " --into --screen --encoding --list-cells --dry-run -o --output --output-dir --force "},
    {Command::Pack, "pack", " --packer --screen --all-screens -o --output --output-dir --force "},
    {Command::CorrectForSize, "correct-for-size",
     " --packer --clean-hidden --screen --all-screens --dry-run -o --output --output-dir --force "},
};

struct EncodingName {
    ImportEncoding Encoding;
    const char* Name;
};

// The names ReadEncoding matches exactly.
const EncodingName Encodings[] = {
    {ImportEncoding::FewestInk, "fewest-ink"},
    {ImportEncoding::DarkerPaper, "darker-paper"},
    {ImportEncoding::Keep, "keep"},
};

// The options that take a value.
bool TakesValue(std::string_view option) {
    // Any accepted option that is neither here nor in TakesOptionalValue is a flag, set at the end
    // of Reader::Option.
    return option == "--screen" || option == "-o" || option == "--output" ||
           option == "--output-dir" || option == "--format" || option == "--scale" ||
           option == "--view" || option == "--into" || option == "--encoding" ||
           option == "--palette" || option == "--packer";
}

// The options whose value may be left out: --border's colour.
bool TakesOptionalValue(std::string_view option) {
    return option == "--border";
}

// Accepts relies on every Options list starting with a space, so at is at least 1 for an option
// that begins with '-'. Only the first occurrence is checked, so an option must not appear inside
// one listed before it. For example, "--screen" in " --screen --all-screens ..." is found at 1,
// with spaces at 0 and 9, and is accepted.
bool Accepts(const CommandInfo& command, std::string_view option) {
    const std::string_view options = command.Options;
    const std::size_t at = options.find(option);
    return at != std::string_view::npos && options[at - 1] == ' ' &&
           options[at + option.size()] == ' ';
}

// The whole text must be a number. Empty text, a leading '+', spaces and values outside int32 are
// refused, while a leading '-' is read.
bool ReadNumber(std::string_view text, std::int32_t& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

// "X,Y" with X 0..31 and Y 0..23; false for anything else.
bool ReadCell(std::string_view text, Cell& cell) {
    // Does not check the ranges: TakeOperands checks them after reading.
    const std::size_t comma = text.find(',');
    return comma != std::string_view::npos && ReadNumber(text.substr(0, comma), cell.X) &&
           ReadNumber(text.substr(comma + 1), cell.Y);
}

// Requires digits on both sides of the first comma and nothing but digits and commas. "1,2,3"
// passes here but then fails ReadCell, because "2,3" is not a whole number. No '-' is allowed, so
// a cell's numbers are never negative.
bool LooksLikeCell(std::string_view text) {
    const std::size_t comma = text.find(',');
    return comma != std::string_view::npos && comma > 0 && comma + 1 < text.size() &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ',' || (c >= '0' && c <= '9'); });
}

// A border colour: its number 0..7 or its name as the status line gives
// it ("red").
bool ReadBorderColour(std::string_view text, std::int32_t& colour) {
    // Tries each of the 8 colours by its status-line name or by its single digit, so "8" and "07"
    // are refused.
    for (std::int32_t number = 0; number < 8; ++number) {
        if (text == ColourName(number) || (text.size() == 1 && text[0] == '0' + number)) {
            colour = number;
            return true;
        }
    }
    return false;
}

// The keys of a table's entries as a usage message lists them: "inkswap,
// c0, cd, d7 or grey".
template <typename Entry, std::size_t Count>
std::string ChoicesOf(const Entry (&table)[Count]) {
    // The first entry has no separator, the last gets " or " and the others ", ": three keys a, b,
    // c give "a, b or c". The table's entries must have a Key member.
    std::string choices;
    for (std::size_t i = 0; i < Count; ++i) {
        choices += i == 0 ? "" : i + 1 == Count ? " or " : ", ";
        choices += table[i].Key;
    }
    return choices;
}

bool ReadEncoding(std::string_view text, ImportEncoding& encoding) {
    for (const EncodingName& named : Encodings) {
        if (text == named.Name) {
            encoding = named.Encoding;
            return true;
        }
    }
    return false;
}

// Writes every value it reads into the Arguments it was given, which outlives it in ReadArguments.
class Reader {
public:
    explicit Reader(Arguments& result) : result_(result) {}

    // Returns false so that callers can return its result directly.
    bool Fail(std::string message) {
        result_.Result = Arguments::Outcome::UsageError;
        result_.Message = std::move(message);
        return false;
    }

    // Accepts has already filtered the option, and its value is already split off. An option seen
    // twice is harmless: a value option keeps its last value, and a flag is only ever ORed to
    // true.
    bool Option(std::string_view option, std::string_view value) {
        Invocation& run = result_.Run;
        if (option == "--screen") {
            std::int32_t screen = 0;
            // Screens are 1-based, so 0 and negative numbers are refused.
            if (!ReadNumber(value, screen) || screen < 1) {
                return Fail("--screen wants a screen number from 1, not '" + std::string(value) +
                            "'");
            }
            run.Screen = screen;
            return true;
        }
        if (option == "--scale") {
            // Scale is written before the range check. On failure it holds the bad value, but the
            // usage error ends the run.
            return ReadNumber(value, run.Look.Scale) && run.Look.Scale >= SmallestScale &&
                           run.Look.Scale <= LargestScale
                       ? true
                       : Fail("--scale wants 1 to 8, not '" + std::string(value) + "'");
        }
        if (option == "--format") {
            if (value != "png" && value != "gif") {
                return Fail("--format wants png or gif, not '" + std::string(value) + "'");
            }
            run.Format = value == "png" ? ImageFormat::Png : ImageFormat::Gif;
            return true;
        }
        if (option == "--view") {
            if (value != "colour" && value != "color" && value != "bitmap") {
                return Fail("--view wants colour or bitmap, not '" + std::string(value) + "'");
            }
            // Both spellings "colour" and "color" give the colour view.
            run.Look.View = value == "bitmap" ? BitmapView : ColourView;
            return true;
        }
        if (option == "--palette") {
            return FindDisplayPalette(value, run.Look.Palette)
                       ? true
                       : Fail("--palette wants " + ChoicesOf(DisplayPaletteNames) + ", not '" +
                              std::string(value) + "'");
        }
        if (option == "--packer") {
            const PackerInfo* packer = FindPacker(value);
            if (packer == nullptr) {
                return Fail("--packer wants " + ChoicesOf(Packers) + ", not '" +
                            std::string(value) + "'");
            }
            run.Packing = packer->Kind;
            return true;
        }
        if (option == "--border") {
            // No colour: the file's, when the screen is known.
            run.BorderFromFile = value.empty();
            // The border is reset first, so that a bare --border after a coloured one leaves no
            // colour behind. An empty value here can only mean the bare form, because
            // ReadArguments refuses "--border=".
            run.Look.Border = Borderless;
            return value.empty() || ReadBorderColour(value, run.Look.Border)
                       ? true
                       : Fail("--border wants a colour, 0 to 7 or black, blue, red, magenta, "
                              "green, cyan, yellow or white, not '" +
                              std::string(value) + "'");
        }
        if (option == "-o" || option == "--output") {
            run.Output = std::string(value);
            return true;
        }
        if (option == "--output-dir") {
            run.OutputDir = std::string(value);
            return true;
        }
        if (option == "--into") {
            run.Into = std::string(value);
            return true;
        }
        if (option == "--encoding") {
            return ReadEncoding(value, run.Encoding)
                       ? true
                       : Fail("--encoding wants fewest-ink, darker-paper or keep, not '" +
                              std::string(value) + "'");
        }
        // Only flags reach this point, and each line sets at most its own flag.
        run.AllScreens |= option == "--all-screens";
        run.DryRun |= option == "--dry-run";
        run.Json |= option == "--json";
        run.Force |= option == "--force";
        run.Look.Grid |= option == "--grid";
        run.ListCells |= option == "--list-cells";
        run.CleanHidden |= option == "--clean-hidden";
        return true;
    }

private:
    Arguments& result_;
};

// The operands: cells first for correct, the source for insert, then the
// files.
bool TakeOperands(std::vector<std::string>& operands, Invocation& run, Reader& reader) {
    // For correct, cells are taken while the operands look like cells, and the first operand that
    // does not starts the files. "correct 3,4 10,2 a.scr" gives two cells and Files {a.scr}.
    std::size_t at = 0;
    if (run.What == Command::Correct) {
        for (; at < operands.size() && LooksLikeCell(operands[at]); ++at) {
            Cell cell{};
            // A number too large for int32, such as "99999999999,1", fails ReadCell and gets this
            // same message.
            if (!ReadCell(operands[at], cell) || cell.X > 31 || cell.Y > 23) {
                return reader.Fail("a cell is X,Y with X 0 to 31 and Y 0 to 23, not '" +
                                   operands[at] + "'");
            }
            run.Cells.push_back(cell);
        }
        if (run.Cells.empty()) {
            return reader.Fail("correct wants the cells to correct, as X,Y, before the files");
        }
    }
    if (run.What == Command::Insert) {
        if (at == operands.size()) {
            return reader.Fail("insert wants the screen file to put in, then the files");
        }
        // For insert the source is the first operand, since cells are read only for correct.
        run.Source = operands[at++];
    }
    // Whatever operands remain are the files, and at least one is required.
    run.Files.assign(operands.begin() + static_cast<std::ptrdiff_t>(at), operands.end());
    if (run.Files.empty()) {
        return reader.Fail("no file given");
    }
    return true;
}

// What import needs: a place for the new screens, or the one file it
// goes into.
bool CheckImport(const Invocation& run, Reader& reader) {
    // Without --into, the new screens need a place to go. A kept encoding needs an existing screen
    // to keep it from, and --screen can only choose a screen of the --into file.
    if (!run.Into) {
        if (!run.Output && !run.OutputDir) {
            return reader.Fail("import wants -o FILE or --output-dir DIR for the new screens, or "
                               "--into FILE");
        }
        if (run.Encoding == ImportEncoding::Keep) {
            return reader.Fail("--encoding keep keeps the encoding of the screen replaced: it "
                               "needs --into");
        }
        if (run.Screen) {
            return reader.Fail("--screen chooses a screen of the file given by --into");
        }
        return true;
    }
    if (run.Files.size() > 1) {
        return reader.Fail("--into takes one picture");
    }
    return true;
}

// What cannot go together.
bool CheckCombinations(const Invocation& run, Reader& reader) {
    // Counts "-" as an input across the files, insert's source and --into. "insert - -" counts 2
    // and is refused.
    const auto standard = [](const std::string& name) { return name == StandardStream; };
    const auto fromStandard = std::count_if(run.Files.begin(), run.Files.end(), standard) +
                              (run.What == Command::Insert && standard(run.Source) ? 1 : 0) +
                              (run.Into && standard(*run.Into) ? 1 : 0);
    if (fromStandard > 1) {
        return reader.Fail("standard input can be read once only");
    }
    if (run.Output && run.OutputDir) {
        return reader.Fail("-o and --output-dir cannot go together");
    }
    // These commands write one output per screen, so with --all-screens a single -o would name
    // several outputs.
    const bool onePicture =
        run.What == Command::Export || run.What == Command::Extract || run.What == Command::Pack;
    if (run.Output && (run.Files.size() > 1 || (onePicture && run.AllScreens))) {
        return reader.Fail("-o names one output: give one file (and one screen)");
    }
    if (run.AllScreens && run.Screen) {
        return reader.Fail("--screen and --all-screens cannot go together");
    }
    const bool fromStandardInput = std::any_of(run.Files.begin(), run.Files.end(), standard);
    // The default output name comes from the input file, and standard input has none.
    if (run.What == Command::Export && !run.Output && !run.OutputDir && fromStandardInput) {
        return reader.Fail("a picture of standard input needs -o or --output-dir");
    }
    const bool wholeFile = run.What == Command::CorrectAll || run.What == Command::Correct ||
                           run.What == Command::Insert || run.What == Command::Import ||
                           run.What == Command::CorrectForSize;
    // An output in --output-dir is named after the file written, or the
    // picture a new screen is made of.
    const bool namedFromStandard = run.Into ? standard(*run.Into) : fromStandardInput;
    if (wholeFile && run.OutputDir && namedFromStandard) {
        return reader.Fail("standard input has no name to give a file in --output-dir: use -o");
    }
    // Checks that only import needs run last, after the common ones.
    return run.What != Command::Import || CheckImport(run, reader);
}

const CommandInfo* FindCommand(std::string_view name) {
    for (const CommandInfo& command : Commands) {
        if (name == command.Name) {
            return &command;
        }
    }
    return nullptr;
}

} // namespace

// arguments starts with the command word. An empty span gives UsageError with an empty Message,
// which the header reads as no command at all.
Arguments ReadArguments(std::span<const char* const> arguments) {
    Arguments result;
    Reader reader(result);
    if (arguments.empty()) {
        result.Result = Arguments::Outcome::UsageError;
        return result;
    }
    const std::string_view first = arguments[0];
    if (first == "--help" || first == "-h" || first == "help") {
        result.Result = Arguments::Outcome::Help;
        // "help CMD" names a command's help. An unknown one turns the Help outcome into a usage
        // error through Fail.
        if (first == "help" && arguments.size() > 1) {
            const CommandInfo* command = FindCommand(arguments[1]);
            if (command == nullptr) {
                reader.Fail("no command '" + std::string(arguments[1]) + "'");
                return result;
            }
            result.HelpFor = command->What;
        }
        return result;
    }
    if (first == "--version") {
        result.Result = Arguments::Outcome::Version;
        return result;
    }
    const CommandInfo* command = FindCommand(first);
    if (command == nullptr) {
        reader.Fail("no command '" + std::string(first) + "'");
        return result;
    }
    result.Run.What = command->What;
    // Given is set as soon as the command is known, so later usage errors still carry it.
    result.Given = command->What;
    std::vector<std::string> operands;
    bool options = true;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // "-", empty words and words not starting with '-' are operands, and after "--" every word
        // is. Operands are only collected here, so options may follow the files.
        if (!options || argument == StandardStream || argument.empty() || argument[0] != '-') {
            operands.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            options = false;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            result.Result = Arguments::Outcome::Help;
            result.HelpFor = command->What;
            return result;
        }
        // Splits at the first '=', and the option name is checked against the command before its
        // value is looked at.
        const std::size_t equals = argument.find('=');
        const std::string_view option = argument.substr(0, equals);
        if (!Accepts(*command, option)) {
            reader.Fail(std::string(command->Name) + " has no option '" + std::string(option) +
                        "'");
            return result;
        }
        std::string_view value;
        std::int32_t colour = 0;
        if (equals != std::string_view::npos) {
            if (!TakesValue(option) && !TakesOptionalValue(option)) {
                reader.Fail("'" + std::string(option) + "' takes no value");
                return result;
            }
            value = argument.substr(equals + 1);
            // Refusing "--border=" keeps the empty value meaning only "no colour given".
            if (value.empty() && TakesOptionalValue(option)) {
                // Empty is how the value is left out: say so only one way.
                reader.Fail("'" + std::string(option) + "=' wants a value after the =");
                return result;
            }
        } else if (TakesValue(option)) {
            if (++i == arguments.size()) {
                reader.Fail("'" + std::string(option) + "' wants a value");
                return result;
            }
            value = arguments[i];
        } else if (TakesOptionalValue(option) && i + 1 < arguments.size() &&
                   ReadBorderColour(arguments[i + 1], colour)) {
            // The next word is the value only when it is one.
            value = arguments[++i];
        }
        if (!reader.Option(option, value)) {
            return result;
        }
    }
    // On failure Fail has already set UsageError and the message. Otherwise the result keeps its
    // Run outcome.
    if (!TakeOperands(operands, result.Run, reader) || !CheckCombinations(result.Run, reader)) {
        return result;
    }
    return result;
}

// Gives "" for a command that is not in the table.
const char* CommandName(Command command) {
    for (const CommandInfo& info : Commands) {
        if (info.What == command) {
            return info.Name;
        }
    }
    return "";
}

} // namespace inkswap::cli
