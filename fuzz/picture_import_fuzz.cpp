// Pictures through the whole import. Any bytes, as they come or behind a
// picture's signature, through FindScreensOrPicture with the tool's
// decoder: a picture file of one screen, or a refusal with a reason.
// Then the round trip as the model: the input taken as a screen, shown at
// the scale, with the border and in the palette its first bytes pick (of
// a flashing screen, when asked, both phases as two frames), and imported
// with Keep into that screen gives back its 6,912 bytes; imported with
// FewestInk into no screen, every cell that shows two colours and has
// other than 32 ink pixels is the cell Correct All Cells makes of it, its
// FLASH set where the second frame shows it swapped. Now and then the
// picture is the tool's own PNG or GIF export, read by the decoder.
// Where the size also reads at a larger scale whose blocks and border fit,
// the import must take that one instead.

#include "cli/gif_writer.h"
#include "cli/png_writer.h"
#include "container/picture_file.h"
#include "picture_check.h"
#include "screen/indexed_picture.h"
#include "screen/screen_image.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

using namespace std::string_view_literals;
using Screen = std::array<std::uint8_t, inkswap::ScreenFileSize>;

constexpr std::string_view Signatures[] = {"\x89PNG\r\n\x1A\n"sv, "GIF87a"sv, "GIF89a"sv, "BM"sv};

void AnyBytes(FuzzedDataProvider& input) {
    const auto shape = input.ConsumeIntegral<std::uint8_t>();
    const auto encoding = static_cast<inkswap::ImportEncoding>(shape / 8 % 3);
    inkswap::ScreenFile file{};
    file.Bytes = input.ConsumeRemainingBytes<std::uint8_t>();
    if (shape % 8 < std::size(Signatures)) {
        const std::string_view signature = Signatures[shape % 8];
        file.Bytes.resize(std::max(file.Bytes.size(), signature.size()));
        std::memcpy(file.Bytes.data(), signature.data(), signature.size());
    }
    const bool picture = inkswap::PictureOf(file.Bytes) != inkswap::PictureKind::None;
    const inkswap::Refusal refusal =
        inkswap::FindScreensOrPicture(file, {inkswap::cli::DecodePicture, encoding});
    if (refusal.Kind != inkswap::RefusalKind::None) {
        FUZZ_CHECK(!refusal.Reason.empty());
        return;
    }
    FUZZ_CHECK((file.Kind == inkswap::ScreenFileKind::Picture) == picture);
    if (picture) {
        FUZZ_CHECK(file.Screens.size() == 1);
        FUZZ_CHECK(std::equal(file.Picture.Screen.begin(), file.Picture.Screen.end(),
                              file.Screens[0].Decoded.begin(), file.Screens[0].Decoded.end()));
    }
}

// How the screen is shown.
struct Showing {
    std::int32_t Scale = 1;
    std::int32_t BorderWidth = 0; // in Spectrum pixels each side
    std::int32_t BorderHeight = 0;
    inkswap::SpectrumTone Border = 0;
    const inkswap::TonePalette* Palette = &inkswap::PicturePalettes[0];
    bool BothPhases = false;
    int Export = 0; // 0: none, 1: PNG, 2: GIF

    std::int32_t Width() const { return Scale * (inkswap::ScreenWidth + 2 * BorderWidth); }
    std::int32_t Height() const { return Scale * (inkswap::ScreenHeight + 2 * BorderHeight); }
};

Showing ShowingOf(FuzzedDataProvider& input) {
    Showing showing;
    const auto scale = input.ConsumeIntegral<std::uint8_t>();
    // Small scales are the common case and the fast one.
    showing.Scale = scale < 192 ? 1 : scale < 240 ? 2 : 3 + scale % 6;
    showing.Export =
        input.ConsumeIntegralInRange(0, 7) < 6 ? 0 : input.ConsumeIntegralInRange(1, 2);
    showing.BothPhases = input.ConsumeBool();
    if (showing.Export != 0) {
        showing.Scale = 1 + scale % 2;
        return showing; // the exports have no border and Inkswap's palette
    }
    if (input.ConsumeBool()) {
        showing.BorderWidth = input.ConsumeIntegralInRange(0, 48);
        showing.BorderHeight = input.ConsumeIntegralInRange(0, 56);
    }
    const auto tone = input.ConsumeIntegralInRange(0, 14);
    showing.Border = tone < 8 ? tone : tone + 1; // 8 would be bright black
    showing.Palette = &inkswap::PicturePalettes[input.ConsumeIntegralInRange<std::size_t>(
        0, std::size(inkswap::PicturePalettes) - 1)];
    return showing;
}

