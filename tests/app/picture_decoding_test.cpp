// Pictures decoded through the platform's imaging component: BMPs and GIFs
// written byte by byte in the test, PNGs written by the component's own
// encoder in every pixel format it writes, and Inkswap's own exports; GIF
// frames composited as a viewer shows them; and the refusals, each with its
// reason, the size refused before anything is decoded.

#include "app/gif_export.h"
#include "app/picture_decoding.h"
#include "app/png_export.h"
#include "platform/win32/owners.h"
#include "screen/screen_image.h"
#include "screen_fixtures.h"
#include "support/picture_bytes.h"
#include "support/temp_directory.h"

#include <objidl.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace inkswap;
using rook::win32::ComPointer;
using testsupport::GifFrame;
using testsupport::PictureBytes;
using testsupport::PictureColours;

// Compared exactly, so an uncovered pixel must be all zero, not merely transparent.
constexpr PicturePixel Clear = 0; // not opaque: nothing drawn there

// ORs OpaquePixel onto the colour, giving the form in which the decoder reports a fully opaque
// pixel.
PicturePixel Opaque(std::uint32_t colour) {
    return colour | OpaquePixel;
}

// A picture of distinct colours: every pixel tells where it came from.
PictureColours Gradient(std::int32_t width, std::int32_t height) {
    PictureColours colours;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            colours.push_back(rook::RGB(x * 30 + 5, y * 40 + 3, (x + y) * 10 + 1));
        }
    }
    return colours;
}

// The expected pixels of a picture with no transparency.
std::vector<PicturePixel> OpaqueAll(const PictureColours& colours) {
    std::vector<PicturePixel> pixels;
    for (const std::uint32_t colour : colours) {
        pixels.push_back(Opaque(colour));
    }
    return pixels;
}

struct Decoded {
    bool Taken;
    DecodedPicture Picture;
    std::string Reason;
};

Decoded Decode(PictureKind kind, const PictureBytes& bytes) {
    // Zero-initialised, so a refusal leaves Frames empty and Reason as DecodePicture sets it,
    // which the refusal test checks.
    Decoded decoded{};
    decoded.Taken = DecodePicture(kind, bytes, decoded.Picture, decoded.Reason);
    return decoded;
}

// The first pixel where the frame differs from the expected one, as text;
// empty when it is the same.
std::string Difference(const PictureFrame& frame, std::int32_t width, std::int32_t height,
                       const std::vector<PicturePixel>& expected) {
    // The size is checked first and returns before Pixels is indexed against the expected layout.
    if (frame.Width != width || frame.Height != height) {
        return "size " + std::to_string(frame.Width) + " x " + std::to_string(frame.Height);
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (frame.Pixels[i] != expected[i]) {
            // 96 characters hold the longest message; snprintf cuts anything longer.
            char text[96] = {};
            std::snprintf(text, sizeof text, "pixel (%d, %d) is %08X, expected %08X",
                          static_cast<int>(i % width), static_cast<int>(i / width), frame.Pixels[i],
                          expected[i]);
            return text;
        }
    }
    return {};
}

