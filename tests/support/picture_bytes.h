#pragma once
// Pictures written byte by byte from their formats' layouts, apart from
// any codec: BMP files of the common kinds and GIF files of any frames,
// offsets, disposals and transparency. Pixels are colours as the screen
// layer has them (red in bits 0..7, green 8..15, blue 16..23), rows from
// the top.

#include <cstdint>
#include <vector>

namespace testsupport {

using PictureBytes = std::vector<std::uint8_t>;
using PictureColours = std::vector<std::uint32_t>;

// A BMP of the colours: 24 bits a pixel, rows from the bottom (the common
// kind), or with topDown from the top; 32 bits a pixel (no alpha) when
// wide is set.
PictureBytes BmpOf(std::int32_t width, std::int32_t height, const PictureColours& pixels,
                   bool topDown = false, bool wide = false);

// A BMP of 8 bits a pixel: indices into the palette.
PictureBytes PalettedBmpOf(std::int32_t width, std::int32_t height,
                           const std::vector<std::uint8_t>& indices, const PictureColours& palette);

// One GIF frame: its place on the logical screen, its indices into the
// global colour table, its disposal (0 to 3) and its transparent index
// (-1: none).
struct GifFrame {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Indices;
    std::int32_t Disposal = 0;
    std::int32_t Transparent = -1;
};

// A GIF89a of the logical screen's size, the palette (up to 128 colours)
// and the frames (none: a GIF with no image).
PictureBytes GifOf(std::int32_t width, std::int32_t height, const PictureColours& palette,
                   const std::vector<GifFrame>& frames);

} // namespace testsupport
