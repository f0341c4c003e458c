#pragma once
// A picture drawn anywhere (a paint program, an emulator's screenshot,
// Inkswap's own export) made into a Spectrum screen.
//
// Geometry: the picture is the Spectrum's 256 x 192 at a whole scale of 1
// to 8, each Spectrum pixel an s x s block of one colour, with or without
// a border of one colour as wide left as right and as high above as below,
// in whole Spectrum pixels. Where a size reads two ways, the largest scale
// whose blocks and border fit wins.
//
// Colours: a picture whose every colour lies within 16 (in each of red,
// green and blue) of a colour of one of the palettes pictures come in is
// taken in that palette; otherwise every pixel takes the nearest of
// Inkswap's colours and the pixels so changed are counted. No dithering.
//
// Cells: a cell of two colours of one brightness (black counts as either)
// is exact; any other is approximated by the pair of one brightness that
// changes the fewest pixels, every other pixel going to the nearer of the
// two. Which colour of a cell is ink is the encoding's choice.

#include "drawing/drawing_context.h"
#include "screen/display_palette.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace inkswap {

// A side longer than this is refused before anything is allocated for it.
inline constexpr std::int32_t LargestPictureSide = 8192;

// A decoded pixel: a colour (red in bits 0..7, green 8..15, blue 16..23)
// with its opacity in bits 24..31, 0xFF when opaque.
using PicturePixel = std::uint32_t;
inline constexpr PicturePixel OpaquePixel = 0xFF000000u;

// One frame of a picture, rows from the top, Width x Height pixels.
struct PictureFrame {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<PicturePixel> Pixels;
};

// A picture as its decoder gives it: the picture, and of an animation its
// second frame as shown (drawn over the first), which may show the other
// phase of FLASH. All frames are of one size.
struct DecodedPicture {
    std::vector<PictureFrame> Frames;
};

// Which of a cell's two colours becomes its ink.
enum class ImportEncoding : std::uint8_t {
    FewestInk,   // the colour with fewer pixels, as Correct All Cells leaves it
    DarkerPaper, // the darker colour is paper
    Keep,        // as the replaced screen had it
};

// A Spectrum colour as the pictures show it: colour number 0..7, plus 8
// when bright (black is always 0).
using SpectrumTone = std::int32_t;
inline constexpr SpectrumTone NoBorder = -1;

// The pictures Inkswap makes screens of, when it has a decoder for them.
enum class PictureKind : std::uint8_t { None, Png, Gif, Bmp };

// What an import made of a picture.
struct PictureImport {
    std::array<std::uint8_t, 6912> Screen{};
    PictureKind Kind = PictureKind::None; // set by the picture's file (picture_file.h)
    std::int32_t Width = 0;               // of the picture
    std::int32_t Height = 0;
    std::int32_t Scale = 1;
    std::int32_t BorderWidth = 0;  // left and right, in Spectrum pixels
    std::int32_t BorderHeight = 0; // above and below
    SpectrumTone BorderColour = NoBorder;
    const char* Palette = nullptr;                // the palette matched ("Inkswap"), or null
    std::uint64_t RecolouredPixels = 0;           // of the picture, when no palette matched
    std::vector<std::uint16_t> ApproximatedCells; // y * 32 + x, in order
};

// The palettes a picture may come in, by name: "Inkswap" (normal 0x7F),
// and the emulators' with normal 0xC0, 0xCD and 0xD7; bright is 0xFF in all.
// They are the palettes of levels a screen is shown in.
inline constexpr auto& PicturePalettes = TonePalettes;

// The colour of a tone in Inkswap's palette.
rook::Colour ToneColour(SpectrumTone tone);

// Makes the screen of the picture. The replaced screen (6,912 bytes, or
// null when the picture makes a new screen) gives the FLASH bits and the
// bright bit of all-black cells, and under Keep the encoding: a cell that
// looks as it did keeps its bytes. Keep without a replaced screen is
// FewestInk. A second frame that shows cells with ink and paper swapped
// gives them FLASH. False, with the reason, when the picture cannot be a
// screen: a size that does not read as one, pixels that are not opaque, no
// frame. A reason follows "a PNG picture " in a sentence ("with pixels that
// are not opaque").
bool ImportPicture(const DecodedPicture& picture, ImportEncoding encoding,
                   const std::uint8_t* replaced, PictureImport& result, std::string& reason);

} // namespace inkswap