// A PNG written by the component's own encoder from rows in the pixel
// format (with the palette for an indexed one); empty when the encoder
// would take another format.
PictureBytes EncodedPng(std::int32_t width, std::int32_t height, WICPixelFormatGUID format,
                        UINT stride, std::vector<BYTE> rows, const std::vector<WICColor>& palette) {
    ComPointer<IWICImagingFactory> factory;
    ComPointer<IStream> stream;
    ComPointer<IWICBitmapEncoder> encoder;
    ComPointer<IWICBitmapFrameEncode> frame;
    ComPointer<IPropertyBag2> options;
    ComPointer<IWICPalette> colours;
    const WICPixelFormatGUID wanted = format;
    // SetPixelFormat may change format to the nearest one the encoder writes. Comparing it with
    // wanted makes a case fail with "did not write it" instead of quietly testing another format.
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory.put()))) ||
        FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put())) ||
        FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.put(), options.put())) ||
        FAILED(frame->Initialize(options.get())) ||
        FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) ||
        FAILED(frame->SetPixelFormat(&format)) || format != wanted) {
        return {};
    }
    // A palette is needed only for the indexed format. It must be set before WritePixels, and
    // InitializeCustom takes a non-const pointer.
    if (!palette.empty() && (FAILED(factory->CreatePalette(colours.put())) ||
                             FAILED(colours->InitializeCustom(const_cast<WICColor*>(palette.data()),
                                                              static_cast<UINT>(palette.size()))) ||
                             FAILED(frame->SetPalette(colours.get())))) {
        return {};
    }
    // height rows of stride bytes each. The frame is committed before the encoder, whose Commit
    // finishes the stream.
    if (FAILED(frame->WritePixels(static_cast<UINT>(height), stride, static_cast<UINT>(rows.size()),
                                  rows.data())) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
        return {};
    }
    // The size comes from Stat. The stream is then rewound, because encoding left the position at
    // its end, and read whole.
    STATSTG facts{};
    stream->Stat(&facts, STATFLAG_NONAME);
    PictureBytes bytes(static_cast<std::size_t>(facts.cbSize.QuadPart));
    const LARGE_INTEGER start{};
    ULONG read = 0;
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    return bytes;
}

TEST(PictureDecoding, BmpsOfTheCommonKindsGiveTheirPixels) {
    // 24-bit rows are 15 bytes, padded to 16. 32-bit rows are 20 bytes and need no padding, and
    // the palette index rows are 5 bytes padded to 8.
    const std::int32_t width = 5; // rows padded to four bytes
    const std::int32_t height = 3;
    const PictureColours colours = Gradient(width, height);
    std::vector<std::uint8_t> indices;
    // Indices 0 to 14, so every pixel has its own palette entry and the paletted BMP must give the
    // same colours as the others.
    for (std::size_t i = 0; i < colours.size(); ++i) {
        indices.push_back(static_cast<std::uint8_t>(i));
    }
    struct Case {
        const char* Name;
        PictureBytes Bytes;
    };
    const Case cases[] = {
        {"24 bits, from the bottom", testsupport::BmpOf(width, height, colours)},
        {"24 bits, from the top", testsupport::BmpOf(width, height, colours, true)},
        {"32 bits", testsupport::BmpOf(width, height, colours, false, true)},
        {"8 bits with a palette", testsupport::PalettedBmpOf(width, height, indices, colours)},
    };
    for (const Case& c : cases) {
        const Decoded decoded = Decode(PictureKind::Bmp, c.Bytes);
        ASSERT_TRUE(decoded.Taken) << c.Name << ": " << decoded.Reason;
        ASSERT_EQ(decoded.Picture.Frames.size(), 1u) << c.Name;
        EXPECT_EQ(Difference(decoded.Picture.Frames[0], width, height, OpaqueAll(colours)), "")
            << c.Name;
    }
}

// Rows of 24-bit blue, green, red pixels, or 32-bit ones with the alpha.
std::vector<BYTE> Rows(const PictureColours& colours, const std::vector<BYTE>& alpha) {
    // Three bytes a pixel when alpha is empty, four otherwise; the stride given to EncodedPng must
    // agree.
    std::vector<BYTE> rows;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        rows.push_back(rook::BlueOf(colours[i]));
        rows.push_back(rook::GreenOf(colours[i]));
        rows.push_back(rook::RedOf(colours[i]));
        if (!alpha.empty()) {
            rows.push_back(alpha[i]);
        }
    }
    return rows;
}

