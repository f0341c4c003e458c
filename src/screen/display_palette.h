#pragma once
// The palettes a screen is shown and exported in. A Spectrum colour is a
// colour number 0..7 (bit 1 red, bit 2 green, bit 0 blue) at a normal or a
// bright level; the palettes differ in those levels:
//
//     inkswap  normal 0x7F, bright 0xFF (Inkswap's own, the default)
//     c0       normal 0xC0, bright 0xFF (the emulators' palettes)
//     cd       normal 0xCD, bright 0xFF
//     d7       normal 0xD7, bright 0xFF
//     grey     each of Inkswap's 15 colours as the grey of its luminance,
//              0.299 R + 0.587 G + 0.114 B, rounded
//
// A palette changes only the colours shown and exported, never a screen's
// bytes. The grid is drawn in the palette's bright blue.

#include "drawing/drawing_context.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace inkswap {

// A palette of levels: a colour's red, green and blue are each 0 or the
// level of its brightness.
struct TonePalette {
    const char* Name;
    std::int32_t Normal;
    std::int32_t Bright;
};

// The palettes of levels, Inkswap's first. Pictures are imported from them
// too (PicturePalettes).
inline constexpr TonePalette TonePalettes[] = {
    {"Inkswap", 0x7F, 0xFF}, {"0xC0", 0xC0, 0xFF}, {"0xCD", 0xCD, 0xFF}, {"0xD7", 0xD7, 0xFF}};

// The palettes a view or an export is shown in. The first four are the
// TonePalettes in their order.
enum class DisplayPalette : std::uint8_t { Inkswap, C0, CD, D7, Grey };
inline constexpr std::int32_t DisplayPaletteCount = 5;

// A palette's name on the command line and in the settings ("c0"), and in
// a menu ("0xC0"), in DisplayPalette's order.
struct DisplayPaletteName {
    DisplayPalette Palette;
    const char* Key;
    const char* Label;
};
inline constexpr DisplayPaletteName DisplayPaletteNames[] = {
    {DisplayPalette::Inkswap, "inkswap", "Inkswap"},
    {DisplayPalette::C0, "c0", "0xC0"},
    {DisplayPalette::CD, "cd", "0xCD"},
    {DisplayPalette::D7, "d7", "0xD7"},
    {DisplayPalette::Grey, "grey", "Greyscale"},
};

namespace detail {

constexpr rook::Colour LevelColour(const TonePalette& palette, std::int32_t number, bool bright) {
    const std::int32_t level = bright ? palette.Bright : palette.Normal;
    return rook::RGB(((number >> 1) & 1) * level, ((number >> 2) & 1) * level,
                     (number & 1) * level);
}

// The grey of a colour's luminance, rounded (in thousandths, exactly).
constexpr rook::Colour LuminanceGrey(rook::Colour colour) {
    const std::int32_t red = static_cast<std::int32_t>(colour & 0xFF);
    const std::int32_t green = static_cast<std::int32_t>((colour >> 8) & 0xFF);
    const std::int32_t blue = static_cast<std::int32_t>((colour >> 16) & 0xFF);
    const std::int32_t grey = (299 * red + 587 * green + 114 * blue + 500) / 1000;
    return rook::RGB(grey, grey, grey);
}

} // namespace detail

// The colour of colour number 0..7, normal or bright, in the palette
// (black is black in every palette).
constexpr rook::Colour PaletteColour(DisplayPalette palette, std::int32_t number, bool bright) {
    if (palette == DisplayPalette::Grey) {
        return detail::LuminanceGrey(detail::LevelColour(TonePalettes[0], number, bright));
    }
    return detail::LevelColour(TonePalettes[static_cast<std::size_t>(palette)], number, bright);
}

// The grid's colour in the palette: its bright blue.
constexpr rook::Colour GridColour(DisplayPalette palette) {
    return PaletteColour(palette, 1, true);
}

// The palette of a name ("c0"); false when the name is none.
bool FindDisplayPalette(std::string_view key, DisplayPalette& palette);

// The palette's name ("c0").
const char* DisplayPaletteKey(DisplayPalette palette);

} // namespace inkswap
