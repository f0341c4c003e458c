// A screen's view as an image file holds it: every pixel the model's at
// every scale, view and flash phase, with and without the grid; the same
// pixels as the window's renderer at the zooms it draws; a palette of the
// colours used, each once; a second frame only where something flashes.

#include "screen/indexed_picture.h"

#include "screen_expectation.h"
#include "screen_fixtures.h"
#include "support/memory_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

using namespace inkswap;

// The first pixel of a frame that is not the model's, or none.
::testing::AssertionResult FrameIsTheModels(const IndexedPicture& picture, std::size_t frame,
                                            const std::uint8_t* screen, const PictureLook& look,
                                            bool swapped) {
    // Frames hold one palette index per pixel, row by row, so pixel (x, y) is at y * Width + x;
    // the first mismatch ends the search.
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        for (std::int32_t x = 0; x < picture.Width; ++x) {
            const std::uint8_t index =
                picture.Frames[frame][static_cast<std::size_t>(y * picture.Width + x)];
            // The independent model's colour for this pixel, with no highlight and the look's
            // view, grid, scale, palette and border; swapped asks for the flash phase with ink and
            // paper exchanged.
            const rook::Colour expected =
                screentest::ExpectedPixel(screen, look.View, NoHighlight, look.Grid, x, y,
                                          look.Scale, swapped, {look.Palette, look.Border});
            // An index beyond the palette counts as a difference, and is checked first so the
            // palette is never read past its end.
            if (index >= picture.Palette.size() || picture.Palette[index] != expected) {
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " of frame " << frame << " differs";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(IndexedPicture, EveryPixelIsTheModelsAtEveryScale) {
    const fixtures::Screen screen = fixtures::Noise(61); // FLASH in about half the cells
    // The picture is 256 x 192 times the scale, so scale 3 gives 768 x 576 and scale 8 gives 2048
    // x 1536.
    for (const std::int32_t scale : {1, 2, 3, 5, 8}) {
        for (const ScreenView view : {BitmapView, ColourView}) {
            for (const bool grid : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "scale " << scale << ", view " << view << ", grid " << grid);
                const PictureLook look{view, scale, grid};
                // Flash frames are asked for: the colour view of this flashing screen adds a
                // second, swapped frame, while the bitmap view stays at one.
                const IndexedPicture picture = MakeIndexedPicture(screen.data(), look, true);
                EXPECT_EQ(picture.Width, 256 * scale);
                EXPECT_EQ(picture.Height, 192 * scale);
                ASSERT_EQ(picture.Frames.size(), view == ColourView ? 2u : 1u);
                EXPECT_TRUE(FrameIsTheModels(picture, 0, screen.data(), look, false));
                if (view == ColourView) {
                    EXPECT_TRUE(FrameIsTheModels(picture, 1, screen.data(), look, true));
                }
                const std::set<rook::Colour> distinct(picture.Palette.begin(),
                                                      picture.Palette.end());
                EXPECT_EQ(distinct.size(), picture.Palette.size()) << "each colour once";
                // Fifteen is every colour a palette can show, bright black being black; the bitmap
                // view uses three at most.
                EXPECT_LE(picture.Palette.size(), view == ColourView ? 15u : 3u);
            }
        }
    }
}

// Inside a border of each colour, in each palette, at scales up to 8:
// every pixel the model's, the picture 320 x 240 at the scale, 15 colours
// at most.
TEST(IndexedPicture, EveryPaletteAndBorderIsTheModels) {
    const fixtures::Screen screen = fixtures::Noise(65);
    struct Case {
        std::int32_t Scale;
        DisplayPalette Palette;
        std::int32_t Border;
    };
    // Each case is tried in both views with the grid on, covering borders 0 to 7 and Borderless
    // across all five palettes.
    const Case cases[] = {
        {1, DisplayPalette::Inkswap, 0},
        {1, DisplayPalette::C0, 1},
        {2, DisplayPalette::CD, 2},
        {3, DisplayPalette::D7, 3},
        {1, DisplayPalette::Grey, 4},
        {8, DisplayPalette::Grey, 5},
        {2, DisplayPalette::C0, 6},
        {1, DisplayPalette::D7, 7},
        {2, DisplayPalette::Grey, Borderless},
    };
    for (const Case& c : cases) {
        for (const ScreenView view : {BitmapView, ColourView}) {
            SCOPED_TRACE(testing::Message()
                         << "scale " << c.Scale << ", palette " << static_cast<int>(c.Palette)
                         << ", border " << c.Border << ", view " << view);
            const PictureLook look{view, c.Scale, true, c.Palette, c.Border};
            const IndexedPicture picture = MakeIndexedPicture(screen.data(), look, true);
            // Any border adds 32 pixels each side across and 24 each side down: scale 2 with a
            // border gives 640 x 480, Borderless at 2 gives 512 x 384.
            const std::int32_t frame = c.Border == Borderless ? 0 : 1;
            EXPECT_EQ(picture.Width, (256 + 64 * frame) * c.Scale);
            EXPECT_EQ(picture.Height, (192 + 48 * frame) * c.Scale);
            ASSERT_EQ(picture.Frames.size(), view == ColourView ? 2u : 1u);
            for (std::size_t k = 0; k < picture.Frames.size(); ++k) {
                // Frame 1 is the swapped phase, so the model is asked for it with swapped set.
                EXPECT_TRUE(FrameIsTheModels(picture, k, screen.data(), look, k == 1));
            }
            EXPECT_LE(picture.Palette.size(), 15u);
        }
    }
}

// What the window shows at a zoom is what the image holds at that scale,
// without a border in Inkswap's palette and with one in another.
TEST(IndexedPicture, TheRenderersPixelsAtItsZooms) {
    const fixtures::Screen screen = fixtures::Noise(62);
    for (std::int32_t zoom = SmallestZoom; zoom <= LargestZoom; ++zoom) {
        // Each zoom is cast to a palette, and also tried with that palette inside a border whose
        // colour is zoom + 1, besides Inkswap's palette borderless.
        const auto palette = static_cast<DisplayPalette>(zoom);
        for (const auto& [shown, border] :
             {std::pair{DisplayPalette::Inkswap, Borderless}, {palette, zoom + 1}}) {
            for (const ScreenView view : {BitmapView, ColourView}) {
                for (const bool grid : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", view " << view
                                                    << ", grid " << grid << ", border " << border);
                    // The output is the framed size at this zoom and border, which the picture
                    // must match before any pixel is compared.
                    testsupport::MemoryOutput output(FramedWidth(zoom, border),
                                                     FramedHeight(zoom, border));
                    {
                        testsupport::ScopedDrawing drawing(output);
                        // The renderer draws the plain phase only, so the picture is made without
                        // flash frames and just frame 0 is compared.
                        RenderScreenView(screen.data(), view, NoHighlight, NoHighlight,
                                         ViewLook{zoom, grid, FlashPhase::Plain, shown, border});
                    }
                    const IndexedPicture picture =
                        MakeIndexedPicture(screen.data(), {view, zoom, grid, shown, border}, false);
                    ASSERT_EQ(picture.Width, output.Width());
                    ASSERT_EQ(picture.Height, output.Height());
                    // Every differing pixel is counted rather than stopping at the first, so one
                    // failure shows how much differs.
                    std::int32_t differing = 0;
                    for (std::int32_t y = 0; y < output.Height(); ++y) {
                        for (std::int32_t x = 0; x < output.Width(); ++x) {
                            const std::uint8_t index =
                                picture.Frames[0][static_cast<std::size_t>(y * picture.Width + x)];
                            differing += picture.Palette[index] != output.PixelAt(x, y) ? 1 : 0;
                        }
                    }
                    EXPECT_EQ(differing, 0);
                }
            }
        }
    }
}

TEST(IndexedPicture, OneFrameWhereNothingFlashesOrNoneIsAsked) {
    fixtures::Screen still = fixtures::Noise(63);
    // Bytes from 6144 on are attributes; clearing bit 7 takes FLASH out of every cell.
    for (std::size_t at = 6144; at < still.size(); ++at) {
        still[at] &= 0x7F;
    }
    const fixtures::Screen flashing = fixtures::Noise(64);
    // One frame comes from asking for flash on a still screen, from not asking on a flashing one,
    // and from the bitmap view of a flashing one.
    EXPECT_EQ(MakeIndexedPicture(still.data(), {}, true).Frames.size(), 1u);
    EXPECT_EQ(MakeIndexedPicture(flashing.data(), {}, false).Frames.size(), 1u);
    EXPECT_EQ(MakeIndexedPicture(flashing.data(), {BitmapView, 1, false}, true).Frames.size(), 1u);
    // A scale out of range is taken as the nearest.
    EXPECT_EQ(MakeIndexedPicture(still.data(), {ColourView, 0, false}, false).Width, 256);
    // Scale 0 is taken as 1, giving 256 pixels across, and 9 as 8, giving 256 x 8 = 2048.
    EXPECT_EQ(MakeIndexedPicture(still.data(), {ColourView, 9, false}, false).Width, 256 * 8);
}

} // namespace
