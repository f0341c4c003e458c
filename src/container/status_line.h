#pragma once
// The status line's text: the file being worked on and the cell last
// under the pointer, as a Spectrum artist reads them:
//
//     title.scr * | ZX0 3,412 bytes | x:13 y:9 | ink 2 (red) |
//     paper 7 (white) | bright 1 | flash 0 | pixels 18477 ($482D) |
//     attribute 22829 ($592D)
//
// (one line). The file part is the name without its folder, then for a
// tape the screen in it (game.tap: screen 2 of 3 "loading"), for a
// snapshot its machine and screen (game.z80 (Spectrum 128K): screen in
// bank 7), for a picture opened as a screen how it read (title.png
// (picture, 2x, border blue)), " *"
// while the picture differs from the file, or "No file" before anything is
// loaded. After a picture was opened or imported, a note says what the
// import made of it (12 cells approximated, 0 pixels recoloured; of a
// picture imported into a screen, its name and how it read first). Then
// the screen's packed size with the chosen packer, once it is known. The
// cell part comes once the pointer has been over a picture;
// its addresses are those of the Spectrum's memory map, where the screen
// starts at 16384. What the line shows is kept as facts that compare
// cheaply, so that it is set again only when it changes.

#include "container/screen_file.h"
#include "packing/screen_packer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace inkswap {

inline constexpr std::int32_t SpectrumScreenAddress = 16384;
inline constexpr char NoFileText[] = "No file";
inline constexpr char StatusSeparator[] = " | ";
// Between an archive's name and its member's ("game.zip › game.tzx").
inline constexpr char MemberSeparator[] = " \xE2\x80\xBA "; // U+203A, in UTF-8

// Room for a file name of up to 259 characters of four bytes each, a
// picture's name in its note, and the cell part.
inline constexpr std::size_t StatusFileNameCapacity = 1040;
inline constexpr std::size_t StatusTextCapacity = 2816;
inline constexpr std::size_t ScreenLabelCapacity = 256;
using ScreenLabel = std::array<char, ScreenLabelCapacity>;
inline constexpr std::size_t PictureNoteCapacity = StatusFileNameCapacity + 160;
using PictureNote = std::array<char, PictureNoteCapacity>;

// The cell under the pointer: its column and row, and its attribute byte,
// or -1 for a cell off the screen.
struct CellFacts {
    std::int32_t X;
    std::int32_t Y;
    std::int32_t Attribute;

    bool operator==(const CellFacts&) const = default;
};

// The screen's size packed with a packer ("ZX0 3,412 bytes"); none
// while Known is false.
struct PackedSizeFacts {
    bool Known;
    Packer Packing;
    std::size_t Bytes;

    bool operator==(const PackedSizeFacts&) const = default;
};

// Everything the status line shows.
struct StatusFacts {
    std::array<char, StatusFileNameCapacity> FileName; // empty: no file
    ScreenLabel Screen; // which screen of the file, when it can hold several
    bool Modified;
    PictureNote Note; // what the last picture opened or imported made; empty: none
    PackedSizeFacts Packed;
    bool HasCell; // the pointer has been over a picture
    CellFacts Cell;

    bool operator==(const StatusFacts& other) const;
};

using StatusText = std::array<char, StatusTextCapacity>;

// The name without its folder (after the last \ or /).
const char* FileNameOf(const char* path);

// The cell (x, y) of the screen's 6,912 bytes, as the status line shows it.
CellFacts CellFactsOf(const std::uint8_t* screen, std::int32_t x, std::int32_t y);

// The part of the status line that names screen `index` of the file, after
// the file's name: for a tape ": screen 2 of 3", then its name in quotes
// when it has one, " (custom block)" for a custom loader's block, and
// " (checksum wrong)" while its block's checksum does not match; for a
// snapshot its machine, and where it has two screens which one
// (" (Spectrum 128K): screen in bank 7", " (Timex TC2048): display file
// 2"); for a disk's file as for a tape's (": screen 1 of 2
// \"LOADING.C\""); for a screen in an archive " › " and its member's name
// (" › game.tzx: screen 1 of 2 \"loading\"", members in members each
// named); " (bitmap only)" for a screen without attributes; for a picture
// how it read (" (picture, 2x, border blue)"); then " (damaged)" for a
// damaged file. Empty for a whole file of one screen only (raw, +3DOS) and
// for none.
void FormatScreenLabel(const ScreenFile& file, std::size_t index, ScreenLabel& label);

// How a picture read: its scale and border ("2x, border bright blue",
// "1x, no border").
std::string PictureReadingText(const PictureImport& import);

// The note on what an import made of a picture: "12 cells approximated,
// 0 pixels recoloured", after the picture's name (without its folder) and
// how it read when it was imported into a screen (picturePath not null:
// "title.png imported (2x, border blue): "). A name too long for the note
// is cut at a character boundary.
void FormatPictureNote(const char* picturePath, const PictureImport& import, PictureNote& note);

// The facts for the file at path (null or empty: none), its screen's label
// (null: none) and the cell, when hasCell; no note and no packed size. A name too long for the
// facts is cut at a character boundary.
StatusFacts MakeStatusFacts(const char* path, const char* screenLabel, bool modified, bool hasCell,
                            CellFacts cell);

// The name of Spectrum colour number 0..7 ("black" .. "white").
const char* ColourName(std::int32_t number);

// The status line's text, ended by a 0 byte.
void FormatStatusLine(const StatusFacts& facts, StatusText& text);

} // namespace inkswap
