/*
 * Checks RenderScreenView and RenderScreenCell by drawing fixture screens into an in-memory output
 * and comparing the result three ways: against the ShowsScreen model, against small legend
 * pictures, and against recorded primitive calls. The Render helper covers the five-argument form
 * on the 508 x 380 canvas, where cells are 16 pixels square. The ViewLook forms add zoom, grid,
 * flash phase, palette and border. One test swaps the context's DrawBox and DrawLine for recorders
 * that append to the shared `recorded` vector, then compares them with DefinedCalls, which
 * rebuilds the calls through the runtime's Bin, RSet and Mid. The RenderScreenCell tests first
 * render a whole screen, then redraw single cells into the same output, and check both the picture
 * and the DrawnAreas the context notes.
 */
#include "screen/screen_renderer.h"

#include "drawing/primitives.h"
#include "runtime/string_operations.h"
#include "screen/screen_image.h"
#include "screen_expectation.h"
#include "screen_fixtures.h"
#include "support/memory_output.h"
#include "support/pixel_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace {

using namespace inkswap;
using screentest::ShowsScreen;
using testsupport::MemoryOutput;
using testsupport::ScopedDrawing;

// The canvases' back buffers: 512 x 384 less the sunken border.
constexpr std::int32_t CanvasWidth = 508;
constexpr std::int32_t CanvasHeight = 380;

// Opens a drawing scope on the output for this one call only, so each test can inspect the output
// after the helper returns. The defaults NoHighlight and grid 0 draw no highlight and no grid,
// which ShowsScreen checks as index -1.
void Render(MemoryOutput& output, const fixtures::Screen& screen, ScreenView view,
            std::int32_t x = NoHighlight, std::int32_t y = NoHighlight, std::int32_t grid = 0) {
    ScopedDrawing drawing(output);
    RenderScreenView(screen.data(), view, x, y, grid);
}

// A zero attribute has ink 0 and paper 0, so every pixel is black. GuardsIntact checks that
// nothing was written outside the buffer.
TEST(RenderScreenView, ZeroedScreenIsBlackInBothViews) {
    const fixtures::Screen screen{};
    for (ScreenView view : {BitmapView, ColourView}) {
        MemoryOutput output(CanvasWidth, CanvasHeight);
        Render(output, screen, view);
        EXPECT_TRUE(ShowsScreen(output, screen.data(), view, -1, false));
        EXPECT_TRUE(output.GuardsIntact());
    }
}

// Highlighting inverts the attribute (255 - a in DefinedCalls), so the zero attribute becomes 255:
// bright, with ink and paper both 7, which is white. At the 2x of the five-argument render, cell
// (0, 0) covers x and y from 0 to 15, so only that 16 x 16 square is white in the 20 x 20 window.
TEST(RenderScreenView, HighlightOnAZeroedScreenIsAWhiteCellInBothViews) {
    const fixtures::Screen screen{};
    for (ScreenView view : {BitmapView, ColourView}) {
        MemoryOutput output(CanvasWidth, CanvasHeight);
        Render(output, screen, view, 0, 0);
        for (std::int32_t y = 0; y < 20; ++y) {
            for (std::int32_t x = 0; x < 20; ++x) {
                const bool inCell = x < 16 && y < 16;
                ASSERT_EQ(output.PixelAt(x, y), inCell ? rook::RGB(255, 255, 255) : 0u)
                    << "view " << view << " at " << x << "," << y;
            }
        }
    }
}

