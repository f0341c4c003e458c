/*
 * Builds the `info` report of a loaded file, either as indented text lines or as one JSON object,
 * and joins several objects into one document. For each screen, HolderOf finds the file or archive
 * member that holds it; the entry's name, bank, display file and flags come from that holder.
 * CountCells and PackedSizes each work on their own copy of the screen's 6,912 bytes. Notes on
 * passed-over members are gathered through nested archives, each prefixed by its archive path.
 * Every string put into JSON goes through JsonString, which replaces bytes that are not UTF-8.
 */
#include "cli/info_report.h"

#include "container/archive_file.h"
#include "container/picture_file.h"
#include "container/status_line.h"
#include "packing/screen_packer.h"
#include "screen/screen_image.h"

#include <array>
#include <cstdio>
#include <future>
#include <vector>

namespace inkswap::cli {

namespace {

// The two per-screen counts that the text line and the JSON object both report.
struct Counts {
    int Flashing = 0;
    int ToCorrect = 0;
};

// Counts over every cell of a copy of the screen. A cell is flashing when bit 7 of its attribute
// byte is set, so attribute 0xC7 counts and 0x47 does not. A cell is to be corrected when
// CellInkCount gives more than 32.
Counts CountCells(const ScreenFile& file, std::size_t index) {
    std::array<std::uint8_t, ScreenFileSize> screen{};
    CopyScreen(file, index, screen.data());
    Counts counts;
    for (std::int32_t y = 0; y < ScreenRows; ++y) {
        for (std::int32_t x = 0; x < ScreenColumns; ++x) {
            counts.Flashing += (screen[CellAttributeOffset(x, y)] & 0x80) != 0 ? 1 : 0;
            counts.ToCorrect += CellInkCount(screen.data(), x, y) > 32 ? 1 : 0;
        }
    }
    return counts;
}

// The screen's size packed by each packer, in Packers' order: its 6,912
// bytes, or the bitmap's 6,144 of a bitmap-only screen. A packer takes
// tens of milliseconds, so each packs on a thread of its own.
std::vector<std::size_t> PackedSizes(const ScreenFile& file, std::size_t index) {
    // The copy is zero-filled before CopyScreen writes into it, so unwritten bytes are never read
    // as garbage.
    std::array<std::uint8_t, ScreenFileSize> screen{};
    CopyScreen(file, index, screen.data());
    // A screen without attributes is packed as its bitmap alone, so the span is cut to BitmapSize.
    const std::span<const std::uint8_t> bytes(
        screen.data(), HasAttributes(file, index) ? ScreenFileSize : BitmapSize);
    std::vector<std::future<std::size_t>> packing;
    for (const PackerInfo& packer : Packers) {
        // The lambda holds a span into `screen`. This is sound only because every future is read
        // before the function returns and `screen` goes out of scope. std::launch::async makes
        // each packer run on its own thread rather than being deferred.
        packing.push_back(std::async(
            std::launch::async, [bytes, &packer] { return PackedScreenSize(bytes, packer.Kind); }));
    }
    std::vector<std::size_t> sizes;
    // The futures are read in launch order, so sizes[i] belongs to Packers[i]. get also rethrows
    // any exception a packer threw.
    for (std::future<std::size_t>& size : packing) {
        sizes.push_back(size.get());
    }
    return sizes;
}

// The kind as a reader sees it in the text report; a value outside the switch gives an empty
// string.
const char* KindName(ScreenFileKind kind) {
    switch (kind) {
    case ScreenFileKind::Raw:
        return "screen";
    case ScreenFileKind::Bitmap:
        return "bitmap-only screen";
    case ScreenFileKind::Plus3Dos:
        return "+3DOS file";
    case ScreenFileKind::Tap:
        return "TAP tape";
    case ScreenFileKind::Tzx:
        return "TZX tape";
    case ScreenFileKind::Sna:
        return "SNA snapshot";
    case ScreenFileKind::Z80:
        return "Z80 snapshot";
    case ScreenFileKind::Szx:
        return "SZX snapshot";
    case ScreenFileKind::Trd:
        return "TR-DOS disk image";
    case ScreenFileKind::Scl:
        return "TR-DOS SCL archive";
    case ScreenFileKind::Dsk:
        return "+3 disk image";
    case ScreenFileKind::Zip:
        return "ZIP archive";
    case ScreenFileKind::Picture:
        return "picture";
    }
    return "";
}

// Indexed by the enum's value, so the keys must follow ScreenFileKind's declaration order, one for
// each of its 13 kinds.
const char* KindKey(ScreenFileKind kind) {
    constexpr const char* Keys[] = {"raw", "bitmap", "plus3dos", "tap", "tzx", "sna",    "z80",
                                    "szx", "trd",    "scl",      "dsk", "zip", "picture"};
    return Keys[static_cast<int>(kind)];
}

// A snapshot's machine.
const char* MachineOf(const ScreenFile& file) {
    // Null when the file is no snapshot, so callers can test it in an if and JSON can write null.
    return file.Machine == SnapshotMachine::None ? nullptr : MachineName(file.Machine);
}

// Where a snapshot's screen lies, when its machine has two.
std::string PlaceOf(const ScreenFile& file, const ScreenEntry& entry) {
    // A nonzero display file number is preferred over the bank. A negative Bank means the screen
    // has no bank, and the result is then empty, which callers take to mean nothing is shown.
    if (const int display = DisplayFileOf(file, entry)) {
        return "display file " + std::to_string(display);
    }
    return entry.Bank >= 0 ? "bank " + std::to_string(entry.Bank) : std::string();
}

// Picks the singular only for exactly one, for example 1 gives "1 screen" and 0 gives "0 screens".
std::string Counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A border's colour as the status line names colours: "blue", "bright
// blue".
std::string ToneName(SpectrumTone tone) {
    // Tones above 7 are the bright ones, and the low three bits choose the colour, so tone 9 names
    // ColourName(1) with "bright " before it.
    return std::string(tone > 7 ? "bright " : "") + ColourName(tone & 7);
}

// What the picture was and what its import made of it: "PNG, 320 x 240
// pixels, scale 1, border 32 x 24 blue, palette 0xC0, 12 cells
// approximated".
std::string PictureFacts(const ScreenFile& file) {
    const PictureImport& picture = file.Picture;
    std::string facts = std::string(PictureKindName(file.Picture.Kind)) + ", " +
                        WithThousands(static_cast<std::uint64_t>(picture.Width)) + " x " +
                        WithThousands(static_cast<std::uint64_t>(picture.Height)) +
                        " pixels, scale " + std::to_string(picture.Scale) + ", ";
    if (picture.BorderColour == NoBorder) {
        facts += "no border, ";
    } else {
        facts += "border " + std::to_string(picture.BorderWidth) + " x " +
                 std::to_string(picture.BorderHeight) + " " + ToneName(picture.BorderColour) + ", ";
    }
    // A named palette is shown. Without one, the count of pixels the import had to recolour is
    // shown instead.
    if (picture.Palette != nullptr) {
        facts += std::string("palette ") + picture.Palette + ", ";
    } else {
        facts += WithThousands(picture.RecolouredPixels) +
                 (picture.RecolouredPixels == 1 ? " pixel recoloured, " : " pixels recoloured, ");
    }
    const std::size_t cells = picture.ApproximatedCells.size();
    return facts + WithThousands(cells) +
           (cells == 1 ? " cell approximated" : " cells approximated");
}

std::string PictureJson(const ScreenFile& file) {
    // Only picture files carry import facts; every other kind gives JSON null.
    if (file.Kind != ScreenFileKind::Picture) {
        return "null";
    }
    const PictureImport& picture = file.Picture;
    // The border is null when the import added none, and an object of its size and colour
    // otherwise.
    const std::string border =
        picture.BorderColour == NoBorder
            ? "null"
            : "{\"width\": " + std::to_string(picture.BorderWidth) +
                  ", \"height\": " + std::to_string(picture.BorderHeight) +
                  ", \"colour\": " + JsonString(ToneName(picture.BorderColour)) + "}";
    return std::string("{\"format\": \"") + PictureKindName(file.Picture.Kind) +
           "\", \"width\": " + std::to_string(picture.Width) +
           ", \"height\": " + std::to_string(picture.Height) +
           ", \"scale\": " + std::to_string(picture.Scale) + ", \"border\": " + border +
           ", \"palette\": " + (picture.Palette != nullptr ? JsonString(picture.Palette) : "null") +
           ", \"recolouredPixels\": " + std::to_string(picture.RecolouredPixels) +
           ", \"approximatedCells\": " + std::to_string(picture.ApproximatedCells.size()) + "}";
}

// Where screen `index` lies when its file is an archive: " in game.tzx",
// with the machine of a snapshot member (" in game.z80 (Spectrum 128K)").
std::string MemberPlace(const ScreenFile& file, std::size_t index) {
    // An empty member path means the screen is not inside an archive member, so nothing is added.
    const std::string path = MemberPathOf(file, index);
    if (path.empty()) {
        return {};
    }
    std::size_t inner = 0;
    // Only the holder's machine is wanted here; the index within it goes unused.
    const char* machine = MachineOf(HolderOf(file, index, inner));
    return " in " + path + (machine != nullptr ? std::string(" (") + machine + ")" : "");
}

// One indented line per screen, numbered from 1, such as: screen 2 "title" in game.z80 (bank 5): 3
// flashing cells, 0 cells to correct, packed followed by each packer's size.
std::string ScreenLine(const ScreenFile& file, std::size_t index) {
    std::size_t inner = 0;
    const ScreenFile& holder = HolderOf(file, index, inner);
    const ScreenEntry& entry = holder.Screens[inner];
    std::string line = "  screen " + std::to_string(index + 1);
    // Name is a character array whose first byte is zero when the entry has no name; data() relies
    // on it being zero-terminated.
    if (entry.Name[0] != '\0') {
        line += " \"" + std::string(entry.Name.data()) + "\"";
    }
    line += MemberPlace(file, index);
    const std::string place = PlaceOf(holder, entry);
    if (!place.empty()) {
        line += " (" + place + ")";
    }
    if (entry.Custom) {
        line += " (custom block)";
    }
    // This comes after the place and flags because both counts and packed sizes are computed on a
    // fresh copy of the screen.
    const Counts counts = CountCells(file, index);
    line += ": " + Counted(counts.Flashing, "flashing cell", "flashing cells") + ", " +
            Counted(counts.ToCorrect, "cell to correct", "cells to correct");
    if (entry.ChecksumWrong) {
        line += " (checksum wrong)";
    }
    line += ", packed";
    // The packed sizes are separated by commas after the first one, and each carries its packer's
    // label.
    const std::vector<std::size_t> sizes = PackedSizes(file, index);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        line += std::string(i > 0 ? "," : "") + " " + Packers[i].Label + " " +
                WithThousands(sizes[i]) + " bytes";
    }
    return line + "\n";
}

// The length of the UTF-8 sequence at `at`, or 0 when none starts there.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
    // The lead byte sets the length. Below 0x80 is one byte; 0xC2 to 0xDF is two; 0xE0 to 0xEF is
    // three; 0xF0 to 0xF4 is four. 0x80 to 0xC1 and 0xF5 and above start nothing. For example, "é"
    // is C3 A9, giving 2.
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    // A sequence cut off by the end of the text counts as none.
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // Every byte after the lead must be a continuation byte, 10xxxxxx; otherwise no sequence
        // starts at `at`.
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

// Why members were passed over, those of the archives inside the archive
// too, each after the path of the archive it lies in ("inner.zip ›
// readme.txt: not a kind of file Inkswap reads").
void GatherNotes(const ScreenFile& file, const std::string& path, std::vector<std::string>& notes) {
    // A file's own notes take the path built so far. Each member adds its name and MemberSeparator
    // before recursing, so a note two archives deep carries both names.
    for (const std::string& note : file.Notes) {
        notes.push_back(path + note);
    }
    for (const ScreenFile& member : file.Members) {
        GatherNotes(member, path + member.MemberName + MemberSeparator, notes);
    }
}

std::vector<std::string> PassedOver(const ScreenFile& file) {
    std::vector<std::string> notes;
    // The top-level file's own notes get no prefix.
    GatherNotes(file, {}, notes);
    return notes;
}

} // namespace