// Inkswap's colour in the palette: each channel 0, normal or bright.
inkswap::PicturePixel InPalette(rook::Colour colour, const inkswap::TonePalette& palette) {
    inkswap::PicturePixel pixel = inkswap::OpaquePixel;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t channel = colour >> shift & 0xFF;
        const std::uint32_t shown = channel == 0      ? 0
                                    : channel == 0xFF ? static_cast<std::uint32_t>(palette.Bright)
                                                      : static_cast<std::uint32_t>(palette.Normal);
        pixel |= shown << shift;
    }
    return pixel;
}

inkswap::PictureFrame Shown(const Screen& screen, const Showing& showing,
                            inkswap::FlashPhase phase) {
    std::vector<rook::Colour> colours(inkswap::ScreenWidth * inkswap::ScreenHeight);
    inkswap::ColourPicture(screen.data(), colours.data(), phase);
    inkswap::PictureFrame frame{showing.Width(), showing.Height(), {}};
    frame.Pixels.assign(static_cast<std::size_t>(frame.Width) * frame.Height,
                        InPalette(inkswap::ToneColour(showing.Border), *showing.Palette));
    const std::int32_t left = showing.BorderWidth * showing.Scale;
    const std::int32_t top = showing.BorderHeight * showing.Scale;
    for (std::int32_t y = 0; y < inkswap::ScreenHeight * showing.Scale; ++y) {
        const rook::Colour* row = colours.data() + (y / showing.Scale) * inkswap::ScreenWidth;
        inkswap::PicturePixel* out =
            frame.Pixels.data() + static_cast<std::size_t>(top + y) * frame.Width + left;
        for (std::int32_t x = 0; x < inkswap::ScreenWidth * showing.Scale; ++x) {
            out[x] = InPalette(row[x / showing.Scale], *showing.Palette);
        }
    }
    return frame;
}

// Whether the frame reads at the scale with the border: every block of
// one colour, every pixel around the picture of one colour.
bool ReadsAs(const inkswap::PictureFrame& frame, std::int32_t scale, std::int32_t borderWidth,
             std::int32_t borderHeight) {
    const std::int32_t left = borderWidth * scale;
    const std::int32_t top = borderHeight * scale;
    for (std::int32_t y = 0; y < frame.Height; ++y) {
        for (std::int32_t x = 0; x < frame.Width; ++x) {
            const inkswap::PicturePixel pixel = frame.Pixels[y * frame.Width + x];
            const bool inside = x >= left && x < left + inkswap::ScreenWidth * scale && y >= top &&
                                y < top + inkswap::ScreenHeight * scale;
            const inkswap::PicturePixel like =
                inside ? frame.Pixels[(y - y % scale) * frame.Width + x - x % scale]
                       : frame.Pixels[0];
            if (pixel != like) {
                return false;
            }
        }
    }
    return true;
}

// The import took the size as shown, or at a larger scale it also reads
// as; whether as shown.
bool TakenAsShown(const inkswap::PictureImport& import, const inkswap::PictureFrame& frame,
                  const Showing& showing) {
    if (import.Scale == showing.Scale) {
        FUZZ_CHECK(import.BorderWidth == showing.BorderWidth &&
                   import.BorderHeight == showing.BorderHeight);
        return true;
    }
    FUZZ_CHECK(import.Scale > showing.Scale);
    FUZZ_CHECK(ReadsAs(frame, import.Scale, import.BorderWidth, import.BorderHeight));
    return false;
}

