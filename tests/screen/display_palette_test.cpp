// Each display palette's 15 colours, written out: the palette's own, what
// the colour view draws of a screen with every colour as a cell's paper,
// and what an exported picture of it holds. And the palettes' names.

#include "screen/display_palette.h"

#include "screen/indexed_picture.h"
#include "screen/screen_image.h"
#include "screen/screen_renderer.h"
#include "screen_fixtures.h"
#include "support/memory_output.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

namespace {

using namespace inkswap;

// Colour numbers 0..7 normal, then 1..7 bright (bright black is black).
using Legend = std::array<rook::Colour, 15>;

// The 15 colours of a palette whose normal level is n and bright 0xFF.
constexpr Legend LevelLegend(std::int32_t n) {
    return {rook::RGB(0, 0, 0),     rook::RGB(0, 0, n),     rook::RGB(n, 0, 0),
            rook::RGB(n, 0, n),     rook::RGB(0, n, 0),     rook::RGB(0, n, n),
            rook::RGB(n, n, 0),     rook::RGB(n, n, n),     rook::RGB(0, 0, 255),
            rook::RGB(255, 0, 0),   rook::RGB(255, 0, 255), rook::RGB(0, 255, 0),
            rook::RGB(0, 255, 255), rook::RGB(255, 255, 0), rook::RGB(255, 255, 255)};
}

constexpr rook::Colour Grey(std::int32_t level) {
    return rook::RGB(level, level, level);
}

struct PaletteCase {
    DisplayPalette Palette;
    const char* Key;
    Legend Colours;
};

// Greyscale: 0.299 R + 0.587 G + 0.114 B of Inkswap's colours, rounded
// (blue 127 gives 14.478, yellow 127 gives 112.522).
const PaletteCase Palettes[] = {
    {DisplayPalette::Inkswap, "inkswap", LevelLegend(0x7F)},
    {DisplayPalette::C0, "c0", LevelLegend(0xC0)},
    {DisplayPalette::CD, "cd", LevelLegend(0xCD)},
    {DisplayPalette::D7, "d7", LevelLegend(0xD7)},
    {DisplayPalette::Grey,
     "grey",
     {Grey(0), Grey(14), Grey(38), Grey(52), Grey(75), Grey(89), Grey(113), Grey(127), Grey(29),
      Grey(76), Grey(105), Grey(150), Grey(179), Grey(226), Grey(255)}},
};

constexpr std::int32_t NumberOf(std::size_t k) {
    return static_cast<std::int32_t>(k < 8 ? k : k - 7);
}

// Cell k of the top row has the legend's colour k as its paper, bitmap
// empty; the rest of the screen is black.
fixtures::Screen LegendScreen() {
    fixtures::Screen screen{};
    for (std::size_t k = 0; k < 15; ++k) {
        const std::int32_t bright = k < 8 ? 0 : AttributeBright;
        screen[AttributeStart + k] = static_cast<std::uint8_t>(bright | NumberOf(k) << PaperShift);
    }
    return screen;
}

TEST(DisplayPalette, FifteenColoursOfEachPalette) {
    for (const PaletteCase& c : Palettes) {
        for (std::size_t k = 0; k < 15; ++k) {
            EXPECT_EQ(PaletteColour(c.Palette, NumberOf(k), k >= 8), c.Colours[k])
                << c.Key << " colour " << k;
        }
        // Bright black is black in every palette.
        EXPECT_EQ(PaletteColour(c.Palette, 0, true), c.Colours[0]) << c.Key;
        EXPECT_EQ(GridColour(c.Palette), c.Colours[8]) << c.Key << ": the bright blue";
        EXPECT_EQ(std::set<rook::Colour>(c.Colours.begin(), c.Colours.end()).size(), 15u)
            << c.Key << ": all apart";
    }
}

TEST(DisplayPalette, TheColourViewAndTheExportShowTheLegend) {
    const fixtures::Screen screen = LegendScreen();
    for (const PaletteCase& c : Palettes) {
        testsupport::MemoryOutput output(256, 192);
        {
            testsupport::ScopedDrawing drawing(output);
            RenderScreenView(screen.data(), ColourView, NoHighlight, NoHighlight,
                             ViewLook{1, false, FlashPhase::Plain, c.Palette});
        }
        for (std::size_t k = 0; k < 15; ++k) {
            EXPECT_EQ(output.PixelAt(static_cast<std::int32_t>(k) * 8 + 3, 4), c.Colours[k])
                << c.Key << " colour " << k;
        }
        PictureLook look;
        look.Palette = c.Palette;
        const IndexedPicture picture = MakeIndexedPicture(screen.data(), look, false);
        EXPECT_EQ(std::set<rook::Colour>(picture.Palette.begin(), picture.Palette.end()),
                  std::set<rook::Colour>(c.Colours.begin(), c.Colours.end()))
            << c.Key;
    }
}

TEST(DisplayPalette, NamesReadBackAndOthersAreRefused) {
    for (const PaletteCase& c : Palettes) {
        DisplayPalette found = DisplayPalette::Grey;
        ASSERT_TRUE(FindDisplayPalette(c.Key, found)) << c.Key;
        EXPECT_EQ(found, c.Palette) << c.Key;
        EXPECT_EQ(std::string(DisplayPaletteKey(c.Palette)), c.Key);
    }
    for (const char* other : {"", "gray", "Inkswap", "C0", "0xc0", "c0 ", "greyscale"}) {
        DisplayPalette found = DisplayPalette::C0;
        EXPECT_FALSE(FindDisplayPalette(other, found)) << "'" << other << "'";
        EXPECT_EQ(found, DisplayPalette::C0) << "'" << other << "' left it alone";
    }
}

} // namespace
