// What ExportGif writes, decoded again by the platform's own GIF decoder:
// one frame, or two when cells flash, each pixel for pixel the colour
// picture of its phase; an animation's delays and its loop block. And what
// both exports, GIF and PNG, make of a palette and a border.

#include "app/gif_export.h"
#include "app/png_export.h"

#include "platform/win32/owners.h"
#include "screen/display_palette.h"
#include "screen/screen_image.h"
#include "screen/screen_renderer.h"
#include "screen_fixtures.h"
#include "support/temp_directory.h"

#include <objidl.h>
#include <propidl.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace inkswap;
using rook::win32::ComPointer;

constexpr std::size_t PixelCount = ScreenWidth * ScreenHeight;
constexpr FlashPhase Phases[] = {FlashPhase::Plain, FlashPhase::Swapped};

// Taken by value, so the shared fixture stays as it is. It clears the flash bit in each attribute
// byte from AttributeStart to the end and leaves the bitmap bytes alone. HasFlashingCells then
// turns false, so the export must write a single frame.
fixtures::Screen WithoutFlash(fixtures::Screen screen) {
    for (std::size_t at = AttributeStart; at < screen.size(); ++at) {
        screen[at] &= ~AttributeFlash;
    }
    return screen;
}

// A blank screen but for one flashing cell, white paper and red ink: the
// phases differ in that cell only.
fixtures::Screen OneFlashingCell() {
    fixtures::Screen screen{};
    // Shift binds tighter than |, so this is the flash bit, paper 7 moved into its field, and ink
    // 2 in the low bits. The bitmap is blank, so the cell shows paper in one phase and ink in the
    // other, and every other cell is the same in both phases.
    screen[CellAttributeOffset(5, 3)] = AttributeFlash | 7 << PaperShift | 2;
    return screen;
}

// Flashing is the expectation checked against HasFlashingCells before anything is exported. A
// fixture that starts or stops flashing then fails on that check, not on a puzzling frame count.
struct Case {
    const char* Name;
    fixtures::Screen Screen;
    bool Flashing;
};

// Built afresh on each call. The three cases without flash must give one frame and the three with
// flash two. Both noise cases use seed 7, so they differ only in their flash bits.
std::vector<Case> Cases() {
    return {
        {"blank", fixtures::Screen{}, false},
        {"scene without flash", WithoutFlash(fixtures::Scene()), false},
        {"noise without flash", WithoutFlash(fixtures::Noise(7)), false},
        {"noise", fixtures::Noise(7), true},
        {"attribute sweep", fixtures::AttributeSweep(), true},
        {"one flashing cell", OneFlashingCell(), true},
    };
}

// A metadata value, cleared at the end.
class Property {
public:
    Property() = default;
    // PropVariantClear frees whatever the metadata reader put into the value, such as a byte
    // vector's buffer. Copying is deleted because two copies would clear the same buffer twice.
    ~Property() { ::PropVariantClear(&value_); }
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    // Handed to GetMetadataByName, which writes over the value without clearing it first, so use
    // it only on a fresh Property.
    PROPVARIANT* put() { return &value_; }
    const PROPVARIANT& get() const { return value_; }

private:
    // Zero-initialised, so the value is VT_EMPTY until it is filled and clearing it then does
    // nothing.
    PROPVARIANT value_{};
};

// The value's bytes when it is a byte vector; empty otherwise.
std::vector<UCHAR> BytesOf(const Property& property) {
    const PROPVARIANT& value = property.get();
    // VT_VECTOR | VT_UI1 is a counted array of bytes. Any other type gives an empty vector, so a
    // comparison in a test fails visibly instead of reading another member of the union.
    if (value.vt != (VT_VECTOR | VT_UI1)) {
        return {};
    }
    // Copied out of pElems over cElems bytes, so the result outlives the Property that owns the
    // buffer.
    return {value.caub.pElems, value.caub.pElems + value.caub.cElems};
}

