/*
 * Holds the command-line usage texts and puts together each command's help. A command's help is
 * its own text followed by the shared option groups its Helps entry asks for: Screens if it
 * chooses screens, then Writing if it writes. CommandHelp builds each command's text on first
 * request and keeps it in a static string, so the pointer it returns stays valid for the rest of
 * the run. A command with no entry in Helps gets the program's text.
 */
#include "cli/help_text.h"

namespace inkswap::cli {

namespace {

// The program's usage, printed whole by ProgramHelp. It is also what CommandHelp returns for a
// command that has no entry in Helps. The raw string starts right after its opening parenthesis
// and ends with a newline, so nothing extra is printed before or after it.
constexpr char Program[] =
    R"(Usage: inkswap-cli COMMAND [OPTIONS] FILE...

Looks at and corrects the ZX Spectrum screens inside files: raw 6,912-byte
screens (.scr), +3DOS files, TAP and TZX tapes, SNA, Z80 and SZX snapshots,
each recognised by what it holds, and pictures (PNG, GIF, BMP) of the
Spectrum's 256 x 192 pixels, made into screens. A screen corrected in a
file is written back in place, as the Inkswap program's Save does: only
the screen's bytes, its block's checksum or its snapshot page change, and
the file is replaced in one step; a picture is never written into. Every
command takes many files; FILE - is standard input.

Commands:
  info         the kind of each file and its screens, with their FLASH cells
               and the cells Correct All Cells would correct
  correct-all  Correct All Cells: every cell with more ink than paper pixels
               encoded the other way round, its look kept
  correct      correct the cells named as X,Y
  export       the picture of a screen as a PNG or GIF image
  extract      a screen as a plain 6,912-byte .scr file
  insert       a .scr screen put into a file in place of one of its screens
  import       pictures made into new .scr files, or a picture put into a
               screen of a file
  pack         a screen packed with ZX0 (.zx0), or with ZX0 after RCS
               (.rcs.zx0), for a program to unpack
  correct-for-size
               every cell's encoding and the bits nobody sees chosen for
               the smallest packed screen, its look kept

  inkswap-cli COMMAND --help   the command's options
  inkswap-cli --version        the version

Exit status: 0 when every file succeeded, 1 when any failed (the others are
still done, and each failure is one line on standard error), 2 when the
command line cannot be read.
)";

// The screen-choosing options shared by every command whose entry has ChoosesScreens. They are
// appended straight after the command's own text, which always ends with a newline, so they start
// on a line of their own.
constexpr char Screens[] =
    R"(  --screen N       work on screen N of each file (1, the screen the file
                   shows first, unless given)
  --all-screens    work on every screen of each file
)";

// The output options shared by every command whose entry has Writes. They are appended after
// Screens when both groups apply, so their order in a command's help is fixed by CommandHelp, not
// by the texts.
constexpr char Writing[] =
    R"(  -o, --output FILE  write the result to FILE (one input file only); - is
                   standard output
  --output-dir DIR write the results into DIR, under their own names
  --force          replace outputs that exist already (never without it)
)";

// info's entry takes neither shared group, so --json is its only option and FILE... its only
// argument.
constexpr char Info[] =
    R"(Usage: inkswap-cli info [--json] FILE...

Prints the kind of each file and its screens: number, name, bank, the
counts to check before a change: cells with FLASH set, and cells that
correct-all would correct (more than 32 of their 64 pixels set), and the
screen's size packed with ZX0 and with RCS+ZX0.

  --json           print the same as one JSON document
)";

// Only --dry-run is listed here; --screen, --all-screens, -o, --output-dir and --force come from
// the shared groups its entry adds.
constexpr char CorrectAll[] =
    R"(Usage: inkswap-cli correct-all [OPTIONS] FILE...

Corrects every cell with more ink than paper pixels (its pixels inverted,
its ink and paper swapped: the same look, the opposite encoding), and
writes each file back in place as Inkswap's Save does, or with -o or
--output-dir to new files, the input left alone. A file in which nothing
changes is not written back. From standard input the result goes to
standard output unless -o or --output-dir says otherwise.

  --dry-run        say what would change, write nothing
)";