// Bit 6 of 0x47 is bright, so ink 7 is drawn at 255 and is white. Bitmap byte 0x80 sets the
// leftmost pixel. At 2x, cell (2, 1) starts at x = 2 * 8 * 2 = 32 and y = 1 * 8 * 2 = 16, which is
// where the pictures are matched.
TEST(RenderScreenView, OneInkPixelInEachView) {
    // Attribute 0x47 (bright white ink on black) and bitmap byte 0x80 in the
    // first line of cell (2, 1).
    fixtures::Screen screen{};
    screen[CellBitmapOffset(2, 1)] = 0x80;
    screen[CellAttributeOffset(2, 1)] = 0x47;
    const testsupport::Legend legend = {{'W', rook::RGB(255, 255, 255)},
                                        {'g', rook::RGB(127, 127, 127)},
                                        {'.', rook::RGB(0, 0, 0)}};
    MemoryOutput colour(CanvasWidth, CanvasHeight);
    Render(colour, screen, ColourView);
    const std::vector<std::string> brightWhite = {
        "WW..............",
        "WW..............",
        "................",
    };
    EXPECT_TRUE(testsupport::MatchesPicture(colour, 32, 16, brightWhite, legend));
    MemoryOutput bitmap(CanvasWidth, CanvasHeight);
    // The bitmap view replaces the attribute with 7 (not bright), so the same pixel is ink 7 at
    // intensity 127, which is grey.
    Render(bitmap, screen, BitmapView);
    const std::vector<std::string> grey = {
        "gg..............",
        "gg..............",
        "................",
    };
    EXPECT_TRUE(testsupport::MatchesPicture(bitmap, 32, 16, grey, legend));
}

// Bytes of 0x80 and above are negative once read as signed 8-bit values, and every one of their
// eight bits must still be drawn. Offsets +256 and +512 are the second and third pixel lines of
// cell (0, 0).
TEST(RenderScreenView, NegativeSignedBytesShowTheirEightBits) {
    fixtures::Screen screen{};
    screen[CellBitmapOffset(0, 0)] = 0xFF;
    screen[CellBitmapOffset(0, 0) + 256] = 0x80;
    screen[CellBitmapOffset(0, 0) + 512] = 0x81;
    MemoryOutput output(CanvasWidth, CanvasHeight);
    Render(output, screen, BitmapView);
    // At 2x, 0x81 lights columns 0-1 and 14-15. The two extra columns, 16-17, belong to cell (1,
    // 0) and stay black.
    const std::vector<std::string> picture = {
        "gggggggggggggggg..", // 0xFF
        "gggggggggggggggg..",
        "gg................", // 0x80
        "gg................",
        "gg............gg..", // 0x81
        "gg............gg..",
    };
    EXPECT_TRUE(testsupport::MatchesPicture(output, 0, 0, picture,
                                            {{'g', rook::RGB(127, 127, 127)}, {'.', 0}}));
}

TEST(RenderScreenView, HighlightSelectsTheCellOfItsLinearIndex) {
    const fixtures::Screen screen = fixtures::AttributeSweep();
    struct Case {
        std::int32_t X, Y, Index;
    };
    // The index is y * 32 + x. So (-32, 1) gives 0, (31, 23) gives 767, and (0, 24) gives 768,
    // which is past the last cell. For (5, 1 << 27), the product 2^32 + 5 would wrap to 5 in 32
    // bits, yet no cell is expected.
    const Case cases[] = {
        {NoHighlight, NoHighlight, -1},
        {32, 0, 32}, // cell (0, 1)
        {-32, 1, 0}, // cell (0, 0)
        {31, 23, 767},
        {0, 24, -1}, // index 768: nothing
        {-1, 0, -1},
        {5, 1 << 27, -1}, // no 32-bit wrap-around into the screen
        {INT_MIN, INT_MIN, -1},
        {INT_MAX, INT_MAX, -1},
    };
    for (const Case& c : cases) {
        for (ScreenView view : {BitmapView, ColourView}) {
            MemoryOutput output(CanvasWidth, CanvasHeight);
            Render(output, screen, view, c.X, c.Y);
            EXPECT_TRUE(ShowsScreen(output, screen.data(), view, c.Index, false))
                << "highlight (" << c.X << ", " << c.Y << ")";
        }
    }
}

