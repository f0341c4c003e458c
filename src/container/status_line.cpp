/*
 * Builds the status line from plain facts. MakeStatusFacts copies the file name and screen label
 * into fixed arrays, FormatScreenLabel makes that label from a ScreenFile, and FormatPictureNote
 * makes the import note. FormatStatusLine then joins name, label, note, packed size and cell into
 * one buffer. Every write into a fixed array goes through CopyWholeCharacters or Append, which
 * stop at the capacity without splitting a UTF-8 character, so an over-long name only shortens the
 * text. StatusFacts compares by the text it shows, so the caller can redraw only when that text
 * changes.
 */
#include "container/status_line.h"

#include "screen/count_text.h"
#include "screen/screen_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace inkswap {

namespace {

constexpr const char* ColourNames[] = {"black", "blue", "red",    "magenta",
                                       "green", "cyan", "yellow", "white"};

bool IsOnScreen(std::int32_t x, std::int32_t y) {
    return x >= 0 && x < ScreenColumns && y >= 0 && y < ScreenRows;
}

// Copies text into a buffer of capacity bytes, cutting it before a UTF-8
// character that would not fit whole; always ends it with a 0 byte.
void CopyWholeCharacters(char* buffer, std::size_t capacity, const char* text) {
    // capacity must be at least 1, since one byte is kept for the 0. With capacity 4, the bytes of
    // "abéx" are first cut to 3. The byte at that point is the second byte of é, a continuation
    // byte, so the cut steps back to 2 and copies "ab".
    std::size_t length = std::strlen(text);
    if (length >= capacity) {
        length = capacity - 1;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length; // text[length] continues a character: cut before its start
        }
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// Appends printf-style text at the end of the text so far; text that would
// not fit is left out.
template <typename... Values>
void Append(StatusText& text, std::size_t& length, const char* format, Values... values) {
    // A full buffer, with only the final 0 left, takes nothing more. snprintf returns the length
    // it wanted, not the length that fit, so clamping to size - 1 leaves length on the 0 after a
    // cut, and every later Append then returns here.
    if (length >= text.size() - 1) {
        return;
    }
    const int written =
        std::snprintf(text.data() + length, text.size() - length, format, values...);
    if (written > 0) {
        length = std::min(length + static_cast<std::size_t>(written), text.size() - 1);
    }
}

void AppendCell(StatusText& text, std::size_t& length, const CellFacts& cell) {
    Append(text, length, "%sx:%d y:%d", StatusSeparator, static_cast<int>(cell.X),
           static_cast<int>(cell.Y));
    if (cell.Attribute < 0) {
        return; // off the screen: no bytes to describe
    }
    const int ink = InkOf(cell.Attribute);
    const int paper = PaperOf(cell.Attribute);
    // Both addresses are offsets within the 6,912 screen bytes, moved onto the Spectrum memory map
    // by adding 16384, and are shown in decimal and in hex.
    const int pixels = SpectrumScreenAddress + CellBitmapOffset(cell.X, cell.Y);
    const int attribute = SpectrumScreenAddress + CellAttributeOffset(cell.X, cell.Y);
    Append(text, length, "%sink %d (%s)%spaper %d (%s)", StatusSeparator, ink, ColourName(ink),
           StatusSeparator, paper, ColourName(paper));
    Append(text, length, "%sbright %d%sflash %d", StatusSeparator,
           (cell.Attribute & AttributeBright) != 0 ? 1 : 0, StatusSeparator,
           (cell.Attribute & AttributeFlash) != 0 ? 1 : 0);
    Append(text, length, "%spixels %d ($%04X)%sattribute %d ($%04X)", StatusSeparator, pixels,
           static_cast<unsigned>(pixels), StatusSeparator, attribute,
           static_cast<unsigned>(attribute));
}

// "12 cells approximated", "1 pixel recoloured".
std::string Counted(std::uint64_t count, const char* one, const char* what) {
    // Only a count of exactly 1 drops the plural s, so 0 gives "0 pixels recoloured".
    return WithThousands(count) + " " + one + (count == 1 ? "" : "s") + " " + what;
}

std::string BorderText(SpectrumTone border) {
    if (border == NoBorder) {
        return "no border";
    }
    // Values 8 to 15 are the bright colours and the low three bits pick the colour, so 9 gives
    // "border bright blue".
    return std::string("border ") + (border >= 8 ? "bright " : "") + ColourName(border & 7);
}

// The label of screen `index` of the file, without the damage: of a
// screen in an archive, the member's name and the screen's label in it.
std::string LabelText(const ScreenFile& file, std::size_t index) {
    const ScreenEntry& screen = file.Screens[index];
    // Within an archive the label is the member's own, found by recursing with the member's screen
    // index. A member that is itself an archive therefore adds another separator and name.
    if (file.Kind == ScreenFileKind::Zip) {
        const ScreenFile& member = file.Members[static_cast<std::size_t>(screen.Member)];
        return MemberSeparator + member.MemberName + LabelText(member, screen.MemberScreen);
    }
    if (IsSnapshot(file.Kind)) {
        std::string text = std::string(" (") + MachineName(file.Machine) + ")";
        // A nonzero display file number wins over the bank, so a Timex screen is named by its
        // display file, while a screen in the page at 16384 (bank -1) gets only the machine.
        if (const int display = DisplayFileOf(file, screen)) {
            text += ": display file " + std::to_string(display);
        } else if (screen.Bank >= 0) {
            text += ": screen in bank " + std::to_string(screen.Bank);
        }
        return text;
    }
    if (IsTape(file.Kind) || IsDisk(file.Kind)) {
        std::string text =
            ": screen " + std::to_string(index + 1) + " of " + std::to_string(file.Screens.size());
        if (screen.Name[0] != '\0') {
            text += std::string(" \"") + screen.Name.data() + "\"";
        }
        if (screen.Custom) {
            text += " (custom block)";
        }
        if (screen.ChecksumWrong) {
            text += screen.Custom ? " (checksum wrong, kept: its loader's own check may reject "
                                    "the change)"
                                  : " (checksum wrong)";
        }
        return text;
    }
    if (!HasAttributes(file, index)) {
        return " (bitmap only)";
    }
    if (file.Kind == ScreenFileKind::Picture) {
        return " (picture, " + PictureReadingText(file.Picture) + ")";
    }
    return {};
}

} // namespace

bool StatusFacts::operator==(const StatusFacts& other) const {
    // Cell counts only while HasCell is set and Packed only while Known is set. The text arrays
    // compare up to their 0 byte, so bytes left past it never make two sets of facts differ.
    return Modified == other.Modified && HasCell == other.HasCell &&
           (!HasCell || Cell == other.Cell) &&
           std::strcmp(FileName.data(), other.FileName.data()) == 0 &&
           std::strcmp(Screen.data(), other.Screen.data()) == 0 &&
           std::strcmp(Note.data(), other.Note.data()) == 0 &&
           (Packed.Known ? Packed == other.Packed : !other.Packed.Known);
}

const char* FileNameOf(const char* path) {
    const char* name = path;
    for (const char* at = path; *at != '\0'; ++at) {
        // Both separators count, so "C:\games/title.scr" gives "title.scr", and a path ending in a
        // separator gives an empty name.
        if (*at == '\\' || *at == '/') {
            name = at + 1;
        }
    }
    return name;
}

CellFacts CellFactsOf(const std::uint8_t* screen, std::int32_t x, std::int32_t y) {
    if (!IsOnScreen(x, y)) {
        return {x, y, -1};
    }
    return {x, y, screen[CellAttributeOffset(x, y)]};
}

void FormatScreenLabel(const ScreenFile& file, std::size_t index, ScreenLabel& label) {
    label[0] = '\0';
    if (index >= file.Screens.size()) {
        return;
    }
    std::string text = LabelText(file, index);
    if (!file.Damage.empty()) {
        text += " (damaged)";
    }
    CopyWholeCharacters(label.data(), label.size(), text.c_str());
}

std::string PictureReadingText(const PictureImport& import) {
    return std::to_string(import.Scale) + "x, " + BorderText(import.BorderColour);
}

void FormatPictureNote(const char* picturePath, const PictureImport& import, PictureNote& note) {
    const std::string counts = Counted(import.ApproximatedCells.size(), "cell", "approximated") +
                               ", " + Counted(import.RecolouredPixels, "pixel", "recoloured");
    const std::string reading = " imported (" + PictureReadingText(import) + "): ";
    if (picturePath == nullptr) {
        CopyWholeCharacters(note.data(), note.size(), counts.c_str());
        return;
    }
    // The name is cut, never what follows it.
    const std::size_t room = note.size() - reading.size() - counts.size();
    // room is the note's size minus the reading and the counts. The copied name takes at most room
    // - 1 bytes, so the strcat that follows still ends, with its 0 byte, inside the note.
    CopyWholeCharacters(note.data(), room, FileNameOf(picturePath));
    std::strcat(note.data(), (reading + counts).c_str());
}

StatusFacts MakeStatusFacts(const char* path, const char* screenLabel, bool modified, bool hasCell,
                            CellFacts cell) {
    StatusFacts facts{};
    CopyWholeCharacters(facts.FileName.data(), facts.FileName.size(),
                        path != nullptr ? FileNameOf(path) : "");
    CopyWholeCharacters(facts.Screen.data(), facts.Screen.size(),
                        screenLabel != nullptr ? screenLabel : "");
    facts.Modified = modified;
    facts.HasCell = hasCell;
    facts.Cell = hasCell ? cell : CellFacts{};
    return facts;
}

const char* ColourName(std::int32_t number) {
    // Masking with 7 keeps any number inside the table, so 10 names red, as 2 does.
    return ColourNames[number & 7];
}

void FormatStatusLine(const StatusFacts& facts, StatusText& text) {
    std::size_t length = 0;
    text[0] = '\0';
    // The parts come in a fixed order: name, label and modified mark, then note, packed size and
    // cell, each later part after a separator. Once the buffer fills, later parts are cut or
    // dropped whole.
    if (facts.FileName[0] == '\0') {
        Append(text, length, "%s", NoFileText);
    } else {
        Append(text, length, "%s%s%s", facts.FileName.data(), facts.Screen.data(),
               facts.Modified ? " *" : "");
    }
    if (facts.Note[0] != '\0') {
        Append(text, length, "%s%s", StatusSeparator, facts.Note.data());
    }
    if (facts.Packed.Known) {
        Append(text, length, "%s%s %s bytes", StatusSeparator, InfoOf(facts.Packed.Packing).Label,
               WithThousands(facts.Packed.Bytes).c_str());
    }
    if (facts.HasCell) {
        AppendCell(text, length, facts.Cell);
    }
}

} // namespace inkswap