std::string InfoText(const std::string& name, const ScreenFile& file) {
    // The header line names the file, its kind, and when present its machine, damage and picture
    // facts, then the screen count; one line per screen and one per passed-over note follow.
    std::string text = name + ": " + KindName(file.Kind);
    if (const char* machine = MachineOf(file)) {
        text += std::string(" (") + machine + ")";
    }
    if (!file.Damage.empty()) {
        text += " (damaged: " + file.Damage + ")";
    }
    if (file.Kind == ScreenFileKind::Picture) {
        text += " (" + PictureFacts(file) + ")";
    }
    text += ", " + Counted(static_cast<int>(file.Screens.size()), "screen", "screens") + "\n";
    for (std::size_t i = 0; i < file.Screens.size(); ++i) {
        text += ScreenLine(file, i);
    }
    for (const std::string& note : PassedOver(file)) {
        text += "  passed over: " + note + "\n";
    }
    return text;
}

std::string InfoJson(const std::string& name, const ScreenFile& file) {
    // Every field absent from a file, such as machine, damage or picture, is written as null
    // rather than left out, so each object has the same keys.
    const char* machine = MachineOf(file);
    std::string json =
        "{\"file\": " + JsonString(name) + ", \"kind\": \"" + KindKey(file.Kind) +
        "\", \"machine\": " + (machine != nullptr ? JsonString(machine) : "null") +
        ", \"damage\": " + (!file.Damage.empty() ? JsonString(file.Damage) : "null") +
        ", \"picture\": " + PictureJson(file) + ", \"screens\": [";
    for (std::size_t i = 0; i < file.Screens.size(); ++i) {
        std::size_t inner = 0;
        const ScreenFile& holder = HolderOf(file, i, inner);
        const ScreenEntry& entry = holder.Screens[inner];
        const Counts counts = CountCells(file, i);
        const std::string member = MemberPathOf(file, i);
        // memberMachine is given only when the screen lies in a member rather than in the file
        // itself; the holder's address tells the two apart.
        const char* memberMachine = &holder != &file ? MachineOf(holder) : nullptr;
        // A separator goes before every screen object but the first.
        json += i > 0 ? ", " : "";
        json += "{\"number\": " + std::to_string(i + 1) +
                ", \"name\": " + (entry.Name[0] != '\0' ? JsonString(entry.Name.data()) : "null") +

                ", \"bank\": " + (entry.Bank >= 0 ? std::to_string(entry.Bank) : "null") +
                ", \"display\": " +
                (DisplayFileOf(holder, entry) != 0 ? std::to_string(DisplayFileOf(holder, entry))
                                                   : "null") +
                ", \"custom\": " + (entry.Custom ? "true" : "false") +
                ", \"checksumWrong\": " + (entry.ChecksumWrong ? "true" : "false") +
                ", \"flashingCells\": " + std::to_string(counts.Flashing) +
                ", \"cellsToCorrect\": " + std::to_string(counts.ToCorrect) +
                ", \"member\": " + (!member.empty() ? JsonString(member) : "null") +
                ", \"memberMachine\": " +
                (memberMachine != nullptr ? JsonString(memberMachine) : "null") + ", \"packed\": {";
        // The packed sizes become an object keyed by each packer's Key, in Packers' order.
        const std::vector<std::size_t> sizes = PackedSizes(file, i);
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            json += std::string(k > 0 ? ", " : "") + "\"" + Packers[k].Key +
                    "\": " + std::to_string(sizes[k]);
        }
        json += "}}";
    }
    json += "], \"passedOver\": [";
    const std::vector<std::string> notes = PassedOver(file);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        json += (i > 0 ? ", " : "") + JsonString(notes[i]);
    }
    return json + "]}";
}

std::string InfoDocument(const std::vector<std::string>& files) {
    // The files arrive as finished JSON objects, each placed on its own line indented by two
    // spaces. An empty list gives {"files": []} on one line.
    std::string document = "{\"files\": [";
    for (std::size_t i = 0; i < files.size(); ++i) {
        document += (i > 0 ? ",\n  " : "\n  ") + files[i];
    }
    return document + (files.empty() ? "]}\n" : "\n]}\n");
}

std::string JsonString(const std::string& text) {
    std::string json = "\"";
    // Each step consumes either one whole UTF-8 sequence or a single byte.
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = SequenceLength(text, at);
        if (length == 0) {
            json += "\\ufffd";
            ++at;
        } else if (byte == '"' || byte == '\\') {
            json += '\\';
            json += static_cast<char>(byte);
            ++at;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            json += escaped;
            ++at;
        } else {
            // A valid sequence, one to four bytes, is copied unchanged.
            json.append(text, at, length);
            at += length;
        }
    }
    return json + "\"";
}

} // namespace inkswap::cli
