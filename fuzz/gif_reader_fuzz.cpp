// Any bytes as a GIF: one or two frames or a refusal with a reason, never
// a read outside a buffer. And pictures the input describes (a logical
// screen, a global map or none, up to three images with their places,
// local maps, interlacing, transparency and disposals, clipped where they
// pass the screen) written by giflib, then cut short or changed where the
// input says: whole, the first two frames read exactly as a viewer shows
// them.

#include "picture_check.h"
#include "picture_fixtures.h"

namespace {

constexpr std::uint8_t Signature[] = {'G', 'I', 'F', '8', '9', 'a'};

fixtures::PicturePixels Map(FuzzedDataProvider& input) {
    fixtures::PicturePixels map(input.ConsumeIntegralInRange<std::size_t>(1, 16));
    for (std::uint32_t& colour : map) {
        colour = input.ConsumeIntegral<std::uint32_t>() & 0xFFFFFFu;
    }
    return map;
}

fixtures::GifImage Described(FuzzedDataProvider& input, const fixtures::GifPicture& picture) {
    fixtures::GifImage image;
    image.Left = input.ConsumeIntegralInRange(0, picture.Width + 2);
    image.Top = input.ConsumeIntegralInRange(0, picture.Height + 2);
    image.Width = input.ConsumeIntegralInRange(1, 16);
    image.Height = input.ConsumeIntegralInRange(1, 16);
    image.Interlaced = input.ConsumeBool();
    if (picture.GlobalMap.empty() || input.ConsumeBool()) {
        image.LocalMap = Map(input);
    }
    const std::size_t colours =
        image.LocalMap.empty() ? picture.GlobalMap.size() : image.LocalMap.size();
    for (std::int32_t i = 0; i < image.Width * image.Height; ++i) {
        image.Indices.push_back(
            static_cast<std::uint8_t>(input.ConsumeIntegral<std::uint8_t>() % colours));
    }
    image.Disposal = input.ConsumeIntegralInRange(0, 3);
    image.Transparent =
        input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(0, static_cast<int>(colours)) : -1;
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::uint8_t> bytes;
    inkswap::DecodedPicture decoded;
    if (fuzzsupport::TakenAsItIs(input, bytes, Signature)) {
        fuzzsupport::DecodeChecked(inkswap::PictureKind::Gif, bytes, decoded);
        return 0;
    }
    fixtures::GifPicture picture;
    picture.Width = input.ConsumeIntegralInRange(1, 16);
    picture.Height = input.ConsumeIntegralInRange(1, 16);
    if (input.ConsumeBool()) {
        picture.GlobalMap = Map(input);
    }
    const int images = input.ConsumeIntegralInRange(1, 3);
    for (int i = 0; i < images; ++i) {
        picture.Images.push_back(Described(input, picture));
    }
    bytes = fixtures::WriteGif(picture);
    FUZZ_CHECK(!bytes.empty());
    const fuzzsupport::Damage damage = fuzzsupport::Damaged(input, bytes);
    const bool read = fuzzsupport::DecodeChecked(inkswap::PictureKind::Gif, bytes, decoded);
    if (damage == fuzzsupport::Damage::None) {
        FUZZ_CHECK(read);
        const std::vector<fixtures::PicturePixels> frames = fixtures::GifFrames(picture);
        FUZZ_CHECK(decoded.Frames.size() == frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            FUZZ_CHECK(decoded.Frames[i].Width == picture.Width);
            FUZZ_CHECK(decoded.Frames[i].Pixels == frames[i]);
        }
    }
    return 0;
}