TEST(RenderScreenView, WholeScreenInBothViewsWithAndWithoutGrid) {
    const fixtures::Screen sweep = fixtures::AttributeSweep();
    const fixtures::Screen noise = fixtures::Noise(1234);
    for (const fixtures::Screen* screen : {&sweep, &noise}) {
        for (ScreenView view : {BitmapView, ColourView}) {
            for (std::int32_t grid : {0, 1}) {
                MemoryOutput output(CanvasWidth, CanvasHeight);
                Render(output, *screen, view, 7, 13, grid);
                // The highlight at (7, 13) is cell 13 * 32 + 7 = 423. The grid argument is an int,
                // and any nonzero value turns the grid on.
                EXPECT_TRUE(ShowsScreen(output, screen->data(), view, 13 * 32 + 7, grid != 0))
                    << "grid " << grid;
                EXPECT_TRUE(output.GuardsIntact());
            }
        }
    }
}

// At every zoom, in both phases of FLASH, with and without the grid, every
// pixel of an output exactly the picture's size: the highlight on a
// flashing cell inverts what the cell shows in the phase, and the bitmap
// view never flashes.
TEST(RenderScreenView, EveryZoomAndFlashPhaseAgainstTheModel) {
    const fixtures::Screen noise = fixtures::Noise(4321); // flash set in half the cells
    std::int32_t flashing = 0;
    // Attribute bytes begin at 6144, one per cell as in DefinedCalls. The loop finds the first
    // cell whose flash bit 0x80 is set and stops there, relying on the fixture having such a cell.
    while ((noise[6144 + flashing] & 0x80) == 0) {
        ++flashing;
    }
    for (std::int32_t zoom = 1; zoom <= 4; ++zoom) {
        for (ScreenView view : {BitmapView, ColourView}) {
            for (FlashPhase phase : {FlashPhase::Plain, FlashPhase::Swapped}) {
                for (bool grid : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "zoom " << zoom << " view " << view << " swapped "
                                 << (phase == FlashPhase::Swapped) << " grid " << grid);
                    // The output is exactly 256 x 192 times the zoom, the picture without a
                    // border, so every pixel is compared and any stray write lands on the guards.
                    MemoryOutput output(256 * zoom, 192 * zoom);
                    {
                        ScopedDrawing drawing(output);
                        // Column flashing % 32 and row flashing / 32 put the highlight back on
                        // cell `flashing`. ViewLook's fields after the phase keep their defaults.
                        RenderScreenView(noise.data(), view, flashing % 32, flashing / 32,
                                         ViewLook{zoom, grid, phase});
                    }
                    EXPECT_TRUE(ShowsScreen(output, noise.data(), view, flashing, grid, zoom,
                                            phase == FlashPhase::Swapped));
                    EXPECT_TRUE(output.GuardsIntact());
                }
            }
        }
    }
}

// Each palette with and without a border, the border in several colours,
// at every zoom: every pixel of an output exactly the view's size (320 x 240
// zoom with the border) against the model, in both views, with the grid,
// the highlight on a flashing cell in the swapped phase.
TEST(RenderScreenView, EveryPaletteAndBorderAgainstTheModel) {
    const fixtures::Screen noise = fixtures::Noise(4322);
    std::int32_t flashing = 0;
    while ((noise[6144 + flashing] & 0x80) == 0) {
        ++flashing;
    }
    struct Case {
        std::int32_t Zoom;
        DisplayPalette Palette;
        std::int32_t Border;
        std::int32_t Width, Height;
    };
    // Each size is the bordered 320 x 240 or the borderless 256 x 192, times the zoom. For
    // example, zoom 2 with Borderless gives 512 x 384, and zoom 3 with a border gives 960 x 720.
    const Case cases[] = {
        {1, DisplayPalette::Inkswap, 0, 320, 240},
        {2, DisplayPalette::C0, 2, 640, 480},
        {3, DisplayPalette::CD, 7, 960, 720},
        {4, DisplayPalette::D7, 5, 1280, 960},
        {1, DisplayPalette::Grey, 1, 320, 240},
        {2, DisplayPalette::Grey, Borderless, 512, 384},
        {1, DisplayPalette::C0, Borderless, 256, 192},
    };
    for (const Case& c : cases) {
        // These asserts stop a case before rendering if FramedWidth or FramedHeight disagrees with
        // the table, since the output is sized from the table.
        ASSERT_EQ(FramedWidth(c.Zoom, c.Border), c.Width);
        ASSERT_EQ(FramedHeight(c.Zoom, c.Border), c.Height);
        for (ScreenView view : {BitmapView, ColourView}) {
            SCOPED_TRACE(testing::Message()
                         << "zoom " << c.Zoom << " palette " << static_cast<int>(c.Palette)
                         << " border " << c.Border << " view " << view);
            MemoryOutput output(c.Width, c.Height);
            {
                ScopedDrawing drawing(output);
                RenderScreenView(noise.data(), view, flashing % 32, flashing / 32,
                                 ViewLook{c.Zoom, true, FlashPhase::Swapped, c.Palette, c.Border});
            }
            EXPECT_TRUE(ShowsScreen(output, noise.data(), view, flashing, true, c.Zoom, true,
                                    {c.Palette, c.Border}));
            EXPECT_TRUE(output.GuardsIntact());
        }
    }
}