// FewestInk against Correct All Cells, cell by cell where it decides.
void CheckFewestInk(const Screen& screen, const std::uint8_t* imported, bool bothPhases) {
    Screen corrected = screen;
    for (std::int32_t i = inkswap::AttributeStart; i < inkswap::ScreenFileSize; ++i) {
        corrected[i] &= ~inkswap::AttributeFlash;
    }
    std::array<std::uint16_t, inkswap::CellCount> cells{};
    inkswap::CorrectAllCells(corrected.data(), cells.data());
    for (std::int32_t y = 0; y < inkswap::ScreenRows; ++y) {
        for (std::int32_t x = 0; x < inkswap::ScreenColumns; ++x) {
            const std::int32_t ink = inkswap::CellInkCount(screen.data(), x, y);
            const std::uint8_t attribute = screen[inkswap::CellAttributeOffset(x, y)];
            if (ink == 0 || ink == 32 || ink == 64 ||
                inkswap::InkOf(attribute) == inkswap::PaperOf(attribute)) {
                continue;
            }
            for (std::int32_t line = 0; line < 8; ++line) {
                const std::int32_t at =
                    inkswap::CellBitmapOffset(x, y) + line * inkswap::PixelLineStride;
                FUZZ_CHECK(imported[at] == corrected[at]);
            }
            const std::int32_t at = inkswap::CellAttributeOffset(x, y);
            const std::uint8_t flash = bothPhases ? attribute & inkswap::AttributeFlash : 0;
            FUZZ_CHECK(imported[at] == (corrected[at] | flash));
        }
    }
}

// The picture as the tool exports it, read back through the decoder and
// imported with FewestInk into a new screen.
void ThroughExport(const Screen& screen, const Showing& showing) {
    const inkswap::IndexedPicture picture = inkswap::MakeIndexedPicture(
        screen.data(), {inkswap::ColourView, showing.Scale, false}, showing.Export == 2);
    inkswap::ScreenFile file{};
    const bool encoded = showing.Export == 1 ? inkswap::cli::EncodePng(picture, file.Bytes)
                                             : inkswap::cli::EncodeGif(picture, file.Bytes);
    FUZZ_CHECK(encoded);
    const inkswap::Refusal refusal = inkswap::FindScreensOrPicture(
        file, {inkswap::cli::DecodePicture, inkswap::ImportEncoding::FewestInk});
    FUZZ_CHECK(refusal.Kind == inkswap::RefusalKind::None);
    FUZZ_CHECK(file.Kind == inkswap::ScreenFileKind::Picture);
    inkswap::DecodedPicture decoded;
    FUZZ_CHECK(fuzzsupport::DecodeChecked(inkswap::PictureOf(file.Bytes), file.Bytes, decoded));
    if (TakenAsShown(file.Picture, decoded.Frames[0], showing)) {
        CheckFewestInk(screen, file.Screens[0].Decoded.data(), picture.Frames.size() > 1);
    }
}

void RoundTrip(FuzzedDataProvider& input) {
    const Showing showing = ShowingOf(input);
    Screen screen{};
    const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();
    std::copy_n(bytes.begin(), std::min(bytes.size(), screen.size()), screen.begin());
    if (showing.Export != 0) {
        ThroughExport(screen, showing);
        return;
    }
    inkswap::DecodedPicture picture;
    picture.Frames.push_back(Shown(screen, showing, inkswap::FlashPhase::Plain));
    const bool bothPhases = showing.BothPhases && inkswap::HasFlashingCells(screen.data());
    if (bothPhases) {
        picture.Frames.push_back(Shown(screen, showing, inkswap::FlashPhase::Swapped));
    }
    inkswap::PictureImport kept;
    std::string reason;
    FUZZ_CHECK(inkswap::ImportPicture(picture, inkswap::ImportEncoding::Keep, screen.data(), kept,
                                      reason));
    if (TakenAsShown(kept, picture.Frames[0], showing)) {
        FUZZ_CHECK(kept.Screen == screen);
        FUZZ_CHECK(kept.RecolouredPixels == 0);
        FUZZ_CHECK(kept.ApproximatedCells.empty());
        const bool bordered = showing.BorderWidth != 0 || showing.BorderHeight != 0;
        FUZZ_CHECK(kept.BorderColour == (bordered ? showing.Border : inkswap::NoBorder));
    }
    inkswap::PictureImport made;
    FUZZ_CHECK(
        inkswap::ImportPicture(picture, inkswap::ImportEncoding::FewestInk, nullptr, made, reason));
    if (TakenAsShown(made, picture.Frames[0], showing)) {
        CheckFewestInk(screen, made.Screen.data(), bothPhases);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        AnyBytes(input);
    } else {
        RoundTrip(input);
    }
    return 0;
}