// A decoder over a copy of the file's bytes, which it keeps.
class DecodedGif {
public:
    explicit DecodedGif(const testsupport::Bytes& bytes) {
        // EXPECT rather than ASSERT because a constructor cannot return from the test. A failed
        // step leaves decoder_ null, which Opened reports. CoCreateInstance needs COM initialised
        // on the calling thread, and this class does not initialise it.
        EXPECT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                                    CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                                    reinterpret_cast<void**>(factory_.put())));
        ComPointer<IStream> stream;
        ULONG written = 0;
        const LARGE_INTEGER start{};
        // A null HGLOBAL with TRUE makes the stream allocate its own memory and free it when
        // released.
        EXPECT_HRESULT_SUCCEEDED(::CreateStreamOnHGlobal(nullptr, TRUE, stream.put()));
        EXPECT_HRESULT_SUCCEEDED(
            stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written));
        // Writing leaves the position at the end, and the decoder reads from the current position,
        // so the stream goes back to the start first.
        EXPECT_HRESULT_SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr));
        // GUID_VendorMicrosoft prefers the built-in decoder for whatever container the bytes turn
        // out to be, so PNGs open here too. CacheOnLoad reads the metadata up front for the query
        // readers.
        EXPECT_HRESULT_SUCCEEDED(factory_->CreateDecoderFromStream(
            stream.get(), &GUID_VendorMicrosoft, WICDecodeMetadataCacheOnLoad, decoder_.put()));
    }

    // The other members use decoder_ without checking it, so the tests assert Opened before
    // calling any of them.
    bool Opened() const { return bool(decoder_); }

    UINT FrameCount() const {
        UINT count = 0;
        // A failed call leaves count at 0 and records a test failure.
        EXPECT_HRESULT_SUCCEEDED(decoder_->GetFrameCount(&count));
        return count;
    }

    // The frame's pixels as colour values (ColourPicture's form), through a
    // converter to 32-bit BGRA; empty when it is not of the size (256 x 192
    // unless told) or cannot be read.
    std::vector<rook::Colour> FramePixels(UINT index, UINT wantedWidth = ScreenWidth,
                                          UINT wantedHeight = ScreenHeight) const {
        ComPointer<IWICBitmapFrameDecode> frame;
        ComPointer<IWICFormatConverter> converter;
        UINT width = 0;
        UINT height = 0;
        if (FAILED(decoder_->GetFrame(index, frame.put())) ||
            FAILED(frame->GetSize(&width, &height)) || width != wantedWidth ||
            height != wantedHeight || FAILED(factory_->CreateFormatConverter(converter.put())) ||
            FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                         WICBitmapDitherTypeNone, nullptr, 0,
                                         WICBitmapPaletteTypeCustom))) {
            return {};
        }
        // The size is widened before multiplying: 256 x 192 x 4 gives 196,608 bytes. The stride
        // width * 4 means rows have no padding in 32-bit BGRA.
        std::vector<BYTE> bgra(std::size_t{width} * height * 4);
        if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(bgra.size()),
                                         bgra.data()))) {
            return {};
        }
        std::vector<rook::Colour> pixels;
        for (std::size_t at = 0; at < bgra.size(); at += 4) {
            // Bytes come as blue, green, red, alpha, so RGB takes at + 2, at + 1 and at. Alpha is
            // dropped, so pixels are compared by colour alone.
            pixels.push_back(rook::RGB(bgra[at + 2], bgra[at + 1], bgra[at]));
        }
        return pixels;
    }

    // The frame's own pixel format before any conversion. When the frame cannot be got it is
    // Undefined, which never equals an expected format.
    WICPixelFormatGUID FrameFormat(UINT index) const {
        ComPointer<IWICBitmapFrameDecode> frame;
        WICPixelFormatGUID format = GUID_WICPixelFormatUndefined;
        if (SUCCEEDED(decoder_->GetFrame(index, frame.put()))) {
            EXPECT_HRESULT_SUCCEEDED(frame->GetPixelFormat(&format));
        }
        return format;
    }

    // A metadata item of the frame; false when it has none.
    bool FrameMetadata(UINT index, const wchar_t* name, Property& value) const {
        ComPointer<IWICBitmapFrameDecode> frame;
        ComPointer<IWICMetadataQueryReader> reader;
        return SUCCEEDED(decoder_->GetFrame(index, frame.put())) &&
               SUCCEEDED(frame->GetMetadataQueryReader(reader.put())) &&
               SUCCEEDED(reader->GetMetadataByName(name, value.put()));
    }

    // A metadata item of the whole file; false when it has none.
    bool FileMetadata(const wchar_t* name, Property& value) const {
        ComPointer<IWICMetadataQueryReader> reader;
        return SUCCEEDED(decoder_->GetMetadataQueryReader(reader.put())) &&
               SUCCEEDED(reader->GetMetadataByName(name, value.put()));
    }

private:
    ComPointer<IWICImagingFactory> factory_;
    ComPointer<IWICBitmapDecoder> decoder_;
};

// The expected picture for one phase: ColourPicture fills a buffer of PixelCount colours.
std::vector<rook::Colour> Picture(const fixtures::Screen& screen, FlashPhase phase) {
    std::vector<rook::Colour> pixels(PixelCount);
    ColourPicture(screen.data(), pixels.data(), phase);
    return pixels;
}

