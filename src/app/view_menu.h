#pragma once
// The View menu: the zoom of the two pictures (1x to 4x, in and out), FLASH
// in the colour view, the frames around the cells the last picture's import
// approximated, the border around both pictures, the border's colour for
// screens whose file gives none and the palette; and how the window follows
// the zoom, the border and the DPI of its monitor; and the packer the
// status line's packed size and Export Packed use. A zoom whose window
// would not fit the work area of its monitor is greyed. While Flash is on
// and the picture has flashing cells, a timer swaps their ink and paper
// every 320 ms, as a Spectrum does every 16 frames; otherwise no timer
// runs.

#include "app/shell.h"
#include "app/window_layout.h"

#include <cstdint>
#include <iterator>

namespace inkswap {

// Item numbers, after those of the File and Operations menus.
inline constexpr std::int32_t ZoomItem1 = 12; // Zoom 1x; Zoom 2x to 4x follow
inline constexpr std::int32_t ZoomItem4 = 15;
inline constexpr std::int32_t ZoomInItem = 16;
inline constexpr std::int32_t ZoomOutItem = 17;
inline constexpr std::int32_t FlashItem = 18;
// After the import items.
inline constexpr std::int32_t MarkCellsItem = 29;
inline constexpr std::int32_t BorderItem = 30;
inline constexpr std::int32_t BorderColourItem0 = 31; // black; the colours 1 to 7 follow
inline constexpr std::int32_t BorderColourItem7 = 38;
// After the recent files' items: the palettes in DisplayPalette's order.
inline constexpr std::int32_t PaletteItem0 = 50;
inline constexpr std::int32_t PaletteItemLast = PaletteItem0 + DisplayPaletteCount - 1;
// The packers' radio items, in Packers' order.
inline constexpr std::int32_t PackerItem0 = PaletteItemLast + 1;
inline constexpr std::int32_t PackerItemLast =
    PackerItem0 + static_cast<std::int32_t>(std::size(Packers)) - 1;

inline constexpr std::int32_t FlashTimer = 0;
inline constexpr std::int32_t FlashInterval = 320; // milliseconds: 16 frames at 50 Hz

// "View" at the end of the menu bar being built, and its shortcuts: Ctrl+1
// to Ctrl+4, Ctrl+= and Ctrl with the keypad's plus, Ctrl+- and Ctrl with
// the keypad's minus, F, B.
void BuildViewMenu();
void EnableViewShortcuts();

// The layout of the shell's window at its zoom, border and DPI.
WindowLayout CurrentLayout(const ShellState& shell);

// Takes the packer the last run ended with (ZX0 where none is kept or the
// value is damaged).
void TakeStoredPacker(ShellState& shell);

// Takes the palette, the border and its colour the last run ended with
// (the defaults where none is kept or a value is damaged); before the
// start zoom is chosen, since the border widens the window.
void TakeStoredLook(ShellState& shell);

// The colour the pictures' border is shown in: Borderless while View >
// Border is off, else the one the file gives the screen, else the one
// chosen in View > Border Colour.
std::int32_t ShownBorder(const ShellState& shell);

// Takes the DPI of the open window and the zoom it starts with: the one
// the last run ended with where its window fits the work area, else the
// largest of 1x to 4x not above 2 x DPI / 96 that fits (1x when none
// does).
void ChooseStartZoom(ShellState& shell);

// Gives the window's gadgets the places and sizes of the current layout,
// and the window its client size when resize is set.
void ApplyLayout(ShellState& shell, bool resize);

// The menu events of the View items (also raised by their shortcuts), the
// flash timer's events, the window's moves (which may change the work area
// it must fit) and changes of its monitor's DPI.
void HandleViewEvent(ShellState& shell);

// Whether the zoom's window fits the work area, as last found.
bool ZoomFits(const ShellState& shell, std::int32_t zoom);

// Marks the current zoom, the Flash state, whether approximated cells
// are marked, the border, its colour, the palette and the packer in the
// menu.
void MarkViewItems(const ShellState& shell);

// Starts the flash timer when Flash is on and the picture has flashing
// cells, and stops it otherwise, back in the plain phase. Runs after every
// event.
void UpdateFlashTimer(ShellState& shell);

} // namespace inkswap
