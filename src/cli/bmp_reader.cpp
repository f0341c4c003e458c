/*
 * Decodes a BMP file into a PictureFrame. ReadHeaders checks the signature, the header size, the
 * size, the bits per pixel and the compression, and records where things are in a Layout.
 * ReadPalette takes the palette colours. Then ReadRows fills uncompressed pixels, or RunDecoder
 * fills RLE8 and RLE4 ones, and both map the file's rows through PictureRow, since rows may be
 * stored bottom-up. Each failure returns false with a reason, and the caller's frame is replaced
 * only on success.
 */
#include "cli/bmp_reader.h"

#include "cli/decode_reason.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>
#include <vector>

namespace inkswap::cli {

namespace {

constexpr std::size_t FileHeaderSize = 14;
// The offset of the pixel data's start, a 32-bit field of the file header.
constexpr std::size_t PixelOffsetAt = 10;

// The sizes of the information headers read, by their first field.
constexpr std::uint32_t CoreHeader = 12;
constexpr std::uint32_t InfoHeader = 40;
constexpr std::uint32_t V2Header = 52; // with colour masks
constexpr std::uint32_t V3Header = 56; // and an alpha mask
constexpr std::uint32_t Os2Header = 64;
constexpr std::uint32_t V4Header = 108;
constexpr std::uint32_t V5Header = 124;

// biCompression.
constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiRle8 = 1;
constexpr std::uint32_t BiRle4 = 2;
constexpr std::uint32_t BiBitfields = 3;
constexpr std::uint32_t BiJpeg = 4;
constexpr std::uint32_t BiPng = 5;
constexpr std::uint32_t BiAlphaBitfields = 6;

// The escapes of run-coded pixels: a run of length 0 and this.
constexpr std::uint8_t EndOfLine = 0;
constexpr std::uint8_t EndOfBitmap = 1;
constexpr std::uint8_t Delta = 2;

// Little-endian. The caller must already have checked that the bytes are there.
std::uint32_t U16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8;
}

std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return U16(bytes, at) | U16(bytes, at + 2) << 16;
}

PicturePixel Opaque(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    // Red goes in the low byte, green in the next and blue in bits 16 to 23, ORed with
    // OpaquePixel's bits.
    return OpaquePixel | red | green << 8 | blue << 16;
}

// One colour mask: the bits it takes, scaled to 0..255.
struct Channel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    std::uint64_t Largest = 0;

    Channel() = default;
    // Shift is the mask's trailing zeros and Largest the mask moved down: 0x03E0 gives shift 5 and
    // Largest 31. A zero mask leaves Largest 0, which Contiguous accepts and Of never divides by.
    explicit Channel(std::uint32_t mask) : Mask(mask) {
        if (mask != 0) {
            Shift = std::countr_zero(mask);
            Largest = mask >> Shift;
        }
    }
    // Masks of bits side by side are read; others are refused.
    bool Contiguous() const { return (Largest & (Largest + 1)) == 0; }
    std::uint32_t Of(std::uint32_t value, std::uint32_t absent) const {
        if (Mask == 0) {
            return absent;
        }
        const std::uint64_t bits = (value & Mask) >> Shift;
        // Scales with rounding to 0..255. A 5-bit value of 16 gives (4080 + 15) / 31 = 132, and 31
        // gives 255.
        return static_cast<std::uint32_t>((bits * 255 + Largest / 2) / Largest);
    }
};

struct Layout {
    std::int32_t Width = 0;
    std::int32_t Height = 0; // of the picture, positive
    bool TopDown = false;
    std::uint32_t Bits = 0;
    std::uint32_t Compression = BiRgb;
    std::size_t PixelsAt = 0;
    std::size_t PaletteAt = 0;
    std::size_t PaletteEntrySize = 4;
    std::uint32_t PaletteEntries = 0; // as the header says
    std::array<Channel, 4> Masks{};   // red, green, blue, alpha
};

bool IsPaletted(std::uint32_t bits) {
    return bits == 1 || bits == 4 || bits == 8;
}

// The masks of BI_RGB pictures of 16 and 32 bits: 5-5-5, and 8-8-8 with
// the fourth byte unused.
std::array<Channel, 4> PlainMasks(std::uint32_t bits) {
    if (bits == 16) {
        return {Channel(0x7C00), Channel(0x03E0), Channel(0x001F), Channel()};
    }
    return {Channel(0xFF0000), Channel(0xFF00), Channel(0xFF), Channel()};
}