std::string Hex(rook::Colour colour) {
    std::ostringstream text;
    // Six hex digits, zero-padded: 0xFF prints as "0000ff".
    text << std::hex << std::setw(6) << std::setfill('0') << colour;
    return text.str();
}

// Reports the first pixel that differs, in rows of width pixels.
::testing::AssertionResult SamePixels(const std::vector<rook::Colour>& actual,
                                      const std::vector<rook::Colour>& expected,
                                      std::size_t width = ScreenWidth) {
    // Sizes are compared first because FramePixels returns an empty vector on any failure, which
    // then reads as "0 pixels, not 49152".
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure() << actual.size() << " pixels, not " << expected.size();
    }
    for (std::size_t at = 0; at < actual.size(); ++at) {
        if (actual[at] != expected[at]) {
            // Coordinates come from the index: with width 256, index 300 is reported as (44, 1).
            return ::testing::AssertionFailure()
                   << "pixel (" << at % width << ", " << at / width << ") is " << Hex(actual[at])
                   << ", not " << Hex(expected[at]);
        }
    }
    return ::testing::AssertionSuccess();
}

testsupport::Bytes Exported(const testsupport::TempDirectory& folder,
                            const fixtures::Screen& screen) {
    // Only EXPECT, so a failed export still goes on to read and decode whatever is in the file.
    EXPECT_TRUE(ExportGif(folder.PathOf("picture.gif").c_str(), screen.data()));
    return folder.Read("picture.gif");
}

TEST(GifExport, EachFrameIsTheColourPictureOfItsFlashPhase) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.Name);
        // Checks the fixture's own flashing against the expectation before the export is judged on
        // it.
        ASSERT_EQ(HasFlashingCells(c.Screen.data()), c.Flashing);
        const testsupport::TempDirectory folder;
        const testsupport::Bytes bytes = Exported(folder, c.Screen);
        // Guards the iterator + 6 below from running past a short file.
        ASSERT_GE(bytes.size(), 6u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
        const DecodedGif gif(bytes);
        ASSERT_TRUE(gif.Opened());
        // Two frames exactly when cells flash; Phases maps frame 0 to Plain and frame 1 to
        // Swapped.
        const UINT frames = c.Flashing ? 2 : 1;
        ASSERT_EQ(gif.FrameCount(), frames);
        for (UINT frame = 0; frame < frames; ++frame) {
            // The stored format must be 8-bit indexed; the pixels are compared only after
            // conversion to BGRA.
            EXPECT_EQ(gif.FrameFormat(frame), GUID_WICPixelFormat8bppIndexed) << "frame " << frame;
            EXPECT_TRUE(SamePixels(gif.FramePixels(frame), Picture(c.Screen, Phases[frame])))
                << "frame " << frame;
        }
    }
}

TEST(GifExport, AnAnimationShowsEachPhaseFor32HundredthsAndLoopsForever) {
    for (const Case& c : Cases()) {
        if (!c.Flashing) {
            continue;
        }
        SCOPED_TRACE(c.Name);
        const testsupport::TempDirectory folder;
        const DecodedGif gif(Exported(folder, c.Screen));
        ASSERT_TRUE(gif.Opened());
        ASSERT_EQ(gif.FrameCount(), 2u);
        for (UINT frame = 0; frame < 2; ++frame) {
            Property delay;
            ASSERT_TRUE(gif.FrameMetadata(frame, L"/grctlext/Delay", delay)) << "frame " << frame;
            // The type is checked before reading uiVal so that another union member is never read.
            // GIF delays count hundredths of a second, so 32 is 0.32 s a phase.
            ASSERT_EQ(delay.get().vt, VT_UI2);
            EXPECT_EQ(delay.get().uiVal, 32) << "frame " << frame;
        }
        Property application;
        Property data;
        ASSERT_TRUE(gif.FileMetadata(L"/appext/Application", application));
        ASSERT_TRUE(gif.FileMetadata(L"/appext/Data", data));
        const std::string name = "NETSCAPE2.0";
        // Compared as the 11 raw bytes of the identifier, with no terminator.
        EXPECT_EQ(BytesOf(application), std::vector<UCHAR>(name.begin(), name.end()));
        // One sub-block of 3 bytes: the loop sub-block's id, then a loop count of 0.
        EXPECT_EQ(BytesOf(data), (std::vector<UCHAR>{3, 1, 0, 0}));
    }
}