// Nothing lies beyond the border, and the grid's lines end inside it.
TEST(RenderScreenView, TheBorderEndsAt320By240) {
    const fixtures::Screen screen = fixtures::Noise(6);
    for (std::int32_t zoom = 1; zoom <= 4; ++zoom) {
        // The output is 3 pixels larger each way, so any write past the 320 x 240 frame would show
        // in the row and column checked below.
        MemoryOutput output(320 * zoom + 3, 240 * zoom + 3);
        {
            ScopedDrawing drawing(output);
            RenderScreenView(screen.data(), ColourView, NoHighlight, NoHighlight,
                             ViewLook{zoom, true, FlashPhase::Plain, DisplayPalette::D7, 3});
        }
        for (std::int32_t x = 0; x < output.Width(); ++x) {
            EXPECT_EQ(output.Untouched(x, 240 * zoom), true) << "zoom " << zoom << " x " << x;
        }
        for (std::int32_t y = 0; y < output.Height(); ++y) {
            EXPECT_EQ(output.Untouched(320 * zoom, y), true) << "zoom " << zoom << " y " << y;
        }
        const rook::Colour magenta = rook::RGB(0xD7, 0, 0xD7);
        // The picture sits 32 * zoom in from the left ((320 - 256) / 2) and 24 * zoom from the top
        // ((240 - 192) / 2). The points just past its right and bottom edges, where grid lines
        // end, must show border colour 3. In the D7 palette that is red and blue at 0xD7, which is
        // magenta, not grid blue.
        EXPECT_EQ(output.PixelAt(32 * zoom + 256 * zoom, 24 * zoom), magenta) << zoom;
        EXPECT_EQ(output.PixelAt(32 * zoom, 24 * zoom + 192 * zoom), magenta) << zoom;
    }
}

TEST(RenderScreenView, AFlashingCellSwapsInkAndPaperInTheColourViewOnly) {
    // Cell (1, 0): flash, paper 1 (blue), ink 6 (yellow), the top line's
    // leftmost pixel set; at 1x.
    fixtures::Screen screen{};
    screen[CellBitmapOffset(1, 0)] = 0x80;
    // Ink occupies bits 0-2, paper bits 3-5, and flash bit 7. In the colour formula bit 0 is blue,
    // bit 1 red and bit 2 green, so ink 6 is yellow. Without bright, the intensity is 127.
    screen[CellAttributeOffset(1, 0)] = 0x80 | (1 << 3) | 6;
    const testsupport::Legend legend = {{'Y', rook::RGB(127, 127, 0)},
                                        {'B', rook::RGB(0, 0, 127)},
                                        {'g', rook::RGB(127, 127, 127)},
                                        {'.', 0}};
    struct Case {
        ScreenView View;
        FlashPhase Phase;
        const char* TopLine;
    };
    // At 1x, cell (1, 0) starts at x = 8. The swapped phase exchanges ink and paper in the colour
    // view only. The bitmap view always shows grey ink on black.
    const Case cases[] = {
        {ColourView, FlashPhase::Plain, "YBBBBBBB"},
        {ColourView, FlashPhase::Swapped, "BYYYYYYY"},
        {BitmapView, FlashPhase::Swapped, "g......."},
    };
    for (const Case& c : cases) {
        MemoryOutput output(256, 192);
        {
            ScopedDrawing drawing(output);
            RenderScreenView(screen.data(), c.View, NoHighlight, NoHighlight,
                             ViewLook{1, false, c.Phase});
        }
        EXPECT_TRUE(testsupport::MatchesPicture(output, 8, 0, {c.TopLine}, legend)) << c.TopLine;
    }
}

