/*
 * Turns picture descriptions into encoded files, and PNG and GIF ones also into the RGBA pixels a
 * reader should give for them, worked out from the description rather than from the encoded bytes.
 * For PNG, PackedRows packs the samples into stored rows, WritePng builds libpng's palette and row
 * pointers, and EncodePng drives libpng into a byte vector through AppendPng. For GIF, WriteGif
 * opens giflib on AppendGif and PutPicture writes the screen descriptor, then each image through
 * PutControl and PutImage; GifFrames separately draws the first two images on a canvas, disposing
 * between them. WriteBmp concatenates the file header, the InformationHeader result, the palette
 * and the stored pixels, all little-endian through Put16 and Put32.
 */
#include "picture_fixtures.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace fixtures {

namespace {

// The io pointer is the PictureBytes that EncodePng passes to png_set_write_fn, so each piece of
// encoded output is appended to the caller's vector.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<PictureBytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output goes straight into the vector, so a flush has nothing to do.
void FlushNothing(png_structp) {}

// The samples packed as PNG stores a row: below 8 bits the leftmost in the
// highest bits, 16 bits big-endian.
std::vector<std::uint8_t> PackedRows(const PngPicture& picture) {
    // Samples a row, not pixels: a width of 3 in RGB gives 9.
    const std::size_t perRow =
        static_cast<std::size_t>(picture.Width) * PngChannels(picture.Colour);
    // Bits rounded up to whole bytes: 5 grey samples of 2 bits are 10 bits, so 2 bytes.
    const std::size_t rowBytes = (perRow * picture.Depth + 7) / 8;
    // Zero-filled, which the |= below relies on; the unused low bits of a row's last byte stay
    // zero.
    std::vector<std::uint8_t> rows(rowBytes * picture.Height);
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.Height); ++y) {
        std::uint8_t* row = rows.data() + y * rowBytes;
        for (std::size_t i = 0; i < perRow; ++i) {
            const std::uint16_t sample = picture.Samples[y * perRow + i];
            // Each 16-bit sample takes two bytes, high byte first.
            if (picture.Depth == 16) {
                row[i * 2] = static_cast<std::uint8_t>(sample >> 8);
                row[i * 2 + 1] = static_cast<std::uint8_t>(sample);
                continue;
            }
            const std::size_t bit = i * picture.Depth;
            // The shift puts the sample's top bit at its place from the left: at depth 2, sample 1
            // starts at bit 2, shifts by 8-2-2 = 4 and fills bits 5..4 of byte 0.
            row[bit / 8] |= static_cast<std::uint8_t>(sample << (8 - picture.Depth - bit % 8));
        }
    }
    return rows;
}