TEST(PictureDecoding, PngsOfEveryFormatTheEncoderWritesGiveTheirPixels) {
    const std::int32_t width = 4;
    const std::int32_t height = 4;
    const PictureColours colours = Gradient(width, height);
    std::vector<BYTE> alpha;
    std::vector<PicturePixel> translucent;
    std::vector<BYTE> indices;
    std::vector<WICColor> palette;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // 17 × 15 = 255, so the 16 pixels run from fully transparent (pixel 0) to fully opaque.
        // The expected pixel keeps its colour with the alpha in the top eight bits.
        alpha.push_back(static_cast<BYTE>(i * 17));
        translucent.push_back(colours[i] | static_cast<PicturePixel>(alpha.back()) << 24);
        indices.push_back(static_cast<BYTE>(i));
        // A WICColor is 0xAARRGGBB; every entry is fully opaque.
        palette.push_back(0xFF000000u | rook::RedOf(colours[i]) << 16 |
                          rook::GreenOf(colours[i]) << 8 | rook::BlueOf(colours[i]));
    }
    struct Case {
        const char* Name;
        PictureBytes Bytes;
        std::vector<PicturePixel> Expected;
    };
    const Case cases[] = {
        {"24 bits",
         EncodedPng(width, height, GUID_WICPixelFormat24bppBGR, width * 3, Rows(colours, {}), {}),
         OpaqueAll(colours)},
        // Colours stay as they are whatever their opacity: never premultiplied.
        {"32 bits with alpha",
         EncodedPng(width, height, GUID_WICPixelFormat32bppBGRA, width * 4, Rows(colours, alpha),
                    {}),
         translucent},
        {"8 bits with a palette",
         EncodedPng(width, height, GUID_WICPixelFormat8bppIndexed, width, indices, palette),
         OpaqueAll(colours)},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.Bytes.empty()) << c.Name << ": the encoder did not write it";
        const Decoded decoded = Decode(PictureKind::Png, c.Bytes);
        ASSERT_TRUE(decoded.Taken) << c.Name << ": " << decoded.Reason;
        ASSERT_EQ(decoded.Picture.Frames.size(), 1u) << c.Name;
        EXPECT_EQ(Difference(decoded.Picture.Frames[0], width, height, c.Expected), "") << c.Name;
    }
}

// The GIFs' colours: 0 red, 1 green, 2 blue, 3 white.
const PictureColours GifColours = {rook::RGB(255, 0, 0), rook::RGB(0, 255, 0), rook::RGB(0, 0, 255),
                                   rook::RGB(255, 255, 255)};
// The opaque pixels of palette indices 0 to 3, used to spell out the expected frames.
const PicturePixel R = Opaque(GifColours[0]);
const PicturePixel G = Opaque(GifColours[1]);
const PicturePixel B = Opaque(GifColours[2]);
const PicturePixel W = Opaque(GifColours[3]);

// disposal 0 by default; transparent -1 for a frame whose pixels are all drawn. Disposal 2 and 3
// are GIF's restore to background and restore to previous.
GifFrame Filled(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                std::vector<std::uint8_t> indices, std::int32_t disposal = 0,
                std::int32_t transparent = -1) {
    return {left, top, width, height, std::move(indices), disposal, transparent};
}

