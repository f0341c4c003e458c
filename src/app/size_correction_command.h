#pragma once
// Operations > Correct for Size and Clean Hidden Cells. Correct for Size
// chooses every cell's encoding and the bits nobody sees so that the
// screen packs as small as the search can make it with the packer chosen
// in View > Packer, the picture unchanged; Clean Hidden Cells (kept for
// later runs) lets it also clear the bitmaps of cells whose ink equals
// their paper. The search runs on a thread of its own while the window
// paints but takes no command; after half a second a progress window
// with Cancel shows. The result is one step that can be taken back, and
// the status line's note says what it did until another screen is loaded
// or a picture imported.

#include "app/shell.h"
#include "packing/screen_packer.h"
#include "packing/size_correction.h"

#include <cstdint>
#include <string>

namespace inkswap {

// Item numbers, after Export Packed.
inline constexpr std::int32_t CorrectForSizeItem = 58;
inline constexpr std::int32_t CleanHiddenItem = 59;

inline constexpr std::int32_t ProgressTimer = 1;      // the main window's timer
inline constexpr std::int32_t ProgressDelay = 500;    // milliseconds before the window shows
inline constexpr std::int32_t ProgressInterval = 100; // milliseconds between its updates
inline constexpr char SizeCorrectionTitle[] = "Correct for Size";
inline constexpr char SizeCorrectionCancelledNote[] = "Correct for Size cancelled";
inline constexpr char UncorrectedMessage[] = "this picture could not be corrected for size!";

// The two items, in the drop-down being built.
void BuildSizeCorrectionItems();

// Takes Clean Hidden Cells' state the last run ended with (off where none
// is kept) and marks it in the menu.
void TakeStoredCleanHidden(ShellState& shell);

// Whether a search runs: the window then takes no command.
bool IsCorrectingForSize(const ShellState& shell);

// The menu events of the two items, the progress timer's events and the
// search's end. While a search runs, every other event is dropped here (a
// close request too: the window stays); true then, and the shell handles
// nothing more of it.
bool HandleSizeCorrectionEvent(ShellState& shell);

// Stops the search as its Cancel button does: the screen stays as it was.
void CancelSizeCorrection(ShellState& shell);

// The note on a search's result: the cells it changed and the bytes it
// saved, or that it found no smaller encoding.
std::string SizeCorrectionNote(const SizeCorrection& result, Packer packer);

} // namespace inkswap