void SetTransparency(png_structp png, png_infop info, const PngPicture& picture) {
    // One alpha a palette entry from the first; PngPixels treats entries past the list as opaque.
    if (!picture.PaletteAlpha.empty()) {
        png_set_tRNS(png, info, picture.PaletteAlpha.data(),
                     static_cast<int>(picture.PaletteAlpha.size()), nullptr);
    }
    if (picture.Key) {
        const std::vector<std::uint16_t>& key = *picture.Key;
        png_color_16 colour{};
        // One sample is a grey key; otherwise the first three are red, green and blue.
        if (key.size() == 1) {
            colour.gray = key[0];
        } else {
            colour.red = key[0];
            colour.green = key[1];
            colour.blue = key[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
}

// libpng leaves by longjmp: nothing with a destructor lives here.
bool EncodePng(const PngPicture& picture, png_color* palette, png_bytepp rows, PictureBytes& out) {
    // No error or warning callbacks are given, so a libpng error longjmps back to the setjmp
    // below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Reached again when libpng fails later on; the structures are freed, and WritePng then clears
    // whatever output was already appended.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendPng, FlushNothing);
    // Indices past the palette are written too, for the readers' refusals.
    png_set_check_for_invalid_index(png, 0);
    // The enum's values are IHDR's colour types, so the cast passes them unchanged.
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width),
                 static_cast<png_uint_32>(picture.Height), picture.Depth,
                 static_cast<int>(picture.Colour),
                 picture.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PLTE is written for palette pictures alone, with as many entries as picture.Palette has.
    if (picture.Colour == PngColour::Palette) {
        png_set_PLTE(png, info, palette, static_cast<int>(picture.Palette.size()));
    }
    SetTransparency(png, info, picture);
    // IHDR, PLTE and tRNS go out before any image data.
    png_write_info(png, info);
    // Needed before png_write_image so that libpng itself runs the seven Adam7 passes over the
    // full rows given.
    png_set_interlace_handling(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A 16-bit sample keeps its high byte (0xABCD gives 0xAB); a lower depth is stretched to 0..255: 2
// at depth 2 gives 2 * 255 / 3 = 170, 1 at depth 1 gives 255, and depth 8 stays as it is.
std::uint32_t Scaled(std::uint32_t sample, int depth) {
    return depth == 16 ? sample >> 8 : sample * 255 / ((1u << depth) - 1);
}

// GIF colour maps carry no alpha, so a drawn pixel keeps its RGB and becomes fully opaque.
std::uint32_t Opaque(std::uint32_t colour) {
    return (colour & 0xFFFFFFu) | 0xFF000000u;
}

// UserData is the vector given to EGifOpen in WriteGif; returning the length tells giflib every
// byte was taken.
int AppendGif(GifFileType* file, const GifByteType* data, int length) {
    auto* out = static_cast<PictureBytes*>(file->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A colour map of the colours padded with black to a power of two.
ColorMapObject* MakeMap(const PicturePixels& colours) {
    // At least two entries, doubled until the colours fit: 5 colours give 8, and the 3 padding
    // entries are black.
    int size = 2;
    while (size < static_cast<int>(colours.size())) {
        size *= 2;
    }
    std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    // Red is the low byte of a colour, blue bits 16..23; the alpha byte is dropped.
    for (std::size_t i = 0; i < colours.size(); ++i) {
        entries[i] = {static_cast<GifByteType>(colours[i]),
                      static_cast<GifByteType>(colours[i] >> 8),
                      static_cast<GifByteType>(colours[i] >> 16)};
    }
    // The caller frees the map with GifFreeMapObject.
    return GifMakeMapObject(size, entries.data());
}

// The rows of an image in the order GIF stores them.
std::vector<std::int32_t> StoredRows(std::int32_t height, bool interlaced) {
    std::vector<std::int32_t> rows;
    // GIF's four interlace passes: every 8th row from 0, every 8th from 4, every 4th from 2, every
    // 2nd from 1; a height of 5 gives rows 0, 4, 2, 1, 3.
    const std::int32_t starts[] = {0, 4, 2, 1};
    const std::int32_t steps[] = {8, 8, 4, 2};
    // A non-interlaced image is a single pass with step 1.
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
        for (std::int32_t y = interlaced ? starts[pass] : 0; y < height;
             y += interlaced ? steps[pass] : 1) {
            rows.push_back(y);
        }
    }
    return rows;
}

bool PutControl(GifFileType* file, const GifImage& image) {
    // No graphic control extension is written when it would say nothing: no disposal and no
    // transparent index.
    if (image.Disposal == 0 && image.Transparent < 0) {
        return true;
    }
    GraphicsControlBlock control{};
    control.DisposalMode = image.Disposal;
    control.TransparentColor = image.Transparent < 0 ? NO_TRANSPARENT_COLOR : image.Transparent;
    // EGifGCBToExtension fills exactly four bytes.
    GifByteType bytes[4];
    const std::size_t length = EGifGCBToExtension(&control, bytes);
    return EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), bytes) ==
           GIF_OK;
}

bool PutImage(GifFileType* file, const GifImage& image) {
    // A null map makes the image use the global one.
    ColorMapObject* map = image.LocalMap.empty() ? nullptr : MakeMap(image.LocalMap);
    // giflib 5.2 drops the last image's local map unfreed when the next
    // image has none.
    if (map == nullptr && file->Image.ColorMap != nullptr) {
        GifFreeMapObject(file->Image.ColorMap);
        file->Image.ColorMap = nullptr;
    }
    // The control extension must precede the descriptor it applies to; the && skips the descriptor
    // when the extension fails.
    const bool described =
        PutControl(file, image) && EGifPutImageDesc(file, image.Left, image.Top, image.Width,
                                                    image.Height, image.Interlaced, map) == GIF_OK;
    // Freed whatever the result; GifFreeMapObject accepts the null of an image without a local
    // map.
    GifFreeMapObject(map);
    if (!described) {
        return false;
    }
    // One line buffer is reused, filled in stored order, so an interlaced image reaches giflib
    // pass by pass.
    std::vector<GifPixelType> line(static_cast<std::size_t>(image.Width));
    for (const std::int32_t y : StoredRows(image.Height, image.Interlaced)) {
        std::copy_n(image.Indices.begin() + static_cast<std::ptrdiff_t>(y) * image.Width,
                    image.Width, line.begin());
        if (EGifPutLine(file, line.data(), image.Width) != GIF_OK) {
            return false;
        }
    }
    return true;
}

bool PutPicture(GifFileType* file, const GifPicture& picture) {
    ColorMapObject* global = picture.GlobalMap.empty() ? nullptr : MakeMap(picture.GlobalMap);
    // Colour resolution 8 and background index 0.
    const bool put = EGifPutScreenDesc(file, picture.Width, picture.Height, 8, 0, global) == GIF_OK;
    GifFreeMapObject(global);
    if (!put) {
        return false;
    }
    for (const GifImage& image : picture.Images) {
        if (!PutImage(file, image)) {
            return false;
        }
    }
    return true;
}

// The colour map an image's indices go to, padded as written.
PicturePixels MapOf(const GifPicture& picture, const GifImage& image) {
    // Padded exactly as MakeMap pads, so an index into the padding draws opaque black, as a reader
    // of the written file sees it.
    PicturePixels map = image.LocalMap.empty() ? picture.GlobalMap : image.LocalMap;
    std::size_t size = 2;
    while (size < map.size()) {
        size *= 2;
    }
    map.resize(size, 0);
    return map;
}

void DrawGifImage(const GifPicture& picture, const GifImage& image, PicturePixels& canvas) {
    const PicturePixels map = MapOf(picture, image);
    for (std::int32_t y = 0; y < image.Height; ++y) {
        for (std::int32_t x = 0; x < image.Width; ++x) {
            const std::uint8_t index = image.Indices[static_cast<std::size_t>(y * image.Width + x)];
            const std::int32_t left = image.Left + x;
            const std::int32_t top = image.Top + y;
            // Transparent is -1 when there is none, which no index matches; pixels right of or
            // below the logical screen are clipped.
            if (index != image.Transparent && left < picture.Width && top < picture.Height) {
                canvas[static_cast<std::size_t>(top * picture.Width + left)] = Opaque(map[index]);
            }
        }
    }
}

void DisposeGifImage(const GifPicture& picture, const GifImage& image, PicturePixels& canvas) {
    // Both background (2) and previous (3) clear to transparent: GifFrames disposes only the first
    // image, and before it the canvas is all transparent, so the two agree.
    if (image.Disposal != 2 && image.Disposal != 3) {
        return;
    }
    // Only the part of the image on the screen is cleared.
    for (std::int32_t y = image.Top; y < std::min(picture.Height, image.Top + image.Height); ++y) {
        for (std::int32_t x = image.Left; x < std::min(picture.Width, image.Left + image.Width);
             ++x) {
            canvas[static_cast<std::size_t>(y * picture.Width + x)] = 0;
        }
    }
}

// Little-endian, as BMP stores its fields.
void Put16(PictureBytes& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(PictureBytes& bytes, std::uint32_t value) {
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

// The information header, its masks written where the header has room.
PictureBytes InformationHeader(const BmpPicture& picture) {
    PictureBytes header;
    Put32(header, picture.HeaderSize);
    // The 12-byte core header has 16-bit width and height and ends after the bit count.
    if (picture.HeaderSize == 12) {
        Put16(header, static_cast<std::uint32_t>(picture.Width));
        Put16(header, static_cast<std::uint32_t>(picture.Height));
        Put16(header, 1);
        Put16(header, picture.Bits);
        return header;
    }
    Put32(header, static_cast<std::uint32_t>(picture.Width));
    Put32(header, static_cast<std::uint32_t>(picture.Height));
    Put16(header, 1);
    Put16(header, picture.Bits);
    Put32(header, picture.Compression);
    // The image size field is the byte count of the pixels as stored.
    Put32(header, static_cast<std::uint32_t>(picture.Pixels.size()));
    Put32(header, 2835); // 72 dots an inch
    Put32(header, 2835);
    Put32(header, picture.ColoursUsed);
    Put32(header, 0);
    // Masks go inside headers of 52 bytes and more, but not 64, and only while room remains: 52
    // holds three (from byte 40), 56 holds four.
    const bool masksInside = picture.HeaderSize >= 52 && picture.HeaderSize != 64;
    for (std::size_t i = 0;
         masksInside && i < picture.Masks.size() && header.size() < picture.HeaderSize; ++i) {
        Put32(header, picture.Masks[i]);
    }
    // Zeros fill the rest of a larger header, such as its colour-space fields.
    header.resize(picture.HeaderSize, 0);
    // A 40-byte header has no room, so its masks follow right after it, before the palette;
    // WriteBmp counts them in the header's size.
    if (picture.HeaderSize == 40) {
        for (const std::uint32_t mask : picture.Masks) {
            Put32(header, mask);
        }
    }
    return header;
}

} // namespace

int PngChannels(PngColour colour) {
    switch (colour) {
    case PngColour::Rgb:
        return 3;
    case PngColour::GreyAlpha:
        return 2;
    case PngColour::RgbAlpha:
        return 4;
    default:
        // Grey and palette pictures have one sample a pixel.
        return 1;
    }
}

PictureBytes WritePng(const PngPicture& picture) {
    std::vector<png_color> palette;
    for (const std::uint32_t colour : picture.Palette) {
        palette.push_back({static_cast<png_byte>(colour), static_cast<png_byte>(colour >> 8),
                           static_cast<png_byte>(colour >> 16)});
    }
    std::vector<std::uint8_t> rows = PackedRows(picture);
    std::vector<png_bytep> rowStarts;
    // Every row has the same length, so the packed size divided by the height gives it back.
    const std::size_t rowBytes = rows.size() / static_cast<std::size_t>(picture.Height);
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.Height); ++y) {
        rowStarts.push_back(rows.data() + y * rowBytes);
    }
    PictureBytes out;
    // On a libpng failure the partial output is dropped, so the caller gets an empty vector.
    if (!EncodePng(picture, palette.data(), rowStarts.data(), out)) {
        out.clear();
    }
    return out;
}

PicturePixels PngPixels(const PngPicture& picture) {
    const std::size_t channels = static_cast<std::size_t>(PngChannels(picture.Colour));
    PicturePixels pixels;
    for (std::size_t p = 0; p < static_cast<std::size_t>(picture.Width) * picture.Height; ++p) {
        const std::uint16_t* s = picture.Samples.data() + p * channels;
        const auto scaled = [&](std::size_t i) { return Scaled(s[i], picture.Depth); };
        // The key is matched against the pixel's raw samples before scaling, as tRNS compares file
        // values: a 16-bit grey key of 0x1234 does not match 0x1200 even though both scale to
        // 0x12.
        const bool keyed = picture.Key && std::equal(picture.Key->begin(), picture.Key->end(), s);
        switch (picture.Colour) {
        case PngColour::Grey:
            pixels.push_back(Rgba(scaled(0), scaled(0), scaled(0), keyed ? 0 : 0xFF));
            break;
        case PngColour::GreyAlpha:
            pixels.push_back(Rgba(scaled(0), scaled(0), scaled(0), scaled(1)));
            break;
        case PngColour::Rgb:
            pixels.push_back(Rgba(scaled(0), scaled(1), scaled(2), keyed ? 0 : 0xFF));
            break;
        case PngColour::RgbAlpha:
            pixels.push_back(Rgba(scaled(0), scaled(1), scaled(2), scaled(3)));
            break;
        case PngColour::Palette:
            // A palette pixel takes its RGB from the entry its index picks and its alpha from
            // PaletteAlpha, or 0xFF past its end.
            pixels.push_back((picture.Palette[s[0]] & 0xFFFFFFu) |
                             std::uint32_t{s[0] < picture.PaletteAlpha.size()
                                               ? picture.PaletteAlpha[s[0]]
                                               : std::uint8_t{0xFF}}
                                 << 24);
            break;
        }
    }
    return pixels;
}

PictureBytes WriteGif(const GifPicture& picture) {
    PictureBytes out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, AppendGif, &error);
    if (file == nullptr) {
        return {};
    }
    // true asks giflib for a GIF89a file, the version that graphic control extensions belong to.
    EGifSetGifVersion(file, true);
    const bool written = PutPicture(file, picture);
    // Closed whether or not writing succeeded, so the file is released either way; a failed close
    // also yields an empty result.
    const bool closed = EGifCloseFile(file, &error) == GIF_OK;
    if (!written || !closed) {
        return {};
    }
    return out;
}

std::vector<PicturePixels> GifFrames(const GifPicture& picture) {
    std::vector<PicturePixels> frames;
    PicturePixels canvas(static_cast<std::size_t>(picture.Width) * picture.Height, 0);
    // At most the first two images are drawn.
    for (std::size_t i = 0; i < std::min<std::size_t>(2, picture.Images.size()); ++i) {
        DrawGifImage(picture, picture.Images[i], canvas);
        // The frame is copied before disposal, which only changes what the next image is drawn
        // over.
        frames.push_back(canvas);
        DisposeGifImage(picture, picture.Images[i], canvas);
    }
    return frames;
}

PictureBytes WriteBmp(const BmpPicture& picture) {
    const PictureBytes header = InformationHeader(picture);
    PictureBytes palette;
    for (const std::uint32_t colour : picture.Palette) {
        // Stored blue, green, red; all but the 12-byte header add a fourth, zero byte.
        palette.insert(palette.end(),
                       {static_cast<std::uint8_t>(colour >> 16),
                        static_cast<std::uint8_t>(colour >> 8), static_cast<std::uint8_t>(colour)});
        if (picture.HeaderSize != 12) {
            palette.push_back(0);
        }
    }
    // 14 bytes of file header before the information header and palette: a 40-byte header and two
    // 4-byte colours put the pixels at 14 + 40 + 8 = 62.
    const std::uint32_t pixelsAt = static_cast<std::uint32_t>(14 + header.size() + palette.size());
    PictureBytes bytes{'B', 'M'};
    // The file size, then four reserved zero bytes, then the pixels' offset.
    Put32(bytes, pixelsAt + static_cast<std::uint32_t>(picture.Pixels.size()));
    Put32(bytes, 0);
    Put32(bytes, pixelsAt);
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), palette.begin(), palette.end());
    bytes.insert(bytes.end(), picture.Pixels.begin(), picture.Pixels.end());
    return bytes;
}

} // namespace fixtures