// Each case a GIF of a 4 x 3 logical screen and the frames a viewer shows.
TEST(PictureDecoding, GifFramesAreShownAsAViewerShowsThem) {
    struct Case {
        const char* Name;
        std::vector<GifFrame> Frames;
        std::vector<std::vector<PicturePixel>> Shown;
    };
    // Twelve indices, row by row over the 4 x 3 screen.
    const GifFrame whole = Filled(0, 0, 4, 3, {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1});
    const std::vector<PicturePixel> wholeShown = {R, G, B, W, W, B, G, R, R, R, G, G};
    // Frame 2 in the fourth case is at (2, 1) with index 3 transparent. At row 1 its pixels are
    // transparent then red, leaving B and R. At row 2 they are red then transparent, so index 10
    // turns from G to R and index 11 stays G. The three-frame case expects only two frames back.
    const Case cases[] = {
        {"one frame", {whole}, {wholeShown}},
        {"a frame smaller than the screen leaves the rest clear",
         {Filled(1, 1, 2, 2, {2, 2, 3, 3})},
         {{Clear, Clear, Clear, Clear, Clear, B, B, Clear, Clear, W, W, Clear}}},
        {"a transparent pixel of the first frame has nothing under it",
         {Filled(0, 0, 4, 3, {0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0}, 0, 3)},
         {{R, R, R, R, R, Clear, R, R, R, R, R, R}}},
        {"the second frame at an offset, over the first, its transparent pixels showing it",
         {whole, Filled(2, 1, 2, 2, {3, 0, 0, 3}, 0, 3)},
         {wholeShown, {R, G, B, W, W, B, G, R, R, R, R, G}}},
        {"a first frame taken back to the background leaves nothing under the second",
         {Filled(0, 0, 4, 3, std::vector<std::uint8_t>(12, 1), 2),
          Filled(1, 0, 2, 2, {2, 3, 3, 2}, 0, 3)},
         {std::vector<PicturePixel>(12, G),
          {Clear, B, Clear, Clear, Clear, Clear, B, Clear, Clear, Clear, Clear, Clear}}},
        {"a first frame taken back to before it, likewise",
         {Filled(0, 0, 4, 3, std::vector<std::uint8_t>(12, 1), 3),
          Filled(0, 2, 4, 1, {0, 0, 0, 0})},
         {std::vector<PicturePixel>(12, G),
          {Clear, Clear, Clear, Clear, Clear, Clear, Clear, Clear, R, R, R, R}}},
        {"of more frames, the first two",
         {whole, Filled(0, 0, 1, 1, {2}), Filled(0, 0, 4, 3, std::vector<std::uint8_t>(12, 3))},
         {wholeShown, {B, G, B, W, W, B, G, R, R, R, G, G}}},
    };
    for (const Case& c : cases) {
        const Decoded decoded =
            Decode(PictureKind::Gif, testsupport::GifOf(4, 3, GifColours, c.Frames));
        ASSERT_TRUE(decoded.Taken) << c.Name << ": " << decoded.Reason;
        // The count is asserted before indexing, so a decoder keeping more or fewer frames fails
        // here.
        ASSERT_EQ(decoded.Picture.Frames.size(), c.Shown.size()) << c.Name;
        for (std::size_t i = 0; i < c.Shown.size(); ++i) {
            EXPECT_EQ(Difference(decoded.Picture.Frames[i], 4, 3, c.Shown[i]), "")
                << c.Name << ", frame " << i;
        }
    }
}

// The signature and an IHDR chunk of 13 bytes whose width and height are readable. No image data
// follows, so only the size can be judged.
PictureBytes PngClaiming(std::uint32_t width, std::uint32_t height) {
    PictureBytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                        0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (const std::uint32_t side : {width, height}) {
        // Big-endian, highest byte first: 8,193 becomes 00 00 20 01.
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(static_cast<std::uint8_t>(side >> shift));
        }
    }
    // Four zero bytes stand where the chunk's CRC goes.
    png.insert(png.end(), {8, 2, 0, 0, 0, 0, 0, 0, 0}); // depth, colour type, methods, a CRC
    return png;
}

PictureBytes Cut(PictureBytes bytes, std::size_t size) {
    // Only ever used to shorten, dropping the bytes after size.
    bytes.resize(size);
    return bytes;
}