TEST(GifExport, AnExportReplacesAFileThatIsThere) {
    const testsupport::TempDirectory folder;
    // 10,000 bytes are already in the file. The decoded result must still be a two-frame GIF whose
    // swapped frame matches, so the old bytes cannot remain where the new ones belong.
    folder.Write("picture.gif", testsupport::PatternBytes(10000));
    const fixtures::Screen screen = fixtures::Noise(3);
    const DecodedGif gif(Exported(folder, screen));
    ASSERT_TRUE(gif.Opened());
    ASSERT_EQ(gif.FrameCount(), 2u);
    EXPECT_TRUE(SamePixels(gif.FramePixels(1), Picture(screen, FlashPhase::Swapped)));
}

TEST(GifExport, AnExportIntoAMissingFolderFailsAndCreatesNothing) {
    const testsupport::TempDirectory folder;
    const std::filesystem::path missing = folder.Root() / "missing";
    const std::string name = (missing / "picture.gif").string();
    // The missing folder is never created by the test; the export must return false without making
    // it.
    EXPECT_FALSE(ExportGif(name.c_str(), fixtures::Noise(5).data()));
    EXPECT_FALSE(std::filesystem::exists(missing));
    // No stray or temporary file may be left in the root either.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Root()));
}

} // namespace

namespace {

// The colour picture in the palette, inside a border of colour number
// border at its normal level when there is one: 320 x 240, the picture
// from (32, 24).
std::vector<rook::Colour> Framed(const fixtures::Screen& screen, DisplayPalette palette,
                                 std::int32_t border) {
    // Rendered in the Plain phase only: the screens given here have no flash, so each export
    // writes one frame.
    std::vector<rook::Colour> picture(PixelCount);
    ColourPicture(screen.data(), picture.data(), FlashPhase::Plain, palette);
    if (border < 0) {
        return picture;
    }
    // Filled with the border colour, then each of the 192 rows is copied in. 320 - 256 leaves 32
    // columns each side and 240 - 192 leaves 24 rows each side. Picture row 0 therefore starts at
    // index 24 * 320 + 32 = 7,712.
    std::vector<rook::Colour> framed(320 * 240, PaletteColour(palette, border, false));
    for (std::size_t y = 0; y < ScreenHeight; ++y) {
        std::copy_n(picture.begin() + static_cast<std::ptrdiff_t>(y * ScreenWidth), ScreenWidth,
                    framed.begin() + static_cast<std::ptrdiff_t>((y + 24) * 320 + 32));
    }
    return framed;
}

// Both exports take the look's palette and border; its view, scale and
// grid never change them: the colour picture, one pixel a Spectrum pixel.
TEST(PictureExport, PngAndGifFollowThePaletteAndTheBorder) {
    struct LookCase {
        PictureLook Look;
        const char* Name;
    };
    // The last case sets another view, a scale of 3 and true in the third field, all of which the
    // exports must ignore.
    const LookCase cases[] = {
        {{ColourView, 1, false, DisplayPalette::Inkswap, Borderless}, "plain"},
        {{ColourView, 1, false, DisplayPalette::CD, 2}, "0xCD, red border"},
        {{ColourView, 1, false, DisplayPalette::Grey, 5}, "grey, cyan border"},
        {{ColourView, 1, false, DisplayPalette::C0, 0}, "0xC0, black border"},
        {{BitmapView, 3, true, DisplayPalette::D7, 6}, "0xD7, yellow border, view ignored"},
    };
    const testsupport::TempDirectory folder;
    // Flash is cleared so that both formats write one frame, which is compared with Framed's
    // plain-phase picture.
    const fixtures::Screen screen = WithoutFlash(fixtures::Noise(12));
    for (const LookCase& c : cases) {
        const std::vector<rook::Colour> expected = Framed(screen, c.Look.Palette, c.Look.Border);
        // 256 x 192 without a border and 320 x 240 with one, the sizes Framed makes.
        const UINT width = c.Look.Border < 0 ? ScreenWidth : 320;
        const UINT height = c.Look.Border < 0 ? ScreenHeight : 240;
        for (const bool png : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.Name << (png ? ", PNG" : ", GIF"));
            // The same two names serve every case, so each export overwrites the file of the
            // previous case.
            const std::string name = folder.PathOf(png ? "picture.png" : "picture.gif");
            ASSERT_TRUE(png ? ExportPng(name.c_str(), screen.data(), c.Look)
                            : ExportGif(name.c_str(), screen.data(), c.Look));
            // DecodedGif reads PNGs too: the decoder is chosen from the bytes, not from the
            // class's name.
            const DecodedGif decoded(folder.Read(png ? "picture.png" : "picture.gif"));
            ASSERT_TRUE(decoded.Opened());
            EXPECT_EQ(decoded.FrameCount(), 1u);
            EXPECT_TRUE(SamePixels(decoded.FramePixels(0, width, height), expected, width));
        }
    }
}

} // namespace
