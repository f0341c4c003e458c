// Any bytes as a BMP: a picture or a refusal with a reason, never a read
// outside a buffer. And BMPs the input describes field by field (every
// header, depth, compression, masks, palette and rows from either end)
// with any pixel bytes, then cut short or changed where the input says.
// Whole, an uncompressed picture of a palette or of 24 bits reads as a
// model of the rows says: read exactly when its rows are all there and
// every index lies in the palette stored.

#include "picture_check.h"
#include "picture_fixtures.h"

#include <optional>

namespace {

constexpr std::uint8_t Signature[] = {'B', 'M'};

std::uint32_t Mask(FuzzedDataProvider& input) {
    if (input.ConsumeBool()) {
        return input.ConsumeIntegral<std::uint32_t>();
    }
    const int shift = input.ConsumeIntegralInRange(0, 31);
    const int length = input.ConsumeIntegralInRange(0, 32 - shift);
    return static_cast<std::uint32_t>(((std::uint64_t{1} << length) - 1) << shift);
}

fixtures::BmpPicture Described(FuzzedDataProvider& input) {
    static constexpr std::uint32_t Headers[] = {12, 40, 52, 56, 64, 108, 124};
    static constexpr std::uint16_t Bits[] = {1, 4, 8, 16, 24, 32};
    static constexpr std::uint32_t Compressions[] = {0, 0, 1, 2, 3, 6};
    fixtures::BmpPicture bmp;
    bmp.HeaderSize = input.PickValueInArray(Headers);
    bmp.Bits = input.PickValueInArray(Bits);
    bmp.Compression = input.PickValueInArray(Compressions);
    bmp.Width = input.ConsumeIntegralInRange(1, 16);
    bmp.Height = input.ConsumeIntegralInRange(1, 16) * (input.ConsumeBool() ? -1 : 1);
    if (bmp.HeaderSize == 12) {
        bmp.Height = std::abs(bmp.Height);
    }
    bmp.ColoursUsed = input.ConsumeIntegralInRange(0u, 20u);
    bmp.Palette.resize(input.ConsumeIntegralInRange<std::size_t>(0, 16));
    for (std::uint32_t& colour : bmp.Palette) {
        colour = input.ConsumeIntegral<std::uint32_t>() & 0xFFFFFFu;
    }
    bmp.Masks.resize(input.ConsumeIntegralInRange<std::size_t>(0, 4));
    for (std::uint32_t& mask : bmp.Masks) {
        mask = Mask(input);
    }
    const std::size_t stride = (std::size_t{bmp.Bits} * bmp.Width + 31) / 32 * 4;
    bmp.Pixels = input.ConsumeBytes<std::uint8_t>(
        input.ConsumeIntegralInRange<std::size_t>(0, stride * std::abs(bmp.Height) + 8));
    return bmp;
}

// What an uncompressed picture of a palette or of 24 bits shows; nothing
// when it must be refused; not modelled (16 and 32 bits, runs, and masks
// after a 40-byte header, which move the palette) gives a null "modelled".
std::optional<fixtures::PicturePixels> Model(const fixtures::BmpPicture& bmp, bool& modelled) {
    const bool core = bmp.HeaderSize == 12;
    modelled = (core || bmp.Compression == 0) &&
               (bmp.Bits == 1 || bmp.Bits == 4 || bmp.Bits == 8 || bmp.Bits == 24) &&
               !(bmp.HeaderSize == 40 && !bmp.Masks.empty());
    if (!modelled) {
        return std::nullopt;
    }
    const std::size_t height = static_cast<std::size_t>(std::abs(bmp.Height));
    const std::size_t width = static_cast<std::size_t>(bmp.Width);
    const std::size_t stride = (std::size_t{bmp.Bits} * width + 31) / 32 * 4;
    if (bmp.Pixels.size() < stride * height) {
        return std::nullopt;
    }
    std::size_t entries = 0;
    if (bmp.Bits <= 8) {
        const std::size_t full = std::size_t{1} << bmp.Bits;
        const std::size_t declared =
            core || bmp.ColoursUsed == 0 ? full : std::min<std::size_t>(bmp.ColoursUsed, full);
        entries = std::min(declared, bmp.Palette.size());
    }
    fixtures::PicturePixels pixels(width * height);
    for (std::size_t row = 0; row < height; ++row) {
        const std::uint8_t* stored = bmp.Pixels.data() + row * stride;
        const std::size_t y = bmp.Height < 0 ? row : height - 1 - row;
        for (std::size_t x = 0; x < width; ++x) {
            std::uint32_t& pixel = pixels[y * width + x];
            if (bmp.Bits == 24) {
                pixel = fixtures::Rgba(stored[x * 3 + 2], stored[x * 3 + 1], stored[x * 3]);
                continue;
            }
            const std::size_t bit = x * bmp.Bits;
            const std::size_t index =
                stored[bit / 8] >> (8 - bmp.Bits - bit % 8) & ((1u << bmp.Bits) - 1);
            if (index >= entries) {
                return std::nullopt;
            }
            pixel = bmp.Palette[index] | 0xFF000000u;
        }
    }
    return pixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::uint8_t> bytes;
    inkswap::DecodedPicture decoded;
    if (fuzzsupport::TakenAsItIs(input, bytes, Signature)) {
        fuzzsupport::DecodeChecked(inkswap::PictureKind::Bmp, bytes, decoded);
        return 0;
    }
    const fixtures::BmpPicture bmp = Described(input);
    bytes = fixtures::WriteBmp(bmp);
    const fuzzsupport::Damage damage = fuzzsupport::Damaged(input, bytes);
    const bool read = fuzzsupport::DecodeChecked(inkswap::PictureKind::Bmp, bytes, decoded);
    bool modelled = false;
    const std::optional<fixtures::PicturePixels> expected = Model(bmp, modelled);
    if (damage != fuzzsupport::Damage::None || !modelled) {
        return 0;
    }
    FUZZ_CHECK(read == expected.has_value());
    if (read) {
        FUZZ_CHECK(decoded.Frames[0].Width == bmp.Width);
        FUZZ_CHECK(decoded.Frames[0].Pixels == *expected);
    }
    return 0;
}