TEST(PictureDecoding, PicturesThatCannotBeScreensAreRefusedWithTheReason) {
    const PictureColours small = Gradient(4, 4);
    const PictureBytes bmp = testsupport::BmpOf(4, 4, small);
    const PictureBytes gif = testsupport::GifOf(
        4, 3, GifColours, {Filled(0, 0, 4, 3, std::vector<std::uint8_t>(12, 1))});
    const std::vector<std::uint8_t> wideRow(9000, 1);
    // 8,193 in the cases is one past this limit on either side. Reasons are matched by their
    // beginning only.
    const std::string tooLarge = "larger than 8,192 x 8,192 pixels";
    const std::string undecodable = "that cannot be decoded";
    struct Case {
        const char* Name;
        PictureKind Kind;
        PictureBytes Bytes;
        std::string Reason; // the reason's beginning
    };
    // The GIF of 8,193 with no frame is expected as too large, not as having no frame, so the size
    // is judged before the frames.
    const Case cases[] = {
        {"a PNG claiming 100,000 x 100,000 pixels", PictureKind::Png, PngClaiming(100000, 100000),
         tooLarge},
        {"a PNG claiming 8,193 x 1", PictureKind::Png, PngClaiming(8193, 1), tooLarge},
        {"a BMP claiming 9,000 x 1", PictureKind::Bmp,
         testsupport::BmpOf(9000, 1, PictureColours(9000, 0)), tooLarge},
        {"a BMP from the top claiming 9,000 rows", PictureKind::Bmp,
         testsupport::BmpOf(1, 9000, PictureColours(9000, 0), true), tooLarge},
        {"a GIF whose screen is 8,193 wide", PictureKind::Gif,
         testsupport::GifOf(8193, 1, GifColours, {}), tooLarge},
        {"a GIF whose frame is 9,000 wide", PictureKind::Gif,
         testsupport::GifOf(10, 1, GifColours, {Filled(0, 0, 9000, 1, wideRow)}), tooLarge},
        {"a GIF with no frame", PictureKind::Gif, testsupport::GifOf(4, 3, GifColours, {}),
         "with no frame"},
        {"a PNG of its signature alone", PictureKind::Png, Cut(PngClaiming(4, 4), 8), undecodable},
        {"a PNG without its image data", PictureKind::Png, PngClaiming(4, 4), undecodable},
        {"a BMP cut in its header", PictureKind::Bmp, Cut(bmp, 30), undecodable},
        {"a GIF cut in its frame", PictureKind::Gif, Cut(gif, gif.size() - 8), undecodable},
    };
    // Each refusal must give false, a reason starting as expected, and no frames at all.
    for (const Case& c : cases) {
        const Decoded decoded = Decode(c.Kind, c.Bytes);
        EXPECT_FALSE(decoded.Taken) << c.Name;
        EXPECT_EQ(decoded.Reason.substr(0, c.Reason.size()), c.Reason)
            << c.Name << ": " << decoded.Reason;
        EXPECT_TRUE(decoded.Picture.Frames.empty()) << c.Name;
    }
}

// Inkswap's own exports come back as the colour picture they were made
// of, and make the same screen again under Keep.
TEST(PictureDecoding, TheProgramsOwnExportsComeBackAsTheirScreens) {
    const testsupport::TempDirectory folder;
    // Seed 17 has flashing cells, which is why the GIF case expects two frames.
    const fixtures::Screen screen = fixtures::Noise(17);
    const std::string png = folder.PathOf("picture.png");
    const std::string gif = folder.PathOf("picture.gif");
    ASSERT_TRUE(ExportPng(png.c_str(), screen.data()));
    ASSERT_TRUE(ExportGif(gif.c_str(), screen.data()));
    struct Case {
        const char* Name;
        PictureKind Kind;
        std::size_t Frames;
    };
    for (const Case& c :
         {Case{"picture.png", PictureKind::Png, 1}, Case{"picture.gif", PictureKind::Gif, 2}}) {
        const Decoded decoded = Decode(c.Kind, folder.Read(c.Name));
        ASSERT_TRUE(decoded.Taken) << c.Name << ": " << decoded.Reason;
        ASSERT_EQ(decoded.Picture.Frames.size(), c.Frames) << c.Name;
        for (std::size_t i = 0; i < c.Frames; ++i) {
            // Frame 0 is expected in the Plain phase and frame 1 in the Swapped phase, fully
            // opaque.
            std::vector<rook::Colour> colours(ScreenWidth * ScreenHeight);
            ColourPicture(screen.data(), colours.data(),
                          i == 0 ? FlashPhase::Plain : FlashPhase::Swapped);
            EXPECT_EQ(Difference(decoded.Picture.Frames[i], ScreenWidth, ScreenHeight,
                                 OpaqueAll(colours)),
                      "")
                << c.Name << ", frame " << i;
        }
        PictureImport import;
        // An empty reason means the picture was taken; the rebuilt screen must then equal the
        // source byte for byte.
        const Refusal refusal =
            LoadPicture(folder.PathOf(c.Name).c_str(), ProgramReading(ImportEncoding::Keep),
                        ImportEncoding::Keep, screen.data(), import);
        ASSERT_EQ(refusal.Reason, "") << c.Name;
        EXPECT_TRUE(std::equal(screen.begin(), screen.end(), import.Screen.begin())) << c.Name;
    }
}

} // namespace
