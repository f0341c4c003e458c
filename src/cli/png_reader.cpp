#include "cli/png_reader.h"

#include "cli/decode_reason.h"

#include <png.h>

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace inkswap::cli {

namespace {

// Deflate codes at most 1,032 bytes in one: image data that needs more
// bytes than the whole file times this cannot be in it.
constexpr std::uint64_t LargestDeflateRatio = 1032;

// Chunks that would only cost work (text and profiles are inflated when
// read): skipped unread.
constexpr png_byte SkippedChunks[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT\0eXIf";
constexpr int SkippedChunkCount = 6;

// What libpng reads from and where its error message goes. Plain data,
// since libpng leaves its callers by longjmp.
struct PngSource {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t At;
    char Error[160];
};

void ReadSource(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->Size - source->At) {
        png_error(png, "cut short");
    }
    std::memcpy(out, source->Data + source->At, length);
    source->At += length;
}

void KeepError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->Error, sizeof source->Error, "%s", message);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// The libpng reader of one picture, destroyed with it.
struct PngReader {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    explicit PngReader(PngSource& source) {
        Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, KeepError, IgnoreWarning);
        Info = Png != nullptr ? png_create_info_struct(Png) : nullptr;
        if (Png != nullptr) {
            png_set_read_fn(Png, &source, ReadSource);
        }
    }
    ~PngReader() { png_destroy_read_struct(&Png, &Info, nullptr); }
};

// The width and height IHDR claims, looked at before libpng so that a
// picture too large is refused as such.
bool ClaimedSize(std::span<const std::uint8_t> bytes, std::uint32_t& width, std::uint32_t& height) {
    constexpr std::size_t IhdrName = 12;
    constexpr std::size_t IhdrWidth = 16;
    if (bytes.size() < IhdrWidth + 8 || std::memcmp(bytes.data() + IhdrName, "IHDR", 4) != 0) {
        return false;
    }
    auto bigEndian = [&](std::size_t at) {
        return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
               std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
    };
    width = bigEndian(IhdrWidth);
    height = bigEndian(IhdrWidth + 4);
    return true;
}

// Reads the header and asks for rows of 8-bit RGBA, or of a palette
// picture one index a byte (looked up here, where an index past the
// palette is seen); sourceBits is the bits a pixel takes in the file.
// Nothing with a destructor lives here: an error leaves by longjmp.
bool StartReading(png_structp png, png_infop info, int& sourceBits) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_user_limits(png, LargestPictureSide, LargestPictureSide);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, SkippedChunks, SkippedChunkCount);
    png_read_info(png, info);
    sourceBits = png_get_channels(png, info) * png_get_bit_depth(png, info);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(png);
    } else {
        png_set_expand(png); // grey to 8 bits, tRNS to alpha
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// Reads every row (every pass when interlaced); as StartReading, nothing
// with a destructor lives here.
bool ReadRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_read_image(png, rows);
    return true;
}

bool LibpngRefused(const PngSource& source, std::string& reason) {
    std::string cause = source.Error[0] != '\0' ? source.Error : "libpng failed";
    // libpng's sentences begin with a capital; a chunk's name stays as it is.
    if (cause.size() > 1 && std::isupper(static_cast<unsigned char>(cause[0])) != 0 &&
        std::islower(static_cast<unsigned char>(cause[1])) != 0) {
        cause[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(cause[0])));
    }
    return Undecodable(reason, cause);
}

// Whether the file is large enough to hold the image data its size needs.
bool HoldsEnoughData(std::size_t fileSize, std::uint32_t width, std::uint32_t height,
                     int sourceBits) {
    const std::uint64_t rowBytes = (std::uint64_t{width} * sourceBits + 7) / 8;
    return rowBytes * height <= LargestDeflateRatio * fileSize;
}

// The colours of a palette picture whose rows hold an index a byte at
// their start: each row widened in place from its end, so that no index
// is overwritten before it is read. False at an index past the palette.
bool LookUpPalette(png_structp png, png_infop info, PictureFrame& frame) {
    png_colorp colours = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &colours, &entries);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
    std::vector<PicturePixel> palette(static_cast<std::size_t>(entries));
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const PicturePixel alpha = static_cast<int>(i) < alphaCount ? alphas[i] : 0xFF;
        palette[i] = colours[i].red | PicturePixel{colours[i].green} << 8 |
                     PicturePixel{colours[i].blue} << 16 | alpha << 24;
    }
    const std::size_t width = static_cast<std::size_t>(frame.Width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(frame.Height); ++y) {
        PicturePixel* row = frame.Pixels.data() + y * width;
        const auto* indices = reinterpret_cast<const std::uint8_t*>(row);
        for (std::size_t x = width; x-- > 0;) {
            const std::uint8_t index = indices[x];
            if (index >= palette.size()) {
                return false;
            }
            row[x] = palette[index];
        }
    }
    return true;
}

// RGBA bytes in memory order to PicturePixels, which hold red lowest.
void ToPicturePixels(std::vector<PicturePixel>& pixels) {
    if constexpr (std::endian::native == std::endian::big) {
        for (PicturePixel& pixel : pixels) {
            pixel = (pixel >> 24) | (pixel >> 8 & 0xFF00u) | (pixel << 8 & 0xFF0000u) | pixel << 24;
        }
    }
}

} // namespace

bool ReadPng(std::span<const std::uint8_t> bytes, PictureFrame& frame, std::string& reason) {
    std::uint32_t claimedWidth = 0;
    std::uint32_t claimedHeight = 0;
    if (ClaimedSize(bytes, claimedWidth, claimedHeight) && TooLarge(claimedWidth, claimedHeight)) {
        reason = TooLargeReason;
        return false;
    }
    PngSource source{bytes.data(), bytes.size(), 0, {}};
    PngReader reader(source);
    if (reader.Info == nullptr) {
        return Undecodable(reason, "libpng could not start");
    }
    int sourceBits = 0;
    if (!StartReading(reader.Png, reader.Info, sourceBits)) {
        return LibpngRefused(source, reason);
    }
    const std::uint32_t width = png_get_image_width(reader.Png, reader.Info);
    const std::uint32_t height = png_get_image_height(reader.Png, reader.Info);
    const bool paletted = png_get_color_type(reader.Png, reader.Info) == PNG_COLOR_TYPE_PALETTE;
    if (png_get_rowbytes(reader.Png, reader.Info) != std::size_t{width} * (paletted ? 1 : 4)) {
        return Undecodable(reason, "rows that do not come out as asked");
    }
    if (!HoldsEnoughData(bytes.size(), width, height, sourceBits)) {
        return Undecodable(reason, "too little image data for its size");
    }
    PictureFrame read{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                      std::vector<PicturePixel>(std::size_t{width} * height)};
    std::vector<png_bytep> rows(height);
    for (std::uint32_t y = 0; y < height; ++y) {
        rows[y] = reinterpret_cast<png_bytep>(read.Pixels.data() + std::size_t{y} * width);
    }
    if (!ReadRows(reader.Png, rows.data())) {
        return LibpngRefused(source, reason);
    }
    if (!paletted) {
        ToPicturePixels(read.Pixels);
    } else if (!LookUpPalette(reader.Png, reader.Info, read)) {
        return Undecodable(reason, "a colour index outside its palette");
    }
    frame = std::move(read);
    return true;
}

} // namespace inkswap::cli
