// Pictures made into screens: the round trip of a screen's own picture at
// every scale and border, the geometry a size reads as, the palettes, the
// cell rules and their ties, the encodings, and FLASH from a second frame.
// Pictures are drawn by the independent model of the renderer's tests, or
// from small legends.

#include "screen/picture_import.h"

#include "screen/screen_image.h"
#include "screen/screen_renderer.h"
#include "screen_expectation.h"
#include "screen_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace inkswap;

constexpr PicturePixel Opaque(rook::Colour colour) {
    return colour | OpaquePixel;
}

// The colour view of a screen as a picture file shows it: the model's
// pixels at the scale, inside a border of one colour.
PictureFrame FrameOf(const std::uint8_t* screen, std::int32_t scale, std::int32_t borderWidth,
                     std::int32_t borderHeight, rook::Colour border, bool swapped = false) {
    PictureFrame frame;
    frame.Width = (256 + 2 * borderWidth) * scale;
    frame.Height = (192 + 2 * borderHeight) * scale;
    frame.Pixels.assign(static_cast<std::size_t>(frame.Width) * frame.Height, Opaque(border));
    for (std::int32_t y = 0; y < 192 * scale; ++y) {
        for (std::int32_t x = 0; x < 256 * scale; ++x) {
            const rook::Colour colour = screentest::ExpectedPixel(screen, ColourView, NoHighlight,
                                                                  false, x, y, scale, swapped);
            frame.Pixels[static_cast<std::size_t>(y + borderHeight * scale) * frame.Width + x +
                         borderWidth * scale] = Opaque(colour);
        }
    }
    return frame;
}

DecodedPicture PictureOf(std::vector<PictureFrame> frames) {
    return DecodedPicture{std::move(frames)};
}

PictureImport Import(const DecodedPicture& picture, ImportEncoding encoding,
                     const std::uint8_t* replaced = nullptr) {
    PictureImport result;
    std::string reason;
    EXPECT_TRUE(ImportPicture(picture, encoding, replaced, result, reason)) << reason;
    return result;
}

std::string Refusal(const DecodedPicture& picture) {
    PictureImport result;
    std::string reason;
    EXPECT_FALSE(ImportPicture(picture, ImportEncoding::FewestInk, nullptr, result, reason));
    return reason;
}

// The first byte where two screens differ, as a message.
::testing::AssertionResult SameScreen(const std::uint8_t* expected, const std::uint8_t* actual) {
    for (std::int32_t i = 0; i < ScreenFileSize; ++i) {
        if (expected[i] != actual[i]) {
            return ::testing::AssertionFailure()
                   << "byte " << i << " is 0x" << std::hex << int{actual[i]} << ", expected 0x"
                   << int{expected[i]};
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(PictureImport, AScreensOwnPictureImportedWithKeepGivesItsBytesBack) {
    struct Case {
        std::int32_t Scale;
        std::int32_t BorderWidth;
        std::int32_t BorderHeight;
    };
    const Case cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 32, 24}, {4, 48, 52}, {5, 0, 0},
                          {6, 1, 0}, {7, 0, 3}, {8, 32, 24}, {1, 32, 24}, {2, 48, 52}};
    const fixtures::Screen screens[] = {fixtures::Noise(3), fixtures::Scene(),
                                        fixtures::AttributeSweep()};
    for (const fixtures::Screen& screen : screens) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << c.Scale << ", border " << c.BorderWidth
                                            << " x " << c.BorderHeight);
            const rook::Colour border = SpectrumColour(1, false);
            const PictureFrame plain =
                FrameOf(screen.data(), c.Scale, c.BorderWidth, c.BorderHeight, border);
            // A PNG: one frame; a GIF of the flashing picture: both phases.
            for (const bool animated : {false, true}) {
                std::vector<PictureFrame> frames = {plain};
                if (animated) {
                    frames.push_back(FrameOf(screen.data(), c.Scale, c.BorderWidth, c.BorderHeight,
                                             border, true));
                }
                const PictureImport made =
                    Import(PictureOf(frames), ImportEncoding::Keep, screen.data());
                EXPECT_TRUE(SameScreen(screen.data(), made.Screen.data()));
                EXPECT_EQ(made.Scale, c.Scale);
                EXPECT_EQ(made.BorderWidth, c.BorderWidth);
                EXPECT_EQ(made.BorderHeight, c.BorderHeight);
                const bool bordered = c.BorderWidth > 0 || c.BorderHeight > 0;
                EXPECT_EQ(made.BorderColour, bordered ? 1 : NoBorder);
                EXPECT_STREQ(made.Palette, "Inkswap");
                EXPECT_TRUE(made.ApproximatedCells.empty());
            }
            if (c.Scale > 3) {
                break; // the large scales once, for time
            }
        }
    }
}

