#pragma once
// Pictures of every kind the readers take, for tests and fuzz targets:
// PNGs written by libpng and GIFs written by giflib from a description,
// each with the pixels a reader must give for it (worked out from the
// description alone, by the rules of the format), and BMPs assembled from
// their header fields and the pixel bytes as stored. Pixels are RGBA as
// the picture import has them: red in bits 0..7, green 8..15, blue
// 16..23, opacity 24..31; rows from the top.

#include <cstdint>
#include <optional>
#include <vector>

namespace fixtures {

using PictureBytes = std::vector<std::uint8_t>;
using PicturePixels = std::vector<std::uint32_t>;

constexpr std::uint32_t Rgba(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                             std::uint32_t alpha = 0xFF) {
    return red | green << 8 | blue << 16 | alpha << 24;
}

// PNG's colour types, as IHDR stores them.
enum class PngColour : std::uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, RgbAlpha = 6 };

// The samples a pixel of the colour type has.
int PngChannels(PngColour colour);

struct PngPicture {
    std::int32_t Width = 1;
    std::int32_t Height = 1;
    PngColour Colour = PngColour::Rgb;
    int Depth = 8; // bits a sample: 1, 2, 4, 8 or 16 as the colour type allows
    bool Interlaced = false;
    std::vector<std::uint16_t> Samples;     // Width * Height * channels; of a palette, indices
    PicturePixels Palette;                  // opaque RGB
    std::vector<std::uint8_t> PaletteAlpha; // tRNS of a palette picture
    std::optional<std::vector<std::uint16_t>> Key; // tRNS of grey (1 sample) or RGB (3)
};

// The PNG libpng writes of the picture; empty when libpng refuses it.
PictureBytes WritePng(const PngPicture& picture);

// What a reader gives for it: samples scaled to 8 bits (16-bit ones cut
// to their high byte), the key colour transparent, palette alpha kept.
PicturePixels PngPixels(const PngPicture& picture);

struct GifImage {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 1;
    std::int32_t Height = 1;
    bool Interlaced = false;
    PicturePixels LocalMap;            // empty: the global one
    std::vector<std::uint8_t> Indices; // Width * Height, rows from the top
    int Disposal = 0;                  // 0 unspecified, 1 keep, 2 background, 3 previous
    int Transparent = -1;              // -1: none
};

struct GifPicture {
    std::int32_t Width = 1; // of the logical screen
    std::int32_t Height = 1;
    PicturePixels GlobalMap; // empty: none
    std::vector<GifImage> Images;
};

// The GIF giflib writes of the picture (colour maps padded with black to
// a power of two); empty when giflib refuses it.
PictureBytes WriteGif(const GifPicture& picture);

// What a reader gives for it: the first image, and the second as shown
// after the first's disposal, each on a canvas that starts transparent,
// clipped to it. Every index must lie in its colour map.
std::vector<PicturePixels> GifFrames(const GifPicture& picture);

struct BmpPicture {
    std::uint32_t HeaderSize = 40; // 12, 40, 52, 56, 64, 108 or 124
    std::int32_t Width = 1;
    std::int32_t Height = 1; // negative: rows from the top
    std::uint16_t Bits = 24;
    std::uint32_t Compression = 0;
    std::uint32_t ColoursUsed = 0;
    std::vector<std::uint32_t> Masks; // in the header from 52 bytes on, else after it
    PicturePixels Palette;            // RGB, stored as blue, green, red (and 0 but in 12)
    std::vector<std::uint8_t> Pixels; // as stored
};

// The BMP of the fields, its pixels right after its palette.
PictureBytes WriteBmp(const BmpPicture& picture);

} // namespace fixtures