// The cell coordinates go before the options in the usage line. Column 0 to 31 and row 0 to 23
// describe the 32 × 24 cell grid of a 256 × 192 screen.
constexpr char Correct[] =
    R"(Usage: inkswap-cli correct X,Y [X,Y ...] [OPTIONS] FILE...

Corrects the cells named, column X (0 to 31) and row Y (0 to 23), in the
order given (a cell named twice ends as it was), and writes each file as
correct-all does.

  --dry-run        say what would change, write nothing
)";

// export's own options only. The screen and output options follow from the shared groups, since
// its entry both chooses screens and writes.
constexpr char Export[] =
    R"(Usage: inkswap-cli export [OPTIONS] FILE...

Writes the picture of a screen as an image: a PNG with a palette (the
Spectrum has 15 colours), or an animated GIF when the screen flashes, each
phase of FLASH shown for 0.32 seconds as the Spectrum shows it. The image is
named after the file, with a tape's screen name or number or a 128K
snapshot's bank (game loading.png, game screen 2.png, game bank 7.png),
next to the file unless -o or --output-dir says otherwise.

  --format png|gif   the kind of image (png)
  --scale N          every Spectrum pixel N x N image pixels, 1 to 8 (1)
  --view colour|bitmap  the picture in its colours, or the bare bitmap as
                     grey ink on black (colour)
  --grid             a line along every cell edge in the palette's bright
                     blue
  --palette NAME     the colours: inkswap (normal 0x7F, bright 0xFF; the
                     default), c0, cd or d7 (the emulators': normal 0xC0,
                     0xCD or 0xD7, bright 0xFF), or grey (each colour as
                     the grey of its luminance); the bitmap view stays grey
                     on black, its grid and border take the palette's
  --border [COLOUR]  the picture inside a border of COLOUR (0 to 7, or
                     black, blue, red, magenta, green, cyan, yellow or
                     white) as an emulator shows it, 32 pixels left and
                     right and 24 above and below: 320 x 240 at --scale 1.
                     Without COLOUR, the colour the file gives the screen
                     (an SNA's, Z80's or SZX's border, a tape's attached
                     screen's, a picture's), black where it gives none. The
                     word after --border is its COLOUR only when it is one;
                     --border=COLOUR always is
)";

// extract lists no options of its own; everything in its help after this text comes from the two
// shared groups.
constexpr char Extract[] =
    R"(Usage: inkswap-cli extract [OPTIONS] FILE...

Writes a screen of each file as a plain 6,912-byte screen file, named as
export names its images, with .scr. From standard input the screen goes to
standard output unless -o or --output-dir says otherwise.
)";

// SCR comes before the options in the usage line, and the screen it replaces is chosen with the
// shared --screen or --all-screens options appended after this text.
constexpr char Insert[] =
    R"(Usage: inkswap-cli insert SCR [OPTIONS] FILE...

Puts the screen of SCR (a screen file, or the first screen of any file
Inkswap reads; - for standard input) into each file in place of one of its
screens, every other byte kept, and writes each file as correct-all does.

  --dry-run        say what would change, write nothing
)";

// import's entry does not add the Screens group, so --screen is described here with its meaning
// for --into. Writing is still appended after it, which gives -o, --output-dir and --force.
constexpr char Import[] =
    R"(Usage: inkswap-cli import [OPTIONS] PICTURE... -o FILE | --output-dir DIR
       inkswap-cli import [OPTIONS] PICTURE --into FILE [--screen N]

Makes pictures (PNG, GIF, BMP) into Spectrum screens. A picture is the
Spectrum's 256 x 192 pixels at a whole scale of 1 to 8, with or without a
border of one colour (an emulator's screenshot); its colours are matched
to the Spectrum's, and a cell with more than two colours, or with a bright
and a normal one, is approximated by the two that change the fewest
pixels. Each picture makes a new plain screen file (PICTURE's name with
.scr), or with --into goes in place of a screen of FILE, written back in
place as Inkswap's Save does (or with -o to a new file). One line for
each picture says how many cells were approximated and how many pixels
took another colour.

  --into FILE      put the picture into a screen of FILE (- for standard
                   input, written to standard output)
  --screen N       the screen of FILE it replaces (1, the screen the file
                   shows first, unless given)
  --encoding fewest-ink|darker-paper|keep
                   which of a cell's two colours is ink: the one with fewer
                   pixels (as correct-all leaves it; the default), the
                   lighter one (the darker is paper), or as the replaced
                   screen had it (--into only: a cell that looks as before
                   keeps its bytes)
  --list-cells     list the approximated cells, as X,Y, on the line
  --dry-run        say what would be done, write nothing
)";