// The colour masks of a BI_BITFIELDS or BI_ALPHABITFIELDS picture: in the
// header from V2 on, else after the 40-byte header (where the palette then
// begins later).
bool ReadMasks(std::span<const std::uint8_t> bytes, std::uint32_t headerSize, Layout& layout,
               std::string& reason) {
    constexpr std::size_t MasksAt = FileHeaderSize + InfoHeader;
    // Headers from V3 on hold an alpha mask. The OS/2 header, though at least V3's size, never
    // gets here, because ReadableCoding refuses its bitfield compressions first.
    std::size_t count = headerSize >= V3Header ? 4 : 3;
    if (headerSize == InfoHeader) {
        count = layout.Compression == BiAlphaBitfields ? 4 : 3;
        // In a 40-byte header the masks sit where the palette would begin, so the palette starts
        // after them.
        layout.PaletteAt += count * 4;
    }
    // Only the 40-byte case can fail here, since larger headers were already checked to be whole.
    if (MasksAt + count * 4 > bytes.size()) {
        return Undecodable(reason, "cut short in its colour masks");
    }
    for (std::size_t i = 0; i < count; ++i) {
        layout.Masks[i] = Channel(U32(bytes, MasksAt + i * 4));
        if (!layout.Masks[i].Contiguous()) {
            return Undecodable(reason, "a colour mask whose bits are not side by side");
        }
    }
    return true;
}

// Whether the bits per pixel go with the compression; the reason if not.
bool ReadableCoding(const Layout& layout, bool os2, std::string& reason) {
    // An OS/2 header is accepted only with compressions 0 to 2.
    if (os2 && layout.Compression > BiRle4) {
        return Undecodable(reason, "OS/2 compression " + std::to_string(layout.Compression));
    }
    const std::uint32_t bits = layout.Bits;
    switch (layout.Compression) {
    case BiRgb:
        if (IsPaletted(bits) || bits == 16 || bits == 24 || bits == 32) {
            return true;
        }
        break;
    case BiRle8:
        if (bits == 8) {
            return true;
        }
        break;
    case BiRle4:
        if (bits == 4) {
            return true;
        }
        break;
    case BiBitfields:
    case BiAlphaBitfields:
        if (bits == 16 || bits == 32) {
            return true;
        }
        break;
    case BiJpeg:
        return Undecodable(reason, "a JPEG inside");
    case BiPng:
        return Undecodable(reason, "a PNG inside");
    default:
        return Undecodable(reason, "compression " + std::to_string(layout.Compression));
    }
    // Reached when a known compression comes with the wrong bits, such as RLE8 with 4 bits per
    // pixel.
    return Undecodable(reason, std::to_string(bits) + " bits per pixel with compression " +
                                   std::to_string(layout.Compression));
}

// The size from a core header (16-bit, never top-down) or a later one.
bool ReadSize(std::span<const std::uint8_t> bytes, bool core, Layout& layout, std::string& reason) {
    // Core headers hold unsigned 16-bit sizes, so they are never negative or top-down. Later
    // headers hold signed 32-bit ones, where a negative height means top-down.
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (core) {
        width = U16(bytes, 18);
        height = U16(bytes, 20);
    } else {
        width = static_cast<std::int32_t>(U32(bytes, 18));
        height = static_cast<std::int32_t>(U32(bytes, 22));
    }
    layout.TopDown = height < 0;
    // Negated in 64 bits, so a height of INT32_MIN does not overflow.
    height = height < 0 ? -height : height;
    if (TooLarge(width, height)) {
        reason = TooLargeReason;
        return false;
    }
    // A negative width is refused, not taken as a flip.
    if (width <= 0 || height == 0) {
        return Undecodable(reason, "a size of no pixels");
    }
    layout.Width = static_cast<std::int32_t>(width);
    layout.Height = static_cast<std::int32_t>(height);
    return true;
}

