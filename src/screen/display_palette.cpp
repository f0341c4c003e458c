/*
 * Looks palettes up in DisplayPaletteNames by linear search in both directions, with keys compared
 * exactly. A failed lookup leaves palette unchanged; an unlisted palette gets the first entry's
 * key.
 */
#include "screen/display_palette.h"

namespace inkswap {

bool FindDisplayPalette(std::string_view key, DisplayPalette& palette) {
    for (const DisplayPaletteName& name : DisplayPaletteNames) {
        if (key == name.Key) {
            palette = name.Palette;
            return true;
        }
    }
    return false;
}

const char* DisplayPaletteKey(DisplayPalette palette) {
    for (const DisplayPaletteName& name : DisplayPaletteNames) {
        if (name.Palette == palette) {
            return name.Key;
        }
    }
    return DisplayPaletteNames[0].Key;
}

} // namespace inkswap