// pack takes both shared groups after --packer.
constexpr char Pack[] =
    R"(Usage: inkswap-cli pack [OPTIONS] FILE...

Writes a screen of each file packed, for a Spectrum program to unpack: its
6,912 bytes (6,144 of a bitmap-only screen) as a ZX0 stream (the format's
version 2, unpacked forwards; the shortest stream the format allows),
named as export names its images, with .zx0, or with .rcs.zx0 when the
bitmap was put in RCS order first (each cell's eight bytes together, which
most screens pack smaller with; the attributes follow as they are). From
standard input the stream goes to standard output unless -o or
--output-dir says otherwise. One line for each screen gives the packed
size.

  --packer zx0|rcs+zx0
                   ZX0 on the screen's bytes as they are (the default), or
                   on the bitmap in RCS order
)";

// correct-for-size takes both shared groups after its own three options.
constexpr char CorrectForSize[] =
    R"(Usage: inkswap-cli correct-for-size [OPTIONS] FILE...

Chooses, for every cell of a screen, its encoding (as it is, or swapped as
correct swaps it) and the bits nobody sees (the ink of a cell without ink
pixels, the paper of a cell without paper pixels, BRIGHT where every colour
shown is black; not in flashing cells, whose other phase shows them) so
that the screen packs as small as the search can make it with the packer,
and writes each file as correct-all does. The picture looks exactly as
before in both FLASH phases; FLASH never changes; the packed size never
grows (when nothing smaller is found the screen is left as it is). Cells
whose ink equals their paper keep their bitmap, which a game may reveal by
changing their colours, unless --clean-hidden is given. One line for each
screen gives the cells changed and the packed size before and after.

  --packer zx0|rcs+zx0
                   the packer the size is for (zx0, the default, or ZX0
                   after RCS order, as pack writes them)
  --clean-hidden   let cells whose ink equals their paper take any bitmap
  --dry-run        say what would change, write nothing
)";

// Each command's text, then the option groups it takes.
struct Help {
    // The command this entry is for; CommandHelp finds the entry by comparing this field.
    Command What;
    // The command's own text, always placed first.
    const char* Text;
    // Whether Screens is appended.
    bool ChoosesScreens;
    // Whether Writing is appended, after Screens.
    bool Writes;
};

// An entry's position is also the index of its cached string in CommandHelp, so adding an entry
// anywhere in the list stays consistent.
constexpr Help Helps[] = {
    {Command::Info, Info, false, false},
    {Command::CorrectAll, CorrectAll, true, true},
    {Command::Correct, Correct, true, true},
    {Command::Export, Export, true, true},
    {Command::Extract, Extract, true, true},
    {Command::Insert, Insert, true, true},
    {Command::Import, Import, false, true},
    {Command::Pack, Pack, true, true},
    {Command::CorrectForSize, CorrectForSize, true, true},
};

} // namespace

// The same pointer on every call, to constant text.
const char* ProgramHelp() {
    return Program;
}

// Searches Helps in order, and the first entry for the command is used. A command listed twice
// would never reach its second entry.
const char* CommandHelp(Command command) {
    // Put together once per command: the texts are constant.
    static std::string texts[std::size(Helps)];
    for (std::size_t i = 0; i < std::size(Helps); ++i) {
        if (Helps[i].What != command) {
            continue;
        }
        // An empty string means the text is not built yet; once built it is never empty, because
        // every Text is non-empty. It is therefore built only once.
        if (texts[i].empty()) {
            texts[i] = Helps[i].Text;
            texts[i] += Helps[i].ChoosesScreens ? Screens : "";
            texts[i] += Helps[i].Writes ? Writing : "";
        }
        return texts[i].c_str();
    }
    // A command without an entry falls back to the program's usage instead of returning null.
    return Program;
}

} // namespace inkswap::cli
