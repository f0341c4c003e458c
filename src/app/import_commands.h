#pragma once
// Pictures into screens: File > Import Picture... (Ctrl+I) puts a picture
// (PNG, GIF, BMP) into the screen shown, as one step that can be taken
// back, the screen's file and its place in it kept; File > Import Encoding
// chooses, for every picture opened or imported from then on and in later
// runs, which of a cell's colours becomes its ink. What the last picture
// made (how it read, the cells it approximated) is kept for the status
// line and the marks until another screen is loaded.

#include "app/shell.h"

#include <cstdint>

namespace inkswap {

// Item numbers, after the Help menu's.
inline constexpr std::int32_t ImportPictureItem = 25;
inline constexpr std::int32_t FewestInkItem = 26; // the encodings' radio items, in order
inline constexpr std::int32_t DarkerPaperItem = 27;
inline constexpr std::int32_t KeepEncodingItem = 28;

// Import Picture... and the Import Encoding submenu, in the drop-down being
// built; and Ctrl+I.
void BuildImportItems();
void EnableImportShortcuts();

// Takes the encoding chosen in an earlier run and marks it in the menu.
void TakeStoredEncoding(ShellState& shell);

// The menu events of the import items (also raised by Ctrl+I).
void HandleImportEvent(ShellState& shell);

// Keeps what the picture at path made of the screen: opened as a new
// screen, or imported into the screen shown. Its approximated cells are
// marked from now on, when there are any.
void NotePicture(ShellState& shell, const char* path, const PictureImport& import, bool opened);

// Forgets the last picture and what Correct for Size last did: another
// screen is shown.
void ForgetPicture(ShellState& shell);

} // namespace inkswap
