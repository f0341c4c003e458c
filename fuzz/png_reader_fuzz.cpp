// Any bytes as a PNG: a picture or a refusal with a reason, never a read
// outside a buffer. And pictures the input describes (every colour type
// and depth, interlaced or not, with tRNS or not) written by libpng, then
// cut short or changed where the input says: whole, each reads exactly as
// the format says it shows.

#include "picture_check.h"
#include "picture_fixtures.h"

#include <algorithm>
#include <array>

namespace {

using fixtures::PngColour;

constexpr std::uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Depths follow the PNG colour-type rules: grey takes 1 to 16, palette 1 to 8, and grey-alpha, RGB
// and RGB-alpha only 8 or 16.
int DepthFor(FuzzedDataProvider& input, PngColour colour) {
    static constexpr int Grey[] = {1, 2, 4, 8, 16};
    static constexpr int Palette[] = {1, 2, 4, 8};
    static constexpr int Wide[] = {8, 16};
    if (colour == PngColour::Grey) {
        return input.PickValueInArray(Grey);
    }
    return colour == PngColour::Palette ? input.PickValueInArray(Palette)
                                        : input.PickValueInArray(Wide);
}

fixtures::PngPicture Described(FuzzedDataProvider& input) {
    static constexpr PngColour Colours[] = {PngColour::Grey, PngColour::Rgb, PngColour::Palette,
                                            PngColour::GreyAlpha, PngColour::RgbAlpha};
    fixtures::PngPicture picture;
    picture.Colour = input.PickValueInArray(Colours);
    picture.Depth = DepthFor(input, picture.Colour);
    picture.Width = input.ConsumeIntegralInRange(1, 20);
    picture.Height = input.ConsumeIntegralInRange(1, 20);
    picture.Interlaced = input.ConsumeBool();
    const bool paletted = picture.Colour == PngColour::Palette;
    // A palette holds 1 to 2^depth entries, so every index fits the depth; depth 2 allows 1 to 4
    // entries.
    const int entries = paletted ? input.ConsumeIntegralInRange(1, 1 << picture.Depth) : 0;
    for (int i = 0; i < entries; ++i) {
        // Only the low 24 bits are kept, one byte per red, green and blue.
        picture.Palette.push_back(input.ConsumeIntegral<std::uint32_t>() & 0xFFFFFFu);
    }
    if (paletted) {
        // There are never more alpha values than palette entries, and there may be none.
        const int alphas = input.ConsumeIntegralInRange(0, entries);
        for (int i = 0; i < alphas; ++i) {
            picture.PaletteAlpha.push_back(input.ConsumeIntegral<std::uint8_t>());
        }
    }
    const std::size_t channels = static_cast<std::size_t>(fixtures::PngChannels(picture.Colour));
    const std::size_t samples = channels * picture.Width * picture.Height;
    // This is the largest sample at the depth, for example 15 at depth 4; at 16 the mask keeps the
    // whole 16-bit sample.
    const auto largest = static_cast<std::uint32_t>((1 << picture.Depth) - 1);
    for (std::size_t i = 0; i < samples; ++i) {
        const auto sample = input.ConsumeIntegral<std::uint16_t>();
        // A palette index is reduced modulo the entry count so it always names an existing entry;
        // other samples are masked to the depth.
        picture.Samples.push_back(static_cast<std::uint16_t>(
            paletted ? sample % static_cast<std::uint32_t>(entries) : sample & largest));
    }
    // A colour key applies only to grey and RGB; the alpha types carry their own alpha.
    if ((picture.Colour == PngColour::Grey || picture.Colour == PngColour::Rgb) &&
        input.ConsumeBool()) {
        // The colour of some pixel, so that the key is met.
        const auto pixel = input.ConsumeIntegralInRange<std::size_t>(0, samples / channels - 1);
        // The key copies that pixel's channels, so at least one pixel is transparent.
        picture.Key.emplace(picture.Samples.begin() + static_cast<std::ptrdiff_t>(pixel * channels),
                            picture.Samples.begin() +
                                static_cast<std::ptrdiff_t>((pixel + 1) * channels));
    }
    return picture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::uint8_t> bytes;
    inkswap::DecodedPicture decoded;
    // Bytes decoded here are checked only for a result or a refusal with a reason.
    if (fuzzsupport::TakenAsItIs(input, bytes, Signature)) {
        fuzzsupport::DecodeChecked(inkswap::PictureKind::Png, bytes, decoded);
        return 0;
    }
    const fixtures::PngPicture picture = Described(input);
    bytes = fixtures::WritePng(picture);
    FUZZ_CHECK(!bytes.empty());
    const fuzzsupport::Damage damage = fuzzsupport::Damaged(input, bytes);
    const bool read = fuzzsupport::DecodeChecked(inkswap::PictureKind::Png, bytes, decoded);
    // Only an undamaged file must decode, at its written size and with the pixels the fixture
    // computes; damaged bytes may read or be refused.
    if (damage == fuzzsupport::Damage::None) {
        FUZZ_CHECK(read);
        const inkswap::PictureFrame& frame = decoded.Frames.front();
        FUZZ_CHECK(frame.Width == picture.Width && frame.Height == picture.Height);
        FUZZ_CHECK(frame.Pixels == fixtures::PngPixels(picture));
    }
    return 0;
}