bool ReadHeaders(std::span<const std::uint8_t> bytes, Layout& layout, std::string& reason) {
    // 18 bytes are needed to read the header size at offsets 14 to 17.
    if (bytes.size() < FileHeaderSize + 4) {
        return Undecodable(reason, "cut short in its header");
    }
    if (bytes[0] != 'B' || bytes[1] != 'M') {
        return Undecodable(reason, "no BMP signature");
    }
    const std::uint32_t headerSize = U32(bytes, FileHeaderSize);
    constexpr std::uint32_t Known[] = {CoreHeader, InfoHeader, V2Header, V3Header,
                                       Os2Header,  V4Header,   V5Header};
    if (std::find(std::begin(Known), std::end(Known), headerSize) == std::end(Known)) {
        return Undecodable(reason, "a header of " + std::to_string(headerSize) + " bytes");
    }
    // The whole information header must be present before any of its fields are read. This covers
    // the bits at 24 or 28, the compression at 30 and the palette count at 46.
    if (FileHeaderSize + headerSize > bytes.size()) {
        return Undecodable(reason, "cut short in its header");
    }
    const bool core = headerSize == CoreHeader;
    if (!ReadSize(bytes, core, layout, reason)) {
        return false;
    }
    layout.Bits = U16(bytes, core ? 24 : 28);
    layout.Compression = core ? BiRgb : U32(bytes, 30);
    layout.PixelsAt = U32(bytes, PixelOffsetAt);
    layout.PaletteAt = FileHeaderSize + headerSize;
    layout.PaletteEntrySize = core ? 3 : 4;
    if (!ReadableCoding(layout, headerSize == Os2Header, reason)) {
        return false;
    }
    if (IsPaletted(layout.Bits)) {
        // A used-colour count of 0 means the full 2^bits, and a larger count is capped: 8 bits
        // with 300 used gives 256. Other depths keep 0 entries, so their palettes are not read.
        const std::uint32_t full = 1u << layout.Bits;
        const std::uint32_t used = core ? 0 : U32(bytes, 46);
        layout.PaletteEntries = used != 0 ? std::min(used, full) : full;
    }
    // Set for every depth; ReadMasks overwrites these for bitfield pictures, and 24-bit pixels do
    // not use them.
    layout.Masks = PlainMasks(layout.Bits);
    if ((layout.Compression == BiBitfields || layout.Compression == BiAlphaBitfields) &&
        !ReadMasks(bytes, headerSize, layout, reason)) {
        return false;
    }
    // PaletteAt by now includes any masks, so the pixels must start after every header byte.
    if (layout.PixelsAt < layout.PaletteAt) {
        return Undecodable(reason, "pixels that begin inside its headers");
    }
    return true;
}

// The palette's colours, as many as the header says and lie before the
// pixels (some writers give fewer).
std::vector<PicturePixel> ReadPalette(std::span<const std::uint8_t> bytes, const Layout& layout) {
    // Takes only the entries that fit between the palette's start and the pixels or the end of the
    // file. Core entries are 3 bytes and others 4, both stored blue, green, red.
    const std::size_t end = std::min(layout.PixelsAt, bytes.size());
    const std::size_t room = end > layout.PaletteAt ? end - layout.PaletteAt : 0;
    const std::size_t entries =
        std::min<std::size_t>(layout.PaletteEntries, room / layout.PaletteEntrySize);
    std::vector<PicturePixel> palette(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = layout.PaletteAt + i * layout.PaletteEntrySize;
        palette[i] = Opaque(bytes[at + 2], bytes[at + 1], bytes[at]);
    }
    return palette;
}

// The row of the picture that the file's rowth row (from its start) is.
std::int32_t PictureRow(const Layout& layout, std::int64_t row) {
    // Bottom-up files store the last picture row first: with height 192, file row 0 is picture row
    // 191.
    return static_cast<std::int32_t>(layout.TopDown ? row : layout.Height - 1 - row);
}

// A pixel of an uncompressed row; false when its index is past the palette.
bool ReadPixel(const std::uint8_t* row, std::int32_t x, const Layout& layout,
               const std::vector<PicturePixel>& palette, PicturePixel& pixel) {
    const std::size_t at = static_cast<std::size_t>(x);
    switch (layout.Bits) {
    case 24:
        pixel = Opaque(row[at * 3 + 2], row[at * 3 + 1], row[at * 3]);
        return true;
    case 16:
    case 32: {
        const std::size_t size = layout.Bits / 8;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            // Assembles the 2 or 4 bytes little-endian before the masks pick the channels apart.
            value |= std::uint32_t{row[at * size + i]} << (8 * i);
        }
        const auto& masks = layout.Masks;
        // Missing colour channels read 0, and a missing alpha reads 0xFF.
        pixel = masks[0].Of(value, 0) | masks[1].Of(value, 0) << 8 | masks[2].Of(value, 0) << 16 |
                masks[3].Of(value, 0xFF) << 24;
        return true;
    }
    default: {
        const std::size_t bit = at * layout.Bits;
        // The leftmost pixel is in the high bits. At 4 bits, x = 1 starts at bit 4 and shifts by 8
        // - 4 - 4 = 0, giving the low nibble.
        const std::uint32_t index =
            (row[bit / 8] >> (8 - layout.Bits - bit % 8)) & ((1u << layout.Bits) - 1);
        if (index >= palette.size()) {
            return false;
        }
        pixel = palette[index];
        return true;
    }
    }
}