TEST(RenderScreenView, PictureIs512By384AndTheGridStopsThere) {
    // On an output larger than the picture, the picture ends at 512 x 384;
    // the grid's last lines are at 496 and 368, and the lines' far ends
    // reach one pixel beyond the picture.
    const fixtures::Screen screen = fixtures::Noise(5);
    // At 2x the picture is 512 x 384. Grid lines fall every 16 pixels, so the last ones are at 31
    // * 16 = 496 and 23 * 16 = 368. Each line runs to 512 or 384 inclusive, so on row 384 and
    // column 512 only the pixels where lines end are blue.
    MemoryOutput output(520, 392);
    Render(output, screen, ColourView, NoHighlight, NoHighlight, 1);
    EXPECT_TRUE(output.Untouched(513, 0));
    EXPECT_TRUE(output.Untouched(0, 385));
    for (std::int32_t x = 0; x < 512; ++x) {
        EXPECT_EQ(output.PixelAt(x, 0), screentest::GridBlue) << x;
        EXPECT_EQ(output.PixelAt(x, 368), screentest::GridBlue) << x;
        EXPECT_EQ(output.PixelAt(x, 384) == screentest::GridBlue, x % 16 == 0) << x;
    }
    for (std::int32_t y = 0; y < 384; ++y) {
        EXPECT_EQ(output.PixelAt(496, y), screentest::GridBlue) << y;
        EXPECT_EQ(output.PixelAt(512, y) == screentest::GridBlue, y % 16 == 0) << y;
    }
    EXPECT_TRUE(output.GuardsIntact());
}

// The primitive calls a render makes, recorded through the context's
// operations table with the colour installed at each call.
struct DrawCall {
    // True for a DrawLine call, whose A-D are the two endpoints. False for a DrawBox call, whose
    // A-D are x, y, width and height.
    bool Line;
    std::int32_t A, B, C, D;
    rook::Colour Colour;
    // The defaulted comparison includes the colour, so each recorded call must match its expected
    // call in colour as well.
    bool operator==(const DrawCall&) const = default;
};
// A file-level vector, so the plain functions installed in the operations table can append to it.
// Each case clears it before rendering.
std::vector<DrawCall> recorded;

void RecordBox(rook::DrawingContext* context, std::int32_t x, std::int32_t y, std::int32_t w,
               std::int32_t h) {
    // Records the front colour installed at the moment of the call, which checks that the colour
    // is set before each box.
    recorded.push_back({false, x, y, w, h, context->FrontColor});
}
void RecordLine(rook::DrawingContext* context, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                std::int32_t y2) {
    recorded.push_back({true, x1, y1, x2, y2, context->FrontColor});
}

