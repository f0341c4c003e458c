#pragma once
// The application shell: Inkswap's one window with the two pictures, the
// two check boxes and the status line, and the event loop that follows the
// pointer, corrects cells on click and toggles the grid until the window is
// to close.

#include "app/packed_size_worker.h"
#include "app/progress_window.h"
#include "app/size_correction_worker.h"
#include "container/screen_file.h"
#include "packing/screen_packer.h"
#include "runtime/string_operations.h"
#include "screen/correction_history.h"
#include "screen/picture_import.h"
#include "screen/screen_renderer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace inkswap {

// Object numbers, fixed at build time.
inline constexpr std::int32_t MainWindow = 0;
inline constexpr std::int32_t BitmapCanvas = 0; // the left picture
inline constexpr std::int32_t ColourCanvas = 1; // the right picture
inline constexpr std::int32_t CorrectModeBox = 2;
inline constexpr std::int32_t GridBox = 3;
inline constexpr std::int32_t StatusLine = 4; // the file and the cell under the pointer

// The two pictures: each canvas and the view it shows.
struct Picture {
    std::int32_t Canvas;
    ScreenView View;
};
inline constexpr Picture Pictures[] = {{BitmapCanvas, BitmapView}, {ColourCanvas, ColourView}};

// What the last picture opened or imported made of the screen.
struct PictureFacts {
    bool Known = false;
    bool Opened = false; // opened as a new screen; else imported into the screen shown
    std::string Path;    // the picture's file
    PictureImport Import;
};

// The shell's process-wide state.
struct ShellState {
    std::uint8_t* Screen; // the screen buffer, 6,912 bytes
    std::uint8_t* Saved;  // the bytes last loaded or saved, 6,912 of them
    std::int32_t EventCode;
    std::int32_t X; // the last pointer cell
    std::int32_t Y;
    bool CellKnown;            // the pointer or the arrow keys chose a cell: (X, Y)
    std::string Title;         // the window's title as last set
    rook::StringVariable Path; // the file last loaded or saved, the target of Save
    ScreenFile File;           // that file's bytes and its screens
    // While the screen belongs to no file: the picture it was opened from.
    rook::StringVariable PicturePath;
    // What the last picture opened or imported made, for the status line
    // and the marks, until another screen is loaded.
    PictureFacts Picture;
    ImportEncoding Encoding;       // File > Import Encoding
    bool MarkCells;                // View > Mark Approximated Cells
    std::size_t ScreenIndex;       // the screen of it that the picture is
    rook::StringVariable DropList; // the names of the last drop
    rook::StringVariable DropName; // the first of them
    CorrectionHistory* History;    // the corrections since the picture was loaded
    std::int64_t GreyedItems;      // a bit per item number greyed in the menu; -1: not known
    std::int32_t Zoom;             // each Spectrum pixel a Zoom x Zoom block, 1 to 4
    std::int32_t Dpi;              // of the window's monitor
    std::int32_t FittingZooms;     // a bit (1 << zoom) for each zoom whose window fits its screen
    bool Flash;                    // View > Flash: FLASH cells blink in the colour view
    DisplayPalette Palette;        // View > Palette: the colours shown, exported and copied
    bool Border;                   // View > Border: the pictures inside the screen's border
    std::int32_t BorderColour;     // View > Border Colour, for a screen whose file gives none
    bool FlashTimerRuns;
    FlashPhase Phase;                     // the phase the colour view shows
    std::vector<std::string> RecentFiles; // File > Recent Files, newest first
    Packer Packing;                       // View > Packer: the status line's size, Export Packed
    std::unique_ptr<PackedSizeWorker> PackedSizes; // finds the status line's size; null: none
    bool CleanHidden; // Operations > Clean Hidden Cells: Correct for Size may clear them
    // The Correct for Size running (null: none) and its progress window
    // once shown.
    std::unique_ptr<SizeCorrectionWorker> SizeCorrecting;
    std::unique_ptr<ProgressWindow> Progress;
    // What Correct for Size last did, shown in place of the picture's note
    // until another screen is loaded or a picture imported; empty: nothing.
    std::string SizeNote;
};

enum class StartResult { Started, NoToolkit, NoMemory, NoWindow };

// Starts the toolkit, allocates the screen buffer and builds the window.
StartResult StartShell(ShellState& shell);

// Handles the event whose code is shell.EventCode, the current event.
void HandleEvent(ShellState& shell);

// Frees the screen buffer and shuts the toolkit down.
void EndShell(ShellState& shell);

// The screen's bytes as a file of its own holds them, the ones packed:
// 6,912, or the 6,144 of a bitmap without attributes.
std::span<const std::uint8_t> ScreenContent(const ShellState& shell);

// Whether "Correct Mode" is ticked: a click or Enter corrects the cell;
// unticked they only choose it.
bool IsCorrectMode();

// Ticks or unticks a check box of the window.
void SetCheckBox(std::int32_t box, bool ticked);

// Repaints both canvases from the screen buffer, highlighting cell (x, y)
// (or none for -1, -1), at the shell's zoom and in its flash phase, with the
// grid when "Grid" is checked.
void RedrawScreen(const ShellState& shell, std::int32_t x, std::int32_t y);

// The window's title, in the platform's convention: "Inkswap" alone, or
// after the name of the screen's file (null: none), marked "*" while it
// has unsaved corrections; a cell chosen (cellKnown) comes first as
// "x:<column> y:<row> - ".
std::string ComposeTitle(const char* name, bool modified, bool cellKnown, std::int32_t x,
                         std::int32_t y);

// Gives the window the title of the shell's state; only a change is set:
// setting it repaints the caption, which costs as much as a whole redraw.
void ShowTitle(ShellState& shell);

// The whole program: start-up, the window, the event loop, shut-down. The
// exit code: 0, or non-zero when the program could not start.
int RunShell();

} // namespace inkswap