bool ReadRows(std::span<const std::uint8_t> bytes, const Layout& layout,
              const std::vector<PicturePixel>& palette, PictureFrame& frame, std::string& reason) {
    // Rows are padded to 4 bytes: 24 bits at width 3 gives (72 + 31) / 32 * 4 = 12 bytes for 9 of
    // pixels.
    const std::uint64_t stride = (std::uint64_t{layout.Bits} * layout.Width + 31) / 32 * 4;
    // Checked in 64 bits, with PixelsAt tested first so that the subtraction cannot wrap.
    if (layout.PixelsAt > bytes.size() || stride * layout.Height > bytes.size() - layout.PixelsAt) {
        return Undecodable(reason, "cut short in its pixels");
    }
    frame.Pixels.assign(static_cast<std::size_t>(layout.Width) * layout.Height, 0);
    for (std::int32_t r = 0; r < layout.Height; ++r) {
        const std::uint8_t* row = bytes.data() + layout.PixelsAt + r * stride;
        PicturePixel* out =
            frame.Pixels.data() + static_cast<std::size_t>(PictureRow(layout, r)) * layout.Width;
        for (std::int32_t x = 0; x < layout.Width; ++x) {
            if (!ReadPixel(row, x, layout, palette, out[x])) {
                return Undecodable(reason, "a colour index outside its palette");
            }
        }
    }
    return true;
}

// RLE8 and RLE4: runs of one index (of RLE4 two, taken in turn), and after
// a zero the escapes: end of line, end of bitmap, a move right and up, or
// that many indices stored as they are, padded to a whole 16-bit word.
// Pixels no run reaches stay transparent.
class RunDecoder {
public:
    // wide_ is true for RLE8 (one index a byte) and false for RLE4 (two). Reading starts at the
    // pixel offset.
    RunDecoder(std::span<const std::uint8_t> bytes, const Layout& layout,
               const std::vector<PicturePixel>& palette, PictureFrame& frame)
        : bytes_(bytes), layout_(layout), palette_(palette), frame_(frame),
          wide_(layout.Compression == BiRle8), at_(layout.PixelsAt) {}

    bool Decode(std::string& reason) {
        frame_.Pixels.assign(static_cast<std::size_t>(layout_.Width) * layout_.Height, 0);
        for (;;) {
            // Every step reads a two-byte pair, so runs that never reach end of bitmap fail as cut
            // short.
            if (!Has(2)) {
                return Undecodable(reason, "cut short in its runs");
            }
            const std::uint8_t count = bytes_[at_];
            const std::uint8_t value = bytes_[at_ + 1];
            at_ += 2;
            Result result = Result::Going;
            if (count > 0) {
                result = PutRun(count, value);
            } else if (value == EndOfLine) {
                // Moving past the last row is not caught here, only when a pixel is next put.
                x_ = 0;
                ++y_;
            } else if (value == EndOfBitmap) {
                // Ends successfully even with rows still unwritten.
                return true;
            } else if (value == Delta) {
                result = Move();
            } else {
                // Values 3 to 255 after a zero count the indices stored as they are.
                result = PutStored(value);
            }
            if (result != Result::Going) {
                return Undecodable(reason, Cause(result));
            }
        }
    }

private:
    enum class Result : std::uint8_t { Going, CutShort, Outside, PastPalette };

    static const char* Cause(Result result) {
        switch (result) {
        case Result::CutShort:
            return "cut short in its runs";
        case Result::Outside:
            return "runs that go outside the picture";
        default:
            return "a colour index outside its palette";
        }
    }

    bool Has(std::size_t count) const {
        // at_ can start past the end when the pixel offset does, hence the first test.
        return at_ <= bytes_.size() && count <= bytes_.size() - at_;
    }