// The calls the renderer is defined to make, derived through the binary
// texts: Bin, RSet to eight characters and Mid for each bit.
std::vector<DrawCall> DefinedCalls(const fixtures::Screen& screen, ScreenView view, std::int32_t x,
                                   std::int32_t y, std::int32_t grid) {
    std::vector<DrawCall> calls;
    for (std::int32_t t = 0; t < 3; ++t) {
        for (std::int32_t i = 0; i < 8; ++i) {
            for (std::int32_t c = 0; c < 256; ++c) {
                std::int32_t a = screen[6144 + t * 256 + c];
                // The byte is read as signed, so 0x80 reaches Bin as -128. RSet then sets the text
                // to eight characters with the "0" filler, and Mid reads character b + 1 (1-based)
                // for bit b, leftmost pixel first.
                const auto p = static_cast<std::int8_t>(screen[c + i * 256 + t * 2048]);
                const rook::TempExpression text;
                rook::Bin(p, 0, text.Start());
                rook::RSet(text.Text(), 8, "0", text.Start());
                // In view 0 the attribute becomes 7: ink 7 on paper 0, not bright, so ink pixels
                // are grey and paper pixels black.
                if (view == 0) {
                    a = 7;
                }
                // The index is computed in 64 bits, so large coordinates cannot wrap into the
                // screen. The highlight inverts all eight attribute bits, including ink, paper,
                // bright and flash.
                if (std::int64_t{y} * 32 + x == t * 256 + c) {
                    a = 255 - a;
                }
                for (std::int32_t b = 0; b < 8; ++b) {
                    const rook::TempExpression character;
                    rook::Mid(text.Text(), b + 1, 1, character.Start());
                    const std::int32_t n =
                        rook::StringEquals(character.Text(), "0") ? (a >> 3) & 7 : a & 7;
                    const std::int32_t intensity = (a & 0x40) != 0 ? 255 : 127;
                    // Bit 1 of n drives red, bit 2 green and bit 0 blue, each at the bright or
                    // plain intensity. For example, n = 5 at 255 gives RGB(0, 255, 255).
                    const rook::Colour colour =
                        rook::RGB(((n >> 1) & 1) * intensity, ((n >> 2) & 1) * intensity,
                                  (n & 1) * intensity);
                    const std::int32_t px = (c % 32) * 8 + b;
                    const std::int32_t py = (c / 32) * 8 + i + t * 64;
                    // Each screen pixel becomes one 2 x 2 box at twice its coordinates.
                    calls.push_back({false, px * 2, py * 2, 2, 2, colour});
                }
            }
        }
    }
    // The grid comes after all boxes: 32 vertical lines to y = 384, then 24 horizontal lines to x
    // = 512, all in pure blue.
    if (grid != 0) {
        for (std::int32_t i = 0; i < 32; ++i) {
            calls.push_back({true, i * 16, 0, i * 16, 384, rook::RGB(0, 0, 255)});
        }
        for (std::int32_t j = 0; j < 24; ++j) {
            calls.push_back({true, 0, j * 16, 512, j * 16, rook::RGB(0, 0, 255)});
        }
    }
    return calls;
}

TEST(RenderScreenView, MakesExactlyTheDefinedBoxAndLineCallsInOrder) {
    const fixtures::Screen screen = fixtures::Noise(99);
    struct Case {
        ScreenView View;
        std::int32_t X, Y, Grid;
    };
    // (32, 0) highlights cell 32, which is cell (0, 1). (-1, -1) gives index -33, so nothing is
    // highlighted.
    const Case cases[] = {{ColourView, 7, 13, 1}, {BitmapView, 32, 0, 0}, {ColourView, -1, -1, 0}};
    for (const Case& c : cases) {
        MemoryOutput output(CanvasWidth, CanvasHeight);
        ScopedDrawing drawing(output);
        // With both primitives replaced, the render only records its calls, so the output's pixels
        // are not part of this comparison.
        drawing.Context()->Operations.DrawBox = RecordBox;
        drawing.Context()->Operations.DrawLine = RecordLine;
        recorded.clear();
        RenderScreenView(screen.data(), c.View, c.X, c.Y, c.Grid);
        const std::vector<DrawCall> expected = DefinedCalls(screen, c.View, c.X, c.Y, c.Grid);
        // Asserting the size first keeps the indexing below within both vectors.
        ASSERT_EQ(recorded.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            ASSERT_EQ(recorded[k], expected[k]) << "call " << k << " of view " << c.View;
        }
    }
}

} // namespace

