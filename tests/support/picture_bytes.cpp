/*
 * Builds BMP and GIF files in memory, byte by byte, for tests to feed to the code that reads
 * pictures. BmpOf and PalettedBmpOf share BmpHeaders for the 14-byte file header and the 40-byte
 * info header. They then append one row at a time, each padded to a multiple of four bytes, in the
 * stored order that PictureRow gives. GifOf writes the signature, the screen descriptor and a
 * global table rounded up to a power of two. For each frame it adds a control extension, an image
 * descriptor and PutImageData's LZW data, which uses only one-byte codes. Put16 and Put32 write
 * every multi-byte number little-endian.
 */
#include "support/picture_bytes.h"

#include <algorithm>
#include <cstddef>

namespace testsupport {

namespace {

void Put16(PictureBytes& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

void Put32(PictureBytes& bytes, std::uint32_t value) {
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

void PutColour(PictureBytes& bytes, std::uint32_t colour, bool fourth) {
    // The colours have red in the low byte, so shifting out blue first stores blue, green, red as
    // BMP expects. The optional fourth byte is zero, as both palette entries and 32-bit pixels
    // need.
    bytes.push_back(static_cast<std::uint8_t>(colour >> 16 & 0xFF)); // blue
    bytes.push_back(static_cast<std::uint8_t>(colour >> 8 & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(colour & 0xFF));
    if (fourth) {
        bytes.push_back(0);
    }
}

constexpr std::uint32_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;

// The file header and BITMAPINFOHEADER of a picture of bits a pixel with
// a palette of the colours; the pixel rows follow.
PictureBytes BmpHeaders(std::int32_t width, std::int32_t height, std::uint32_t bits,
                        std::uint32_t rowBytes, const PictureColours& palette, bool topDown) {
    // Pixel data starts after both headers and 4 bytes per palette entry. That is 54 with no
    // palette, and 1078 with 256 colours.
    const std::uint32_t dataAt =
        FileHeaderSize + InfoHeaderSize + 4 * static_cast<std::uint32_t>(palette.size());
    PictureBytes bytes = {'B', 'M'};
    Put32(bytes, dataAt + rowBytes * static_cast<std::uint32_t>(height));
    Put32(bytes, 0);
    Put32(bytes, dataAt);
    Put32(bytes, InfoHeaderSize);
    Put32(bytes, static_cast<std::uint32_t>(width));
    // A negative height marks rows stored from the top.
    Put32(bytes, static_cast<std::uint32_t>(topDown ? -height : height));
    Put16(bytes, 1);
    Put16(bytes, bits);
    Put32(bytes, 0); // BI_RGB
    Put32(bytes, rowBytes * static_cast<std::uint32_t>(height));
    Put32(bytes, 2835); // 72 DPI
    Put32(bytes, 2835);
    // The colours-used count is 0 for the palette-free 24- and 32-bit files.
    Put32(bytes, static_cast<std::uint32_t>(palette.size()));
    Put32(bytes, 0);
    for (const std::uint32_t colour : palette) {
        PutColour(bytes, colour, true);
    }
    return bytes;
}

std::uint32_t PaddedRow(std::uint32_t bytes) {
    // Rounds up to a multiple of four. For example, 5 pixels at 3 bytes is 15 bytes, padded to 16.
    return (bytes + 3) / 4 * 4;
}

// Row y of the file, from the top or from the bottom.
std::int32_t PictureRow(std::int32_t row, std::int32_t height, bool topDown) {
    // In bottom-up files, file row 0 holds the picture's last row, height - 1.
    return topDown ? row : height - 1 - row;
}

// LZW data of the indices that never grows its codes: with a minimum code
// size of 7 every code is one byte, and a clear code comes before the
// table could reach 256 entries.
constexpr std::uint8_t GifCodeSize = 7;
// This makes the clear code 128 and the end code 129, so every index must be below 128 to be a
// literal. After a clear, 120 literals add 119 table entries, so the next code reaches only 249
// and the decoder stays at 8-bit codes.
constexpr std::uint8_t ClearCode = 1 << GifCodeSize;
constexpr std::uint8_t EndCode = ClearCode + 1;
constexpr std::size_t LiteralsPerClear = 120;

void PutImageData(PictureBytes& bytes, const std::vector<std::uint8_t>& indices) {
    PictureBytes codes;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // A clear code precedes the first literal and every 120th literal after it, so the table
        // is reset before it can grow.
        if (i % LiteralsPerClear == 0) {
            codes.push_back(ClearCode);
        }
        codes.push_back(indices[i]);
    }
    codes.push_back(EndCode);
    bytes.push_back(GifCodeSize);
    // Splits the codes into sub-blocks of at most 255 bytes, each preceded by its length. For
    // example, 300 codes become blocks of 255 and 45.
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, codes.size() - at);
        bytes.push_back(static_cast<std::uint8_t>(length));
        bytes.insert(bytes.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
                     codes.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    // A zero-length block ends the image data.
    bytes.push_back(0);
}

} // namespace

PictureBytes BmpOf(std::int32_t width, std::int32_t height, const PictureColours& pixels,
                   bool topDown, bool wide) {
    // Wide pixels take 4 bytes, so their rows are already aligned; 3-byte rows may need padding.
    const std::uint32_t pixelBytes = wide ? 4 : 3;
    const std::uint32_t rowBytes = PaddedRow(static_cast<std::uint32_t>(width) * pixelBytes);
    PictureBytes bytes = BmpHeaders(width, height, pixelBytes * 8, rowBytes, {}, topDown);
    for (std::int32_t row = 0; row < height; ++row) {
        const std::int32_t y = PictureRow(row, height, topDown);
        const std::size_t start = bytes.size();
        for (std::int32_t x = 0; x < width; ++x) {
            // The source colours are stored row by row from the top, whatever order the file uses.
            PutColour(bytes, pixels[static_cast<std::size_t>(y * width + x)], wide);
        }
        // Pads the row with zeros up to its padded length.
        bytes.resize(start + rowBytes, 0);
    }
    return bytes;
}

PictureBytes PalettedBmpOf(std::int32_t width, std::int32_t height,
                           const std::vector<std::uint8_t>& indices,
                           const PictureColours& palette) {
    const std::uint32_t rowBytes = PaddedRow(static_cast<std::uint32_t>(width));
    PictureBytes bytes = BmpHeaders(width, height, 8, rowBytes, palette, false);
    for (std::int32_t row = 0; row < height; ++row) {
        const std::int32_t y = PictureRow(row, height, false);
        const std::size_t start = bytes.size();
        // Copies one source row of width indices. PalettedBmpOf always stores rows bottom-up.
        bytes.insert(bytes.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);
        bytes.resize(start + rowBytes, 0);
    }
    return bytes;
}

PictureBytes GifOf(std::int32_t width, std::int32_t height, const PictureColours& palette,
                   const std::vector<GifFrame>& frames) {
    PictureBytes bytes = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(bytes, static_cast<std::uint32_t>(width));
    Put16(bytes, static_cast<std::uint32_t>(height));
    // Finds the smallest table of 2 << tableBits entries that holds the palette. For example, 5
    // colours give tableBits 2 and 8 entries. Unused entries are written black.
    std::uint32_t tableBits = 0; // the table holds 2 << tableBits colours
    while ((2u << tableBits) < palette.size()) {
        ++tableBits;
    }
    // 0x80 marks a global table, 0x70 gives 8-bit colour resolution, and the low bits give the
    // table's size.
    bytes.push_back(static_cast<std::uint8_t>(0x80 | 0x70 | tableBits));
    bytes.push_back(0); // background colour index
    bytes.push_back(0); // pixel aspect ratio
    for (std::uint32_t i = 0; i < (2u << tableBits); ++i) {
        const std::uint32_t colour = i < palette.size() ? palette[i] : 0;
        // GIF tables store red, green, blue, which is the colour's low byte first.
        bytes.push_back(static_cast<std::uint8_t>(colour & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(colour >> 8 & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(colour >> 16 & 0xFF));
    }
    for (const GifFrame& frame : frames) {
        const bool transparent = frame.Transparent >= 0;
        // A graphic control extension: its introducer, its label and a block size of 4.
        bytes.insert(bytes.end(), {0x21, 0xF9, 4});
        // The disposal goes in bits 2-4 of the packed byte, and bit 0 says whether the transparent
        // index is valid.
        bytes.push_back(static_cast<std::uint8_t>(frame.Disposal << 2 | (transparent ? 1 : 0)));
        Put16(bytes, 10); // a tenth of a second
        bytes.push_back(static_cast<std::uint8_t>(transparent ? frame.Transparent : 0));
        bytes.push_back(0);
        // The image separator, followed by the frame's place and size on the logical screen.
        bytes.push_back(0x2C);
        Put16(bytes, static_cast<std::uint32_t>(frame.Left));
        Put16(bytes, static_cast<std::uint32_t>(frame.Top));
        Put16(bytes, static_cast<std::uint32_t>(frame.Width));
        Put16(bytes, static_cast<std::uint32_t>(frame.Height));
        bytes.push_back(0); // no local colour table, not interlaced
        PutImageData(bytes, frame.Indices);
    }
    // The trailer ends the file.
    bytes.push_back(0x3B);
    return bytes;
}

} // namespace testsupport