    Result Put(std::uint32_t index) {
        // Pixels of a row's padding are dropped. For RLE8 at width 6, padded to 8, x 6 and 7 are
        // skipped and x 8 is outside.
        if (x_ >= layout_.Width && x_ < PaddedWidth() && y_ < layout_.Height) {
            ++x_; // into the row's padding, as some writers code whole rows: not shown
            return Result::Going;
        }
        if (x_ >= layout_.Width || y_ >= layout_.Height) {
            return Result::Outside;
        }
        if (index >= palette_.size()) {
            return Result::PastPalette;
        }
        const std::int32_t row = PictureRow(layout_, y_);
        frame_.Pixels[static_cast<std::size_t>(row) * layout_.Width + x_] = palette_[index];
        ++x_;
        return Result::Going;
    }

    // A row's pixels with the padding that makes its stored bytes a
    // multiple of four.
    std::int64_t PaddedWidth() const {
        // RLE8 holds 4 pixels per 4 bytes and RLE4 holds 8: width 5 in RLE4 pads to 8.
        const std::int64_t perFourBytes = wide_ ? 4 : 8;
        return (layout_.Width + perFourBytes - 1) / perFourBytes * perFourBytes;
    }

    // The index of the nth pixel of bytes that hold one (RLE8) or two.
    std::uint32_t IndexAt(const std::uint8_t* indices, std::uint32_t n) const {
        if (wide_) {
            return indices[n];
        }
        const std::uint8_t pair = indices[n / 2];
        // The high nibble comes first.
        return n % 2 == 0 ? pair >> 4 : pair & 0x0F;
    }

    Result PutRun(std::uint32_t count, std::uint8_t value) {
        for (std::uint32_t n = 0; n < count; ++n) {
            // In RLE4 a run alternates the value's two nibbles: count 5 with 0x12 gives 1, 2, 1,
            // 2, 1.
            if (Result result = Put(wide_ ? value : IndexAt(&value, n % 2));
                result != Result::Going) {
                return result;
            }
        }
        return Result::Going;
    }

    Result PutStored(std::uint32_t count) {
        // Stored indices are padded to an even byte count. RLE8 with 3 takes 4 bytes, and RLE4
        // with 5 takes 3 bytes plus 1.
        const std::size_t size = wide_ ? count : (count + 1) / 2;
        const std::size_t padded = size + size % 2;
        // The whole padded block is checked before any of it is read.
        if (!Has(padded)) {
            return Result::CutShort;
        }
        const std::uint8_t* indices = bytes_.data() + at_;
        at_ += padded;
        for (std::uint32_t n = 0; n < count; ++n) {
            if (Result result = Put(IndexAt(indices, n)); result != Result::Going) {
                return result;
            }
        }
        return Result::Going;
    }

    Result Move() {
        if (!Has(2)) {
            return Result::CutShort;
        }
        // y_ counts file rows, so in a bottom-up file the move goes up the picture. The position
        // is checked only when the next pixel is put.
        x_ += bytes_[at_];
        y_ += bytes_[at_ + 1];
        at_ += 2;
        return Result::Going;
    }

    std::span<const std::uint8_t> bytes_;
    const Layout& layout_;
    const std::vector<PicturePixel>& palette_;
    PictureFrame& frame_;
    bool wide_;
    std::size_t at_;
    std::int64_t x_ = 0;
    std::int64_t y_ = 0; // rows from the file's first
};

} // namespace

// Decodes into a local frame and moves it into frame only on success, so a failure leaves the
// caller's frame as it was.
bool ReadBmp(std::span<const std::uint8_t> bytes, PictureFrame& frame, std::string& reason) {
    Layout layout;
    if (!ReadHeaders(bytes, layout, reason)) {
        return false;
    }
    const std::vector<PicturePixel> palette = ReadPalette(bytes, layout);
    PictureFrame read{layout.Width, layout.Height, {}};
    // Only RLE8 and RLE4 go through RunDecoder; plain and bitfield pixels are read row by row.
    const bool runs = layout.Compression == BiRle8 || layout.Compression == BiRle4;
    if (runs ? !RunDecoder(bytes, layout, palette, read).Decode(reason)
             : !ReadRows(bytes, layout, palette, read, reason)) {
        return false;
    }
    frame = std::move(read);
    return true;
}

} // namespace inkswap::cli