// Whether the cell shows two different colours, as the rules of Correct
// All Cells and of fewest ink pixels both decide it.
bool RuleDecides(const std::uint8_t* screen, std::int32_t x, std::int32_t y) {
    const std::int32_t attribute = screen[CellAttributeOffset(x, y)];
    const CellColours colours = AttributeColours(attribute);
    const std::int32_t ink = CellInkCount(screen, x, y);
    return colours.Ink != colours.Paper && ink != 32 && ink != 0 && ink != 64;
}

TEST(PictureImport, FewestInkGivesTheBytesOfCorrectAllCellsWhereThatRuleDecides) {
    for (const fixtures::Screen& screen :
         {fixtures::Noise(5), fixtures::Scene(), fixtures::AttributeSweep()}) {
        fixtures::Screen corrected = screen;
        std::uint16_t cells[CellCount];
        CorrectAllCells(corrected.data(), cells);
        const PictureImport made =
            Import(PictureOf({FrameOf(screen.data(), 2, 0, 0, 0)}), ImportEncoding::FewestInk);
        std::int32_t decided = 0;
        for (std::int32_t y = 0; y < 24; ++y) {
            for (std::int32_t x = 0; x < 32; ++x) {
                if (!RuleDecides(screen.data(), x, y)) {
                    continue;
                }
                ++decided;
                SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
                for (std::int32_t i = 0; i < 8; ++i) {
                    const std::int32_t at = CellBitmapOffset(x, y) + i * 256;
                    ASSERT_EQ(made.Screen[at], corrected[at]) << "line " << i;
                }
                // A PNG has no FLASH: it is clear.
                ASSERT_EQ(made.Screen[CellAttributeOffset(x, y)],
                          corrected[CellAttributeOffset(x, y)] & 0x7F);
            }
        }
        EXPECT_GT(decided, 100);
    }
}

// A picture of one colour with one cell drawn from a legend: eight rows of
// eight letters, each letter a tone in the legend.
struct Legend {
    char Letter;
    rook::Colour Colour;
};

const Legend Legends[] = {
    {'k', SpectrumColour(0, false)}, {'b', SpectrumColour(1, false)},
    {'r', SpectrumColour(2, false)}, {'g', SpectrumColour(4, false)},
    {'y', SpectrumColour(6, false)}, {'w', SpectrumColour(7, false)},
    {'B', SpectrumColour(1, true)},  {'R', SpectrumColour(2, true)},
    {'G', SpectrumColour(4, true)},  {'W', SpectrumColour(7, true)},
};

rook::Colour LegendColour(char letter) {
    for (const Legend& legend : Legends) {
        if (legend.Letter == letter) {
            return legend.Colour;
        }
    }
    ADD_FAILURE() << "no colour for " << letter;
    return 0;
}