namespace {

// Moving the highlight by redrawing only the cell that had it and the cell
// that gets it gives the picture of a whole render with the new highlight,
// and notes the two cells' areas, clipped to the buffer.
TEST(RenderScreenCell, RedrawingTheOldAndTheNewCellMovesTheHighlight) {
    const fixtures::Screen screen = fixtures::Noise(77);
    struct Case {
        ScreenView View;
        std::int32_t Grid, FromX, FromY, ToX, ToY;
        std::vector<rook::DrawnArea> Areas;
    };
    // At 2x, cell (5, 12) is at (80, 192). Its neighbour (6, 12) joins it into one 32 x 16 area.
    // Cell (31, 23) at (496, 368) is clipped by the 508 x 380 buffer to 12 x 12. Cell 32 is (0,
    // 1), at (0, 16).
    const Case cases[] = {
        {ColourView, 1, 5, 12, 6, 12, {{80, 192, 32, 16}}}, // side by side: one area
        {ColourView, 1, 5, 12, 5, 14, {{80, 192, 16, 16}, {80, 224, 16, 16}}},
        {BitmapView, 1, 0, 0, 31, 23, {{0, 0, 16, 16}, {496, 368, 12, 12}}},
        {ColourView, 0, NoHighlight, NoHighlight, 32, 0, {{0, 16, 16, 16}}},
        {BitmapView, 0, 31, 23, NoHighlight, NoHighlight, {{496, 368, 12, 12}}},
    };
    for (const Case& c : cases) {
        MemoryOutput output(CanvasWidth, CanvasHeight);
        Render(output, screen, c.View, c.FromX, c.FromY, c.Grid);
        std::vector<rook::DrawnArea> noted;
        {
            ScopedDrawing drawing(output);
            for (const std::int32_t cell :
                 {HighlightedCell(c.FromX, c.FromY), HighlightedCell(c.ToX, c.ToY)}) {
                // HighlightedCell is negative when there is no cell, as with NoHighlight, so only
                // real cells are redrawn. Each redraw is told the new highlight, and zoom 2
                // matches the layout of the five-argument render.
                if (cell >= 0) {
                    RenderScreenCell(screen.data(), c.View, cell % 32, cell / 32, c.ToX, c.ToY,
                                     ViewLook{2, c.Grid != 0});
                }
            }
            const rook::DrawingContext* context = drawing.Context();
            // The areas are copied while the drawing is still open, since the context comes from
            // it.
            noted.assign(context->DrawnAreas, context->DrawnAreas + context->DrawnAreaCount);
        }
        const std::int32_t highlight = HighlightedCell(c.ToX, c.ToY);
        EXPECT_TRUE(ShowsScreen(output, screen.data(), c.View, highlight, c.Grid != 0))
            << "view " << c.View << " to (" << c.ToX << ", " << c.ToY << ")";
        ASSERT_EQ(noted.size(), c.Areas.size());
        for (std::size_t k = 0; k < noted.size(); ++k) {
            EXPECT_EQ(noted[k].X, c.Areas[k].X);
            EXPECT_EQ(noted[k].Y, c.Areas[k].Y);
            EXPECT_EQ(noted[k].Width, c.Areas[k].Width);
            EXPECT_EQ(noted[k].Height, c.Areas[k].Height);
        }
        EXPECT_TRUE(output.GuardsIntact());
    }
}

TEST(RenderScreenCell, AFlashingCellRedrawnInTheOtherPhaseAtEveryZoom) {
    const fixtures::Screen screen = fixtures::Noise(31);
    for (std::int32_t zoom = 1; zoom <= 4; ++zoom) {
        MemoryOutput output(256 * zoom, 192 * zoom);
        const ViewLook swapped{zoom, true, FlashPhase::Swapped};
        // This render is overdrawn completely by the full-size render below.
        Render(output, screen, ColourView);
        {
            ScopedDrawing drawing(output);
            RenderScreenView(screen.data(), ColourView, 3, 3, ViewLook{zoom, true});
        }
        {
            ScopedDrawing drawing(output);
            // Only flashing cells differ between phases, so redrawing just those in the swapped
            // phase must match a whole render in that phase. The highlight stays at (3, 3), cell
            // 99.
            for (std::int32_t cell = 0; cell < CellCount; ++cell) {
                if ((screen[6144 + static_cast<std::size_t>(cell)] & 0x80) != 0) {
                    RenderScreenCell(screen.data(), ColourView, cell % 32, cell / 32, 3, 3,
                                     swapped);
                }
            }
        }
        EXPECT_TRUE(ShowsScreen(output, screen.data(), ColourView, 3 * 32 + 3, true, zoom, true))
            << "zoom " << zoom;
    }
}

// Inside a border, a cell redrawn lies at its place in the picture: the
// highlight moves as without one, in the look's palette, and the areas
// noted are the cells' own.
TEST(RenderScreenCell, ACellInsideTheBorderInEveryPalette) {
    const fixtures::Screen screen = fixtures::Noise(78);
    struct Case {
        std::int32_t Zoom;
        DisplayPalette Palette;
        ScreenView View;
        rook::DrawnArea From, To;
    };
    // Cells (0, 0) and (31, 23).
    const Case cases[] = {
        {1, DisplayPalette::Grey, ColourView, {32, 24, 8, 8}, {280, 208, 8, 8}},
        {2, DisplayPalette::C0, BitmapView, {64, 48, 16, 16}, {560, 416, 16, 16}},
        {3, DisplayPalette::CD, ColourView, {96, 72, 24, 24}, {840, 624, 24, 24}},
        {4, DisplayPalette::Inkswap, ColourView, {128, 96, 32, 32}, {1120, 832, 32, 32}},
    };
    for (const Case& c : cases) {
        const ViewLook look{c.Zoom, true, FlashPhase::Plain, c.Palette, 4};
        MemoryOutput output(320 * c.Zoom, 240 * c.Zoom);
        {
            ScopedDrawing drawing(output);
            RenderScreenView(screen.data(), c.View, 0, 0, look);
        }
        std::vector<rook::DrawnArea> noted;
        {
            ScopedDrawing drawing(output);
            // Both calls pass (31, 23) as the highlight, which moves it from cell 0, where the
            // full render put it, to cell 767.
            RenderScreenCell(screen.data(), c.View, 0, 0, 31, 23, look);
            RenderScreenCell(screen.data(), c.View, 31, 23, 31, 23, look);
            const rook::DrawingContext* context = drawing.Context();
            noted.assign(context->DrawnAreas, context->DrawnAreas + context->DrawnAreaCount);
        }
        EXPECT_TRUE(
            ShowsScreen(output, screen.data(), c.View, 767, true, c.Zoom, false, {c.Palette, 4}))
            << "zoom " << c.Zoom;
        ASSERT_EQ(noted.size(), 2u);
        for (const auto& [area, expected] : {std::pair{noted[0], c.From}, {noted[1], c.To}}) {
            EXPECT_EQ(area.X, expected.X);
            EXPECT_EQ(area.Y, expected.Y);
            EXPECT_EQ(area.Width, expected.Width);
            EXPECT_EQ(area.Height, expected.Height);
        }
    }
}

TEST(RenderScreenCell, ACellOutsideTheScreenDrawsAndNotesNothing) {
    const fixtures::Screen screen = fixtures::Noise(5);
    // Column 32 and row 24 are one past the last cell, and -1 is before the first.
    for (const auto& [column, row] : {std::pair{32, 0}, {0, 24}, {-1, 3}, {3, -1}}) {
        MemoryOutput output(CanvasWidth, CanvasHeight);
        ScopedDrawing drawing(output);
        RenderScreenCell(screen.data(), ColourView, column, row, column, row, ViewLook{2, true});
        EXPECT_EQ(drawing.Context()->DrawnAreaCount, 0);
        // Every byte must still hold MemoryOutput's background value, so not a single pixel was
        // written.
        EXPECT_TRUE(std::all_of(output.Pixels(), output.Pixels() + output.PixelBytes(),
                                [](std::uint8_t byte) { return byte == MemoryOutput::Background; }))
            << "cell (" << column << ", " << row << ")";
    }
}

} // namespace