PictureFrame CellPicture(const std::vector<std::string>& rows, std::int32_t cellX = 3,
                         std::int32_t cellY = 2) {
    PictureFrame frame;
    frame.Width = 256;
    frame.Height = 192;
    frame.Pixels.assign(256 * 192, Opaque(SpectrumColour(0, false)));
    for (std::int32_t y = 0; y < 8; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            frame.Pixels[static_cast<std::size_t>(cellY * 8 + y) * 256 + cellX * 8 + x] = Opaque(
                LegendColour(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
        }
    }
    return frame;
}

// The cell's eight bitmap bytes and attribute, as a legend-like text:
// rows of '#' (ink) and '.', then the attribute in hex.
std::string CellText(const std::uint8_t* screen, std::int32_t x = 3, std::int32_t y = 2) {
    std::string text;
    for (std::int32_t i = 0; i < 8; ++i) {
        const std::uint8_t byte = screen[CellBitmapOffset(x, y) + i * 256];
        for (std::int32_t bit = 7; bit >= 0; --bit) {
            text += ((byte >> bit) & 1) != 0 ? '#' : '.';
        }
        text += '\n';
    }
    char attribute[8];
    std::snprintf(attribute, sizeof attribute, "%02X", screen[CellAttributeOffset(x, y)]);
    return text + attribute;
}

std::string Cell(const std::vector<std::string>& rows, const std::string& attribute) {
    std::string text;
    for (const std::string& row : rows) {
        text += row + '\n';
    }
    return text + attribute;
}

TEST(PictureImport, CellsAreExactOrApproximatedByThePairThatChangesFewestPixels) {
    struct Case {
        const char* Name;
        std::vector<std::string> Picture;
        ImportEncoding Encoding;
        bool Approximated;
        std::vector<std::string> Bitmap;
        const char* Attribute;
    };
    const std::vector<std::string> stripes = {"rrrrrrrr", "rrrrrrrr", "wwwwwwww", "wwwwwwww",
                                              "wwwwwwww", "wwwwwwww", "wwwwwwww", "wwwwwwww"};
    const std::vector<std::string> stripesBitmap = {"########", "########", "........", "........",
                                                    "........", "........", "........", "........"};
    const std::vector<std::string> blank(8, "........");
    const std::vector<Case> cases = {
        {"two normal colours: the fewer is ink", stripes, ImportEncoding::FewestInk, false,
         stripesBitmap, "3A"},
        {"the darker is paper, however many",
         stripes,
         ImportEncoding::DarkerPaper,
         false,
         {"........", "........", "########", "########", "########", "########", "########",
          "########"},
         "17"},
        {"one colour: paper, ink the same", std::vector<std::string>(8, "gggggggg"),
         ImportEncoding::FewestInk, false, blank, "24"},
        {"bright with black is exact and bright",
         {"RRkkkkkk", "RRkkkkkk", "kkkkkkkk", "kkkkkkkk", "kkkkkkkk", "kkkkkkkk", "kkkkkkkk",
          "kkkkkkkk"},
         ImportEncoding::FewestInk,
         false,
         {"##......", "##......", "........", "........", "........", "........", "........",
          "........"},
         "42"},
        {"a bright pixel among normal ones goes to the nearer colour",
         {"Rrrrrrrr", "rrrrrrrr", "wwwwwwww", "wwwwwwww", "wwwwwwww", "wwwwwwww", "wwwwwwww",
          "wwwwwwww"},
         ImportEncoding::FewestInk,
         true,
         stripesBitmap,
         "3A"},
        {"three colours: the rarest changes, to the nearer of the pair",
         {"bbbbbbbb", "bbbbbbbb", "bbbbbbbb", "yyyyyyyy", "yyyyyyyy", "yyyyyyyy", "yyyyyyyy",
          "wwkkkkkk"},
         // b, y, w and k: {b, y} changes 8; w goes to y, k to b.
         ImportEncoding::FewestInk,
         true,
         {"########", "########", "########", "........", "........", "........", "........",
          "..######"},
         "31"},
        {"of pairs changing as many, the smaller colour difference, then the lower colours",
         // 32 r, 16 g, 16 b: {b, r} and {r, g} change 16 each, and g and b lie
         // as far from r as from each other: {b, r} is first, g going to b.
         // 32 of each then: the darker, blue, is paper.
         {"rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "gggggggg", "gggggggg", "bbbbbbbb",
          "bbbbbbbb"},
         ImportEncoding::FewestInk,
         true,
         {"########", "########", "########", "########", "........", "........", "........",
          "........"},
         "0A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const PictureImport made = Import(PictureOf({CellPicture(c.Picture)}), c.Encoding);
        EXPECT_EQ(CellText(made.Screen.data()), Cell(c.Bitmap, c.Attribute));
        const std::vector<std::uint16_t> approximated =
            c.Approximated ? std::vector<std::uint16_t>{2 * 32 + 3} : std::vector<std::uint16_t>{};
        EXPECT_EQ(made.ApproximatedCells, approximated);
    }
}

TEST(PictureImport, KeepKeepsTheBytesOfCellsThatLookAsBeforeAndTheRolesOfColoursElsewhere) {
    fixtures::Screen before{};
    // Cell (3, 2): red ink rows 0-1 on white paper, FLASH, and cell (4, 2)
    // all paper with a hidden ink colour and bright black.
    for (std::int32_t i = 0; i < 2; ++i) {
        before[CellBitmapOffset(3, 2) + i * 256] = 0xFF;
    }
    before[CellAttributeOffset(3, 2)] = 0x80 | (7 << 3) | 2;
    before[CellAttributeOffset(4, 2)] = 0x40 | (0 << 3) | 5;
    // The same look, drawn again: every byte stays.
    PictureFrame same = FrameOf(before.data(), 1, 0, 0, 0);
    EXPECT_TRUE(
        SameScreen(before.data(),
                   Import(PictureOf({same}), ImportEncoding::Keep, before.data()).Screen.data()));
    // Cell (3, 2) redrawn with mostly red: red stays ink, white paper,
    // though red now has the most pixels; FLASH stays.
    const PictureFrame redder = CellPicture({"rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr",
                                             "rrrrrrrr", "rrrrrrrr", "wwwwwwww", "wwwwwwww"});
    const PictureImport kept = Import(PictureOf({redder}), ImportEncoding::Keep, before.data());
    EXPECT_EQ(CellText(kept.Screen.data()), Cell({"########", "########", "########", "########",
                                                  "########", "########", "........", "........"},
                                                 "BA"));
    // Under fewest ink, white becomes ink; FLASH still comes from the
    // replaced screen.
    const PictureImport fewest =
        Import(PictureOf({redder}), ImportEncoding::FewestInk, before.data());
    EXPECT_EQ(CellText(fewest.Screen.data()), Cell({"........", "........", "........", "........",
                                                    "........", "........", "########", "########"},
                                                   "97"));
    // Green and blue, neither seen there before: fewest ink.
    const PictureImport fresh =
        Import(PictureOf({CellPicture({"gggggggg", "bbbbbbbb", "bbbbbbbb", "bbbbbbbb", "bbbbbbbb",
                                       "bbbbbbbb", "bbbbbbbb", "bbbbbbbb"})}),
               ImportEncoding::Keep, before.data());
    EXPECT_EQ(CellText(fresh.Screen.data()), Cell({"########", "........", "........", "........",
                                                   "........", "........", "........", "........"},
                                                  "8C"));
    EXPECT_EQ(CellText(kept.Screen.data(), 4, 2), CellText(before.data(), 4, 2))
        << "the black cell looks as before and keeps its hidden ink and bright bit";
}

TEST(PictureImport, ASecondFrameWithInkAndPaperSwappedGivesFlash) {
    fixtures::Screen screen{};
    // (0, 0): red on white, flashing; (1, 0): all paper, white, flashing
    // to its hidden blue ink; (2, 0): red on white, not flashing.
    screen[CellBitmapOffset(0, 0)] = 0xF0;
    screen[CellAttributeOffset(0, 0)] = 0x80 | (7 << 3) | 2;
    screen[CellAttributeOffset(1, 0)] = 0x80 | (7 << 3) | 1;
    screen[CellBitmapOffset(2, 0)] = 0x0F;
    screen[CellAttributeOffset(2, 0)] = (7 << 3) | 2;
    const DecodedPicture gif =
        PictureOf({FrameOf(screen.data(), 1, 0, 0, 0), FrameOf(screen.data(), 1, 0, 0, 0, true)});
    const PictureImport made = Import(gif, ImportEncoding::FewestInk);
    EXPECT_EQ(made.Screen[CellAttributeOffset(0, 0)], 0x80 | (7 << 3) | 2);
    EXPECT_EQ(made.Screen[CellAttributeOffset(1, 0)], 0x80 | (7 << 3) | 1)
        << "the second frame shows the cell's other colour";
    EXPECT_EQ(made.Screen[CellAttributeOffset(2, 0)], (7 << 3) | 2);
    // A flashing cell of the replaced screen that the animation shows
    // still is no longer flashing.
    fixtures::Screen replaced = screen;
    replaced[CellAttributeOffset(2, 0)] |= 0x80;
    EXPECT_EQ(
        Import(gif, ImportEncoding::FewestInk, replaced.data()).Screen[CellAttributeOffset(2, 0)],
        (7 << 3) | 2);
}

TEST(PictureImport, SizesReadAsTheLargestScaleWhoseBlocksAndBorderFit) {
    const fixtures::Screen screen = fixtures::Noise(9);
    const rook::Colour blue = SpectrumColour(1, false);
    // 640 x 480 at 2x with the emulators' border.
    PictureImport made = Import(PictureOf({FrameOf(screen.data(), 2, 32, 24, blue)}),
                                ImportEncoding::Keep, screen.data());
    EXPECT_EQ(made.Scale, 2);
    EXPECT_TRUE(SameScreen(screen.data(), made.Screen.data()));
    // 640 x 480 at 1x with a wide border: its pixels are no 2 x 2 blocks.
    made = Import(PictureOf({FrameOf(screen.data(), 1, 192, 144, blue)}), ImportEncoding::Keep,
                  screen.data());
    EXPECT_EQ(made.Scale, 1);
    EXPECT_EQ(made.BorderWidth, 192);
    EXPECT_TRUE(SameScreen(screen.data(), made.Screen.data()));
    // 352 x 296: 1x with a border of 48 x 52, bright.
    made = Import(PictureOf({FrameOf(screen.data(), 1, 48, 52, SpectrumColour(6, true))}),
                  ImportEncoding::FewestInk);
    EXPECT_EQ(made.BorderColour, 14);
}

TEST(PictureImport, PicturesThatAreNoScreenAreRefusedWithTheReason) {
    const fixtures::Screen screen = fixtures::Noise(10);
    PictureFrame odd;
    odd.Width = 257; // no border is half a pixel wide
    odd.Height = 200;
    odd.Pixels.assign(257 * 200, Opaque(0));
    EXPECT_EQ(Refusal(PictureOf({odd})),
              "of 257 x 200 pixels: 256 x 192, a whole multiple of it, or either with a border, "
              "expected");
    PictureFrame bordered = FrameOf(screen.data(), 1, 32, 24, SpectrumColour(1, false));
    bordered.Pixels[5] = Opaque(SpectrumColour(2, false));
    EXPECT_EQ(Refusal(PictureOf({bordered})),
              "of 320 x 240 pixels whose border is not of one colour");
    PictureFrame blurred = FrameOf(screen.data(), 2, 0, 0, 0);
    blurred.Pixels[1] ^= 0x10;
    EXPECT_EQ(Refusal(PictureOf({blurred})),
              "of 512 x 384 pixels whose pixels are not whole 2 x 2 blocks at the scale its size "
              "reads as");
    PictureFrame seeThrough = FrameOf(screen.data(), 1, 0, 0, 0);
    seeThrough.Pixels[100] &= 0x00FFFFFF;
    EXPECT_EQ(Refusal(PictureOf({seeThrough})), "with pixels that are not opaque");
    EXPECT_EQ(Refusal(PictureOf({})), "with no frame");
}

// The picture with every colour moved: each component c to map(c).
PictureFrame Recoloured(PictureFrame frame, std::int32_t (*map)(std::int32_t)) {
    for (PicturePixel& pixel : frame.Pixels) {
        const std::int32_t red = map(pixel & 0xFF);
        const std::int32_t green = map((pixel >> 8) & 0xFF);
        const std::int32_t blue = map((pixel >> 16) & 0xFF);
        pixel = Opaque(rook::RGB(red, green, blue));
    }
    return frame;
}

TEST(PictureImport, PalettesOfEmulatorsAreKnownAndOtherColoursTakeTheNearest) {
    const fixtures::Screen screen = fixtures::AttributeSweep(); // normal colours and bright
    const PictureFrame own = FrameOf(screen.data(), 1, 0, 0, 0);
    const PictureImport expected = Import(PictureOf({own}), ImportEncoding::Keep, screen.data());
    struct Case {
        const char* Palette;
        std::int32_t (*Map)(std::int32_t);
    };
    const Case cases[] = {
        {"0xC0", [](std::int32_t c) { return c == 0x7F ? 0xC0 : c; }},
        {"0xCD", [](std::int32_t c) { return c == 0x7F ? 0xCD : c; }},
        {"0xD7", [](std::int32_t c) { return c == 0x7F ? 0xD7 : c; }},
        // Within 16 of the 0xD7 palette each way.
        {"0xD7", [](std::int32_t c) { return c == 0x7F   ? 0xD7 + 16
                                             : c == 0xFF ? 0xF0
                                                         : c + 9; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Palette);
        const PictureImport made =
            Import(PictureOf({Recoloured(own, c.Map)}), ImportEncoding::Keep, screen.data());
        EXPECT_STREQ(made.Palette, c.Palette);
        EXPECT_EQ(made.RecolouredPixels, 0u);
        EXPECT_TRUE(SameScreen(expected.Screen.data(), made.Screen.data()));
    }
    // Colours far from every palette: the nearest of Inkswap's, every
    // pixel counted.
    const PictureImport near = Import(
        PictureOf({Recoloured(own, [](std::int32_t c) { return c == 0 ? 0x30 : c - 0x30; })}),
        ImportEncoding::Keep, screen.data());
    EXPECT_EQ(near.Palette, nullptr);
    EXPECT_EQ(near.RecolouredPixels, 256u * 192u);
    EXPECT_TRUE(SameScreen(expected.Screen.data(), near.Screen.data()));
}

} // namespace
