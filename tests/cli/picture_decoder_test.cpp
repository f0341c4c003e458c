// The command-line tool's picture readers: PNGs and GIFs of every kind as
// libpng and giflib write them, decoded pixel for pixel against what the
// formats say they show; BMPs of every header, depth and coding assembled
// field by field and compared with small pictures; and the refusals (cut
// short anywhere, sizes over 8,192 claimed by tiny files, runs past the
// picture, indices past the palette) each with its reason.

#include "cli/gif_writer.h"
#include "cli/picture_decoder.h"
#include "cli/png_writer.h"

#include "picture_fixtures.h"
#include "screen_fixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace inkswap;
using fixtures::PictureBytes;
using fixtures::PicturePixels;
using fixtures::Rgba;

// Compares a decoded frame with the pixels expected, naming the first
// that differs.
testing::AssertionResult SameFrame(const PictureFrame& frame, std::int32_t width,
                                   std::int32_t height, const PicturePixels& expected) {
    // The size is checked before any pixel is read, so the loop below cannot index past
    // frame.Pixels; the product is taken in size_t so large sizes do not overflow int.
    if (frame.Width != width || frame.Height != height ||
        frame.Pixels.size() != static_cast<std::size_t>(width) * height) {
        return testing::AssertionFailure()
               << "a frame of " << frame.Width << " x " << frame.Height << " ("
               << frame.Pixels.size() << " pixels), " << width << " x " << height << " expected";
    }
    // expected is laid out row by row, width pixels to a row, so i % width and i / width give the
    // first differing pixel's column and row; its value is printed in hex.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (frame.Pixels[i] != expected[i]) {
            return testing::AssertionFailure()
                   << "pixel (" << i % width << ", " << i / width << ") is " << std::hex
                   << frame.Pixels[i] << ", " << expected[i] << " expected";
        }
    }
    return testing::AssertionSuccess();
}

// Holds the decoder's result flag, the picture and the refusal reason together, so a test can
// assert each one.
struct Decoded {
    bool Read = false;
    DecodedPicture Picture;
    std::string Reason;
};

// Passes the reason string through, so on a refusal the test can print or compare why.
Decoded Decode(PictureKind kind, const PictureBytes& bytes) {
    Decoded decoded;
    decoded.Read = cli::DecodePicture(kind, bytes, decoded.Picture, decoded.Reason);
    return decoded;
}

// ---------------------------------------------------------------- PNG

// A picture of every sample value the depth has, over 9 x 9 pixels so that
// every Adam7 pass has pixels and rows end inside a byte.
fixtures::PngPicture PngOf(fixtures::PngColour colour, int depth, bool interlaced) {
    // 9 x 9 is odd in both directions: at low depths rows end partway into a byte, and each of
    // Adam7's seven passes gets pixels.
    fixtures::PngPicture picture;
    picture.Width = 9;
    picture.Height = 9;
    picture.Colour = colour;
    picture.Depth = depth;
    picture.Interlaced = interlaced;
    const std::size_t channels = static_cast<std::size_t>(fixtures::PngChannels(colour));
    // A palette is capped at 200 entries even at depth 8, so an index stays inside it; other types
    // use every value the depth allows, 65,536 at 16 bits.
    const std::uint32_t values = colour == fixtures::PngColour::Palette
                                     ? std::min(1u << depth, 200u)
                                     : (depth == 16 ? 65536u : 1u << depth);
    // One sample per channel for each of the 81 pixels; for example at depth 2, i * 7 % 4 runs 0,
    // 3, 2, 1, 0, and so on.
    for (std::uint32_t i = 0; i < 81 * channels; ++i) {
        // Steps prime to every power of two reach every value in turn.
        picture.Samples.push_back(
            static_cast<std::uint16_t>((i * (depth == 16 ? 4099 : 7)) % values));
    }
    // Each entry's blue is 255 - i, so no two entries share a colour and a wrong index always
    // shows up as a wrong colour.
    if (colour == fixtures::PngColour::Palette) {
        for (std::uint32_t i = 0; i < values; ++i) {
            picture.Palette.push_back(Rgba(i * 37 % 256, i * 91 % 256, 255 - i));
        }
    }
    return picture;
}

// Which form of tRNS chunk a case adds: none, a colour key, or alpha for palette entries.
enum class Transparency { None, Key, PaletteAlpha };

TEST(PngReader, EveryColourTypeDepthAndInterlacingDecodesAsStored) {
    using fixtures::PngColour;
    struct Case {
        PngColour Colour;
        std::vector<int> Depths;
        Transparency Alpha;
    };
    // A colour key is added only for grey and RGB, and palette alpha only for palettes, because
    // PNG allows no tRNS for types that already have alpha.
    const Case cases[] = {
        {PngColour::Grey, {1, 2, 4, 8, 16}, Transparency::None},
        {PngColour::Grey, {1, 2, 4, 8, 16}, Transparency::Key},
        {PngColour::GreyAlpha, {8, 16}, Transparency::None},
        {PngColour::Rgb, {8, 16}, Transparency::None},
        {PngColour::Rgb, {8, 16}, Transparency::Key},
        {PngColour::RgbAlpha, {8, 16}, Transparency::None},
        {PngColour::Palette, {1, 2, 4, 8}, Transparency::None},
        {PngColour::Palette, {1, 2, 4, 8}, Transparency::PaletteAlpha},
    };
    // Every depth of each colour type is written both plain and interlaced.
    for (const Case& test : cases) {
        for (const int depth : test.Depths) {
            for (const bool interlaced : {false, true}) {
                fixtures::PngPicture picture = PngOf(test.Colour, depth, interlaced);
                const std::size_t channels =
                    static_cast<std::size_t>(fixtures::PngChannels(test.Colour));
                // The key is the channels samples of pixel 5, so it always matches at least one
                // pixel.
                if (test.Alpha == Transparency::Key) {
                    // The colour of pixel 5, which others share at low depths.
                    picture.Key.emplace(picture.Samples.begin() + 5 * channels,
                                        picture.Samples.begin() + 6 * channels);
                }
                // Palette index 0 becomes fully transparent and index 1 half opaque; entries past
                // the list stay opaque.
                if (test.Alpha == Transparency::PaletteAlpha) {
                    picture.PaletteAlpha = {0, 0x80};
                }
                // Names the colour type, depth, interlacing and tRNS in any failure inside the
                // loops.
                SCOPED_TRACE(testing::Message()
                             << "colour type " << static_cast<int>(test.Colour) << ", " << depth
                             << " bits" << (interlaced ? ", interlaced" : "")
                             << (test.Alpha != Transparency::None ? ", tRNS" : ""));
                // WritePng gives empty bytes when it cannot write the picture, so the test stops
                // before decoding nothing.
                const PictureBytes png = fixtures::WritePng(picture);
                ASSERT_FALSE(png.empty());
                const Decoded decoded = Decode(PictureKind::Png, png);
                ASSERT_TRUE(decoded.Read) << decoded.Reason;
                ASSERT_EQ(decoded.Picture.Frames.size(), 1u);
                // PngPixels works out the expected pixels from the samples by itself, not through
                // the decoder under test.
                const PicturePixels expected = fixtures::PngPixels(picture);
                EXPECT_TRUE(SameFrame(decoded.Picture.Frames[0], 9, 9, expected));
                // Checks that some pixel really is less than opaque, so a decoder that ignored
                // tRNS could not pass.
                if (test.Alpha != Transparency::None) {
                    EXPECT_NE(std::count_if(expected.begin(), expected.end(),
                                            [](std::uint32_t p) { return p >> 24 != 0xFF; }),
                              0)
                        << "the transparency reaches some pixel";
                }
            }
        }
    }
}

// A chunk as PNG stores it: length, type, data, CRC of type and data.
PictureBytes Chunk(const char* type, const PictureBytes& data) {
    // Length, type, data, then a CRC, all in PNG's big-endian order.
    PictureBytes chunk;
    const auto length = static_cast<std::uint32_t>(data.size());
    // The 32-bit length goes most significant byte first.
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // zlib's crc32 starting from 0 covers the type and the data; the offset of 4 skips the length.
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<std::uint8_t>(crc >> shift));
    }
    return chunk;
}

// Most significant byte first, as PNG stores its integers.
PictureBytes BigEndian32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// The chunks of a PNG, each whole, after its signature.
std::vector<PictureBytes> ChunksOf(const PictureBytes& png) {
    // Starts at 8, past the signature, and needs at least 12 bytes (length, type, CRC) to take a
    // chunk; each chunk is copied whole, header and CRC included, so it can be inserted again
    // unchanged.
    std::vector<PictureBytes> chunks;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = std::uint32_t{png[at]} << 24 |
                                     std::uint32_t{png[at + 1]} << 16 |
                                     std::uint32_t{png[at + 2]} << 8 | png[at + 3];
        chunks.emplace_back(png.begin() + static_cast<std::ptrdiff_t>(at),
                            png.begin() + static_cast<std::ptrdiff_t>(at + 12 + length));
        at += 12 + length;
    }
    return chunks;
}

// Compares the four type bytes, which follow the 4-byte length.
bool IsChunk(const PictureBytes& chunk, const char* type) {
    return std::memcmp(chunk.data() + 4, type, 4) == 0;
}

const PictureBytes PngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A PNG of the chunks, after the signature.
PictureBytes PngOfChunks(const std::vector<PictureBytes>& chunks) {
    // Chunks are put in the given order after the 8-byte signature; no CRC is recomputed, so each
    // chunk must already be whole.
    PictureBytes png = PngSignature;
    for (const PictureBytes& chunk : chunks) {
        png.insert(png.end(), chunk.begin(), chunk.end());
    }
    return png;
}

// An IHDR of 8-bit RGB of the size, for the pictures made by hand.
PictureBytes Ihdr(std::uint32_t width, std::uint32_t height) {
    // The 13 IHDR bytes: width, height, bit depth 8, colour type 2 (RGB), then compression, filter
    // and interlace methods all 0.
    PictureBytes data = BigEndian32(width);
    const PictureBytes high = BigEndian32(height);
    data.insert(data.end(), high.begin(), high.end());
    data.insert(data.end(), {8, 2, 0, 0, 0});
    return Chunk("IHDR", data);
}

// Adds chunks that could change or replace the picture, and expects the samples decoded exactly as
// written.
TEST(PngReader, ColoursComeOutAsStoredWhateverGammaAndOtherChunksSay) {
    fixtures::PngPicture picture = PngOf(fixtures::PngColour::Rgb, 8, false);
    const PictureBytes plain = fixtures::WritePng(picture);
    std::vector<PictureBytes> chunks = ChunksOf(plain);
    ASSERT_TRUE(IsChunk(chunks[0], "IHDR"));
    // gAMA 0.45455 and sRGB would change the colours if gamma were applied;
    // the text, profile and an APNG's control chunks are passed over, and
    // the default image is read, not the animation's frame after it.
    const PictureBytes text{'T', 'i', 't', 'l', 'e', 0, 'x'};
    // The acTL claims two frames played endlessly; the zTXt's stream is cut short after its zlib
    // header.
    const std::vector<PictureBytes> before = {
        Chunk("gAMA", BigEndian32(45455)),       Chunk("sRGB", {0}), Chunk("tEXt", text),
        Chunk("zTXt", {'T', 0, 0, 0x78, 0x9C}), // a broken stream nobody inflates
        Chunk("acTL", {0, 0, 0, 2, 0, 0, 0, 0}),
    };
    // Put right after IHDR, so they come before IDAT, as these chunks must.
    chunks.insert(chunks.begin() + 1, before.begin(), before.end());
    // fcTL fields: sequence 0, size 9 x 9 at 0, 0, a delay of 1/100 second, dispose 0 and blend 0.
    PictureBytes fcTL = BigEndian32(0);
    for (const std::uint32_t field : {9u, 9u, 0u, 0u}) {
        const PictureBytes bytes = BigEndian32(field);
        fcTL.insert(fcTL.end(), bytes.begin(), bytes.end());
    }
    fcTL.insert(fcTL.end(), {0, 1, 0, 100, 0, 0});
    auto idat = std::find_if(chunks.begin(), chunks.end(),
                             [](const PictureBytes& chunk) { return IsChunk(chunk, "IDAT"); });
    ASSERT_NE(idat, chunks.end());
    // An fcTL before IDAT makes the default image the animation's first frame; insert invalidates
    // the iterator, so it is taken from insert's result, and + 1 steps back onto IDAT.
    idat = chunks.insert(idat, Chunk("fcTL", fcTL)) + 1;
    // The second fcTL gets sequence number 1 in its low byte.
    fcTL[3] = 1;
    // fdAT starts with sequence number 2, then the frame's data.
    PictureBytes fdAT = BigEndian32(2);
    fdAT.insert(fdAT.end(), {0x78, 0x9C, 0x03, 0x00}); // no pixels at all
    // The later frame goes after IDAT; decoding it would give no pixels, so a picture read
    // correctly shows the reader took the default image.
    chunks.insert(idat + 1, {Chunk("fcTL", fcTL), Chunk("fdAT", fdAT)});

    // A 9 x 9 match with the written samples shows no gamma was applied and no chunk after IDAT
    // replaced the picture.
    const Decoded decoded = Decode(PictureKind::Png, PngOfChunks(chunks));
    ASSERT_TRUE(decoded.Read) << decoded.Reason;
    EXPECT_TRUE(SameFrame(decoded.Picture.Frames[0], 9, 9, fixtures::PngPixels(picture)));
}

TEST(PngReader, RefusesWhatCannotBeAPictureWithTheReason) {
    // Where the IDAT chunk ends: any cut before it is refused.
    const PictureBytes whole = fixtures::WritePng(PngOf(fixtures::PngColour::Palette, 4, true));
    std::vector<PictureBytes> chunks = ChunksOf(whole);
    // dataEnd begins past the signature and adds chunk sizes up to and including IDAT, so every
    // shorter cut leaves image data incomplete.
    std::size_t dataEnd = 8;
    for (const PictureBytes& chunk : chunks) {
        dataEnd += chunk.size();
        if (IsChunk(chunk, "IDAT")) {
            break;
        }
    }
    // Every length from 0 to dataEnd - 1 must be refused with the generic prefix; rfind at
    // position 0 checks that the reason starts with it.
    for (std::size_t cut = 0; cut < dataEnd; ++cut) {
        const Decoded decoded =
            Decode(PictureKind::Png, PictureBytes(whole.begin(), whole.begin() + cut));
        EXPECT_FALSE(decoded.Read) << "cut at " << cut;
        EXPECT_EQ(decoded.Reason.rfind("that cannot be decoded: ", 0), 0u)
            << "cut at " << cut << ": " << decoded.Reason;
    }

    // At depth 2 the samples reach index 3, but the palette keeps only 3 entries, indices 0 to 2.
    fixtures::PngPicture pastPalette = PngOf(fixtures::PngColour::Palette, 2, false);
    pastPalette.Palette.resize(3);
    PictureBytes badCrc = whole;
    // Byte 29 is the first CRC byte of IHDR: 8 signature + 4 length + 4 type + 13 data.
    badCrc[29] ^= 1; // IHDR's CRC
    PictureBytes badFilter = fixtures::WritePng(PngOf(fixtures::PngColour::Grey, 8, false));

    // The exact reasons for sizes over the limit and for too little data; other cases need only
    // the generic prefix.
    const std::string tooLarge = "larger than 8,192 x 8,192 pixels";
    const std::string tooLittle = "that cannot be decoded: too little image data for its size";
    struct Case {
        const char* Name;
        PictureBytes Png;
        std::string Reason; // empty: any "cannot be decoded"
    };
    // 8193 is the first size over the limit, and the 2^31 - 1 claim must be refused before any
    // memory is sized from it; the 61 bytes are 8 signature + 25 IHDR + 16 IDAT + 12 IEND, and
    // they are refused for lacking data rather than over size.
    const Case cases[] = {
        {"wider than 8,192", PngOfChunks({Ihdr(8193, 1)}), tooLarge},
        {"taller than 8,192", PngOfChunks({Ihdr(1, 8193)}), tooLarge},
        {"claiming 2^31 - 1 x 2^31 - 1", PngOfChunks({Ihdr(0x7FFFFFFF, 0x7FFFFFFF)}), tooLarge},
        {"8,192 x 8,192 in 61 bytes",
         PngOfChunks(
             {Ihdr(8192, 8192), Chunk("IDAT", {0x78, 0x9C, 0x03, 0x00}), Chunk("IEND", {})}),
         tooLittle},
        {"no width", PngOfChunks({Ihdr(0, 5)}), ""},
        {"no height", PngOfChunks({Ihdr(5, 0)}), ""},
        {"a damaged IHDR", badCrc, ""},
        {"no IDAT", PngOfChunks({Ihdr(1, 1), Chunk("IEND", {})}), ""},
        {"a stream that is not zlib", PngOfChunks({Ihdr(1, 1), Chunk("IDAT", {1, 2, 3, 4})}), ""},
        {"an index past the palette", fixtures::WritePng(pastPalette),
         "that cannot be decoded: a colour index outside its palette"},
        {"not a PNG", PictureBytes(64, 'x'), ""},
        {"nothing", PictureBytes{}, ""},
    };
    // Each case runs on its own picture and reason, so earlier results cannot leak in.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        DecodedPicture picture;
        // One frame is put in beforehand, so the check below shows that a refusal empties Frames
        // rather than leaving them as they were.
        picture.Frames.resize(1); // left empty by a refusal
        std::string reason;
        EXPECT_FALSE(cli::DecodePicture(PictureKind::Png, test.Png, picture, reason));
        EXPECT_TRUE(picture.Frames.empty());
        // An empty Reason asks only for the generic prefix with something after it.
        if (test.Reason.empty()) {
            EXPECT_EQ(reason.rfind("that cannot be decoded: ", 0), 0u) << reason;
            EXPECT_GT(reason.size(), std::strlen("that cannot be decoded: "));
        } else {
            EXPECT_EQ(reason, test.Reason);
        }
    }
}

// ---------------------------------------------------------------- GIF

const PicturePixels FourColours = {Rgba(0, 0, 0), Rgba(255, 0, 0), Rgba(0, 255, 0),
                                   Rgba(0, 0, 255)};

// Indices of a pattern over the image, from 0 to colours - 1.
std::vector<std::uint8_t> Pattern(std::int32_t width, std::int32_t height, int colours,
                                  int seed = 0) {
    // The index is (i * 5 + row + seed) % colours; for 6 wide and 4 colours row 0 runs 0, 1, 2, 3,
    // 0, 1 and row 1 starts 3, 0, so rows differ and a seed shifts a whole frame.
    std::vector<std::uint8_t> indices;
    for (std::int32_t i = 0; i < width * height; ++i) {
        indices.push_back(static_cast<std::uint8_t>((i * 5 + i / width + seed) % colours));
    }
    return indices;
}

fixtures::GifImage Image(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height, int colours, int seed = 0) {
    // An image at left, top of width x height whose indices run from 0 to colours - 1.
    fixtures::GifImage image;
    image.Left = left;
    image.Top = top;
    image.Width = width;
    image.Height = height;
    image.Indices = Pattern(width, height, colours, seed);
    return image;
}

// Each GIF is written through the fixture and its frames compared with GifFrames, which composites
// them on the logical screen.
TEST(GifReader, TheFirstTwoFramesAsShownOnTheLogicalScreen) {
    struct Case {
        const char* Name;
        fixtures::GifPicture Gif;
    };
    // A vector, not an array, since the loops below add cases.
    std::vector<Case> cases;
    cases.push_back({"one frame, the global map", {6, 5, FourColours, {Image(0, 0, 6, 5, 4)}}});
    {
        // A three-colour local map whose pattern uses indices 0 to 2.
        fixtures::GifImage local = Image(0, 0, 6, 5, 3);
        local.LocalMap = {Rgba(10, 20, 30), Rgba(200, 100, 50), Rgba(255, 255, 255)};
        cases.push_back({"a local map over the global", {6, 5, FourColours, {local}}});
        // With no global map, only the local map gives the colours.
        cases.push_back({"a local map and no global", {6, 5, {}, {local}}});
    }
    {
        // Pixels of index 2 stay transparent, since nothing lies under the first frame.
        fixtures::GifImage transparent = Image(0, 0, 6, 5, 4);
        transparent.Transparent = 2;
        cases.push_back({"transparent over nothing", {6, 5, FourColours, {transparent}}});
        // A 3 x 2 image at 2, 1 on the 6 x 5 screen, so everything around it stays transparent.
        cases.push_back(
            {"a frame smaller than the screen", {6, 5, FourColours, {Image(2, 1, 3, 2, 4)}}});
    }
    // GIF interlacing stores rows 0, 8, … then 4, 12, … then 2, 6, … then odd rows; heights of 1,
    // 2, 3 and 5 add passes one by one, and 9 and 17 repeat the groups.
    for (const std::int32_t height : {1, 2, 3, 5, 9, 17}) {
        fixtures::GifImage interlaced = Image(0, 0, 3, height, 4);
        interlaced.Interlaced = true;
        cases.push_back({"interlaced", {3, height, FourColours, {interlaced}}});
    }
    // The four disposals of GIF89a: none given, keep, restore to background, restore to previous.
    for (const int disposal : {0, 1, 2, 3}) {
        // The first image covers 1, 1 to 4, 3; the second, with index 0 transparent, overlaps it,
        // so what the first disposal leaves shows through.
        fixtures::GifImage first = Image(1, 1, 4, 3, 4);
        first.Disposal = disposal;
        fixtures::GifImage second = Image(2, 0, 3, 5, 4, 1);
        second.Transparent = 0;
        // After a full-screen image with seed 2, so disposal to previous has something to restore.
        cases.push_back({"two frames, offset, after each disposal",
                         {6, 5, FourColours, {Image(0, 0, 6, 5, 4, 2), first, second}}});
        // The first frame's disposal comes before the second frame.
        cases.push_back({"the first frame disposed of", {6, 5, FourColours, {first, second}}});
    }
    {
        // Both images reach past the 6 x 5 screen and must be clipped; the second is interlaced
        // with a two-colour local map.
        fixtures::GifImage second = Image(4, 3, 5, 4, 4, 3);
        second.Interlaced = true;
        second.LocalMap = {Rgba(1, 2, 3), Rgba(4, 5, 6)};
        // Repatterned with 2 colours so every index stays inside the two-entry local map.
        second.Indices = Pattern(5, 4, 2);
        cases.push_back(
            {"frames clipped to the screen", {6, 5, FourColours, {Image(3, 2, 7, 6, 4), second}}});
    }
    // Three images, to check how many frames come out of a longer GIF.
    cases.push_back({"three frames",
                     {6,
                      5,
                      FourColours,
                      {Image(0, 0, 6, 5, 4), Image(1, 1, 2, 2, 4, 1), Image(0, 0, 6, 5, 4, 2)}}});
    // Frame counts are compared with GifFrames before the pixels, so a missing or extra frame
    // fails on its own.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        // Empty bytes mean the fixture could not write the GIF.
        const PictureBytes gif = fixtures::WriteGif(test.Gif);
        ASSERT_FALSE(gif.empty());
        const Decoded decoded = Decode(PictureKind::Gif, gif);
        ASSERT_TRUE(decoded.Read) << decoded.Reason;
        const std::vector<PicturePixels> expected = fixtures::GifFrames(test.Gif);
        // ASSERT stops the test before the loop could read a frame that is missing.
        ASSERT_EQ(decoded.Picture.Frames.size(), expected.size());
        for (std::size_t frame = 0; frame < expected.size(); ++frame) {
            EXPECT_TRUE(SameFrame(decoded.Picture.Frames[frame], test.Gif.Width, test.Gif.Height,
                                  expected[frame]))
                << "frame " << frame;
        }
    }
}

// A GIF89a header and logical screen descriptor of the size, with a global
// map of two colours (black, white) or none, made by hand.
PictureBytes GifHeader(std::uint16_t width, std::uint16_t height, bool globalMap = true) {
    // Width and height are little-endian; flags 0x80 mean a global map whose size field 0 gives 2
    // entries; background index and aspect are 0.
    PictureBytes gif{'G', 'I', 'F', '8', '9', 'a'};
    gif.insert(gif.end(),
               {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8),
                static_cast<std::uint8_t>(globalMap ? 0x80 : 0), 0, 0});
    if (globalMap) {
        // Index 0 is black and index 1 white.
        gif.insert(gif.end(), {0, 0, 0, 255, 255, 255});
    }
    return gif;
}

// An image descriptor of the place, with no local map; then one pixel of
// the index (0 to 3) as LZW data of 3-bit codes: clear (4), the index, end
// (5), the first bit lowest.
PictureBytes GifImageOf(std::uint16_t left, std::uint16_t width, std::uint16_t height,
                        std::uint8_t index = 0) {
    // With code size 2, clear is 4 and end is 5, in 3-bit codes lowest bit first: clear in bits 0
    // to 2, the index in 3 to 5, and the end code's low two bits in 6 to 7; for index 0 the byte
    // is 0x44, and the end code's top bit goes in the next byte.
    const auto codes = static_cast<std::uint8_t>(4 | index << 3 | (5 & 3) << 6);
    // Separator, left, top 0, width, height, flags 0 (no local map, not interlaced), LZW code size
    // 2, one sub-block of 2 bytes, then the terminator.
    return {0x2C,
            static_cast<std::uint8_t>(left),
            static_cast<std::uint8_t>(left >> 8),
            0,
            0,
            static_cast<std::uint8_t>(width),
            static_cast<std::uint8_t>(width >> 8),
            static_cast<std::uint8_t>(height),
            static_cast<std::uint8_t>(height >> 8),
            0,
            2,
            2,
            codes,
            5 >> 2,
            0};
}

// Concatenates the parts in order, for GIFs built from hand-made pieces.
PictureBytes Joined(std::initializer_list<PictureBytes> parts) {
    PictureBytes joined;
    for (const PictureBytes& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// Hand-made GIFs, decoded as browsers show them.
TEST(GifReader, HandMadePicturesReadAsBrowsersShowThem) {
    // The descriptor and data made by hand read as one black pixel, with
    // or without the trailer; the rest of the screen stays transparent.
    const PictureBytes trailer{0x3B};
    // A GIF whose last frame is whole must read the same whether or not the trailer byte follows
    // it.
    for (const bool withTrailer : {true, false}) {
        const Decoded decoded = Decode(
            PictureKind::Gif,
            Joined({GifHeader(2, 1), GifImageOf(1, 1, 1), withTrailer ? trailer : PictureBytes{}}));
        ASSERT_TRUE(decoded.Read) << decoded.Reason;
        ASSERT_EQ(decoded.Picture.Frames.size(), 1u);
        // The image lies at left 1 of a 2 x 1 screen, so pixel 0 stays 0 (transparent) and pixel 1
        // is global index 0, black.
        EXPECT_TRUE(SameFrame(decoded.Picture.Frames[0], 2, 1, {0, Rgba(0, 0, 0)}));
    }
    // A frame of no pixels draws nothing; its data is passed over.
    const Decoded empty =
        Decode(PictureKind::Gif,
               Joined({GifHeader(2, 1), GifImageOf(0, 0, 1), GifImageOf(1, 1, 1), trailer}));
    // The zero-width image still counts as a frame: two frames come out, the first all
    // transparent.
    ASSERT_TRUE(empty.Read) << empty.Reason;
    ASSERT_EQ(empty.Picture.Frames.size(), 2u);
    EXPECT_TRUE(SameFrame(empty.Picture.Frames[0], 2, 1, {0, 0}));
    EXPECT_TRUE(SameFrame(empty.Picture.Frames[1], 2, 1, {0, Rgba(0, 0, 0)}));
    // The third frame's index lies outside the map: decoded, it would be
    // refused; only the first two frames are.
    const Decoded two =
        Decode(PictureKind::Gif, Joined({GifHeader(2, 1), GifImageOf(0, 1, 1, 1),
                                         GifImageOf(1, 1, 1, 0), GifImageOf(0, 1, 1, 3), trailer}));
    // The first image puts white (index 1) at 0; the second adds black at 1 on top; the third,
    // with index 3 past the two-entry map, is never decoded because only two frames are kept.
    ASSERT_TRUE(two.Read) << two.Reason;
    ASSERT_EQ(two.Picture.Frames.size(), 2u);
    EXPECT_TRUE(SameFrame(two.Picture.Frames[0], 2, 1, {Rgba(255, 255, 255), 0}));
    EXPECT_TRUE(SameFrame(two.Picture.Frames[1], 2, 1, {Rgba(255, 255, 255), Rgba(0, 0, 0)}));
}

TEST(GifReader, RefusesWhatCannotBeAPictureWithTheReason) {
    // Every cut before the trailer falls inside the first frame or before it.
    fixtures::GifPicture one{4, 3, FourColours, {Image(0, 0, 4, 3, 4)}};
    // A 4 x 3 single-frame GIF; all its prefixes but one are tried below.
    const PictureBytes whole = fixtures::WriteGif(one);
    // cut + 1 < size leaves out only the cut that drops just the trailer, which the hand-made test
    // shows is accepted.
    for (std::size_t cut = 0; cut + 1 < whole.size(); ++cut) {
        const Decoded decoded =
            Decode(PictureKind::Gif, PictureBytes(whole.begin(), whole.begin() + cut));
        EXPECT_FALSE(decoded.Read) << "cut at " << cut;
        EXPECT_FALSE(decoded.Reason.empty()) << "cut at " << cut;
    }

    // The second frame's data cut off inside it.
    fixtures::GifPicture two{4, 3, FourColours, {Image(0, 0, 4, 3, 4), Image(0, 0, 4, 3, 4, 1)}};
    // Dropping the last 4 bytes takes off the trailer and the end of the second frame's data.
    PictureBytes secondCut = fixtures::WriteGif(two);
    secondCut.resize(secondCut.size() - 4);

    // Reasons that must match exactly; an empty Reason below asks only for the generic prefix.
    const std::string tooLarge = "larger than 8,192 x 8,192 pixels";
    struct Case {
        const char* Name;
        PictureBytes Gif;
        std::string Reason; // empty: any "cannot be decoded"
    };
    // The screen limit applies to each frame as well (9000 wide on a 1 x 1 screen); an index of 2
    // passes a two-entry map; flags 0 give no map; 0x99 is not one of GIF's record introducers.
    const Case cases[] = {
        {"no frame", Joined({GifHeader(4, 3), {0x3B}}), "with no frame"},
        {"no frame and no trailer", GifHeader(4, 3), "with no frame"},
        {"a screen wider than 8,192", Joined({GifHeader(8193, 1), GifImageOf(0, 1, 1)}), tooLarge},
        {"a screen taller than 8,192", Joined({GifHeader(1, 65535), GifImageOf(0, 1, 1)}),
         tooLarge},
        {"a frame wider than 8,192", Joined({GifHeader(1, 1), GifImageOf(0, 9000, 1)}), tooLarge},
        {"a screen of no pixels", Joined({GifHeader(0, 0), GifImageOf(0, 1, 1)}),
         "that cannot be decoded: a logical screen of no pixels"},
        {"an index past the colour map", Joined({GifHeader(1, 1), GifImageOf(0, 1, 1, 2)}),
         "that cannot be decoded: a colour index outside its colour map"},
        {"the second frame's index past its map",
         Joined({GifHeader(1, 1), GifImageOf(0, 1, 1), GifImageOf(0, 1, 1, 3)}),
         "that cannot be decoded: a colour index outside its colour map"},
        {"the second frame cut short", secondCut, "that cannot be decoded: cut short"},
        {"no colour map", Joined({GifHeader(1, 1, false), GifImageOf(0, 1, 1)}),
         "that cannot be decoded: a frame with no colour map"},
        {"an unknown record", Joined({GifHeader(1, 1), {0x99}}), ""},
        {"not a GIF", PictureBytes(64, 'x'), ""},
    };
    // Each refusal must leave no frames and give the reason expected.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const Decoded decoded = Decode(PictureKind::Gif, test.Gif);
        EXPECT_FALSE(decoded.Read);
        EXPECT_TRUE(decoded.Picture.Frames.empty());
        if (test.Reason.empty()) {
            EXPECT_EQ(decoded.Reason.rfind("that cannot be decoded: ", 0), 0u) << decoded.Reason;
        } else {
            EXPECT_EQ(decoded.Reason, test.Reason);
        }
    }
}

// ---------------------------------------------------------------- BMP

// The colours of the BMP pictures by letter; '.' is a pixel left
// transparent, 'h' half opaque white.
const std::map<char, std::uint32_t> Legend = {
    {'k', Rgba(0, 0, 0)},
    {'w', Rgba(255, 255, 255)},
    {'r', Rgba(255, 0, 0)},
    {'g', Rgba(0, 255, 0)},
    {'b', Rgba(0, 0, 255)},
    {'y', Rgba(255, 255, 0)},
    {'c', Rgba(0, 255, 255)},
    {'m', Rgba(255, 0, 255)},
    {'.', 0},
    {'h', Rgba(255, 255, 255, 0x80)},
};

// Letters are read a row at a time from the top, left to right; Legend.at throws on a letter it
// does not hold.
PicturePixels Drawn(const std::vector<std::string>& rows) {
    PicturePixels pixels;
    for (const std::string& row : rows) {
        for (const char c : row) {
            pixels.push_back(Legend.at(c));
        }
    }
    return pixels;
}

// A single row of letters, used for palettes.
PicturePixels ColoursOf(const std::string& letters) {
    return Drawn({letters});
}

// A BMP of the common kind (40-byte header) with the fields given.
fixtures::BmpPicture Bmp(std::int32_t width, std::int32_t height, std::uint16_t bits,
                         std::vector<std::uint8_t> pixels, std::uint32_t compression = 0) {
    // Header size, masks and palette stay at the fixture's defaults unless WithHeader or
    // WithPalette set them.
    fixtures::BmpPicture bmp;
    bmp.Width = width;
    bmp.Height = height;
    bmp.Bits = bits;
    bmp.Compression = compression;
    bmp.Pixels = std::move(pixels);
    return bmp;
}

// used is stored in ColoursUsed, 0 by default; the "fewer stored than used" and "index past the
// palette used" cases set it apart from the stored palette's size.
fixtures::BmpPicture WithPalette(fixtures::BmpPicture bmp, const std::string& letters,
                                 std::uint32_t used = 0) {
    bmp.Palette = ColoursOf(letters);
    bmp.ColoursUsed = used;
    return bmp;
}

// The header size chooses the BMP header: 12 OS/2 core, 40 the common one, 52 V2, 56 V3, 64 OS/2
// 2.x, 108 V4 and 124 V5, as the case names show; masks are placed after a 40-byte header or
// inside a larger one.
fixtures::BmpPicture WithHeader(fixtures::BmpPicture bmp, std::uint32_t size,
                                std::vector<std::uint32_t> masks = {}) {
    bmp.HeaderSize = size;
    bmp.Masks = std::move(masks);
    return bmp;
}

// BMP's compression values: 1 RLE8, 2 RLE4, 3 bitfields, 6 alpha bitfields.
constexpr std::uint32_t Rle8 = 1;
constexpr std::uint32_t Rle4 = 2;
constexpr std::uint32_t Bitfields = 3;
constexpr std::uint32_t AlphaBitfields = 6;

TEST(BmpReader, EveryHeaderDepthAndCodingReadsAsDrawn) {
    // For example, at 1 bit the bottom row comes first: 0xA0 is bits 101, giving w k w, and 0x60
    // is 011, giving k w w on top; in RLE8, {2, 1} is two g, {0, 0} ends the line, {0, 3, 2, 0, 1,
    // 0} stores b r g padded, and {0, 1} ends the bitmap.
    struct Case {
        const char* Name;
        fixtures::BmpPicture Bmp;
        // Rows are given top first, whatever order the BMP stores them in.
        std::vector<std::string> Rows; // from the top
    };
    // 3 x 2 pictures unless said; rows are stored from the bottom, padded
    // to 4 bytes.
    const Case cases[] = {
        {"1 bit", WithPalette(Bmp(3, 2, 1, {0xA0, 0, 0, 0, 0x60, 0, 0, 0}), "kw"), {"kww", "wkw"}},
        {"4 bits, 3 colours used",
         WithPalette(Bmp(3, 2, 4, {0x01, 0x20, 0, 0, 0x22, 0x10, 0, 0}), "rgb", 3),
         {"bbg", "rgb"}},
        {"8 bits, from the top",
         WithPalette(Bmp(3, -2, 8, {0, 1, 2, 0, 3, 3, 0, 0}), "kryw"),
         {"kry", "wwk"}},
        {"8 bits, fewer colours stored than used",
         WithPalette(Bmp(3, 2, 8, {1, 0, 1, 0, 0, 0, 1, 0}), "cm", 4),
         {"ccm", "mcm"}},
        {"16 bits 5-5-5",
         Bmp(3, 2, 16,
             {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0, 0xFF, 0x7F, 0, 0, 0xFF, 0x03, 0, 0}),
         {"wkc", "rgb"}},
        {"16 bits 5-6-5 masks after the header",
         WithHeader(Bmp(3, 1, 16, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0}, Bitfields), 40,
                    {0xF800, 0x07E0, 0x001F}),
         {"rgb"}},
        {"16 bits 4-4-4-4 in a V4 header",
         WithHeader(Bmp(2, 1, 16, {0xFF, 0xFF, 0x0F, 0xF0}, Bitfields), 108,
                    {0x0F00, 0x00F0, 0x000F, 0xF000}),
         {"wb"}},
        {"24 bits",
         Bmp(3, 2, 24, {0, 0, 255, 0,   255, 0,   255, 0,   0,   0, 0, 0,
                        0, 0, 0,   255, 255, 255, 0,   255, 255, 0, 0, 0}),
         {"kwy", "rgb"}},
        {"32 bits, the fourth byte unused",
         Bmp(2, 1, 32, {0, 0, 255, 0x00, 255, 0, 255, 0x55}),
         {"rm"}},
        {"32 bits, masks and alpha in a V5 header",
         WithHeader(Bmp(3, 1, 32, {255, 255, 255, 0x80, 0, 0, 255, 0xFF, 0, 0, 0, 0}, Bitfields),
                    124, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
         {"hr."}},
        {"32 bits, alpha masks after the header",
         WithHeader(Bmp(2, 1, 32, {0xFF, 0, 0, 255, 0, 0, 0, 0}, AlphaBitfields), 40,
                    {0xFF, 0xFF00, 0xFF0000, 0xFF000000}),
         {"r."}},
        {"32 bits, masks red and blue swapped in a V2 header",
         WithHeader(Bmp(2, 1, 32, {255, 0, 0, 0, 0, 255, 0, 0}, Bitfields), 52,
                    {0xFF, 0xFF00, 0xFF0000}),
         {"rg"}},
        {"32 bits, masks in a V3 header, no alpha in BI_RGB",
         WithHeader(Bmp(1, 1, 32, {0, 0, 255, 0}), 56, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}),
         {"r"}},
        {"OS/2 core header, 24 bits",
         WithHeader(Bmp(1, 2, 24, {255, 0, 0, 0, 0, 0, 255, 0}), 12),
         {"r", "b"}},
        {"OS/2 core header, 8 bits, 3-byte colours",
         WithHeader(WithPalette(Bmp(2, 1, 8, {2, 1, 0, 0}), "rgb"), 12),
         {"bg"}},
        {"OS/2 2.x header", WithHeader(WithPalette(Bmp(2, 1, 8, {1, 0, 0, 0}), "gc"), 64), {"cg"}},
        // Runs: 2 of index 1, then end of line; an escape to 3 stored
        // indices (padded to 4 bytes), end of bitmap.
        {"RLE8",
         WithPalette(Bmp(3, 2, 8, {2, 1, 0, 0, 0, 3, 2, 0, 1, 0, 0, 1}, Rle8), "rgb"),
         {"brg", "gg."}},
        // A move 1 up (back to where the row began) leaves pixels transparent.
        {"RLE8 with a move",
         WithPalette(Bmp(3, 3, 8, {1, 0, 0, 2, 0, 1, 2, 2, 0, 1}, Rle8), "rgb"),
         {"...", ".bb", "r.."}},
        // Of RLE4 runs the two indices alternate; 5 stored indices take 3
        // bytes and a pad.
        {"RLE4",
         WithPalette(Bmp(5, 2, 4, {5, 0x12, 0, 0, 0, 5, 0x01, 0x23, 0x40, 0, 0, 1}, Rle4), "krgbw"),
         {"krgbw", "rgrgr"}},
        // Some writers code whole rows, padding included: a run of 4 in a
        // row of 3 (padded to 4), or of 8 in RLE4's row of 5 (padded to 8).
        {"RLE8, a run into the row's padding",
         WithPalette(Bmp(3, 1, 8, {4, 1, 0, 1}, Rle8), "rg"),
         {"ggg"}},
        {"RLE4, a run into the row's padding",
         WithPalette(Bmp(5, 1, 4, {8, 0x01, 0, 1}, Rle4), "rg"),
         {"rgrgr"}},
        {"RLE4 from the top",
         WithPalette(Bmp(3, -2, 4, {3, 0x10, 0, 0, 1, 0x00, 0, 1}, Rle4), "kr"),
         {"rkr", "k.."}},
    };
    // Each case is written by WriteBmp and must decode to one frame of the drawn size.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const Decoded decoded = Decode(PictureKind::Bmp, fixtures::WriteBmp(test.Bmp));
        ASSERT_TRUE(decoded.Read) << decoded.Reason;
        ASSERT_EQ(decoded.Picture.Frames.size(), 1u);
        // Width comes from the first row's length and height from the number of rows.
        EXPECT_TRUE(SameFrame(decoded.Picture.Frames[0],
                              static_cast<std::int32_t>(test.Rows[0].size()),
                              static_cast<std::int32_t>(test.Rows.size()), Drawn(test.Rows)));
    }
}

TEST(BmpReader, RefusesWhatCannotBeAPictureWithTheReason) {
    // 3 x 2 at 24 bits: each 9-byte row is padded to 12, so the pixels take 24 bytes.
    const PictureBytes whole =
        fixtures::WriteBmp(Bmp(3, 2, 24, std::vector<std::uint8_t>(24, 0x40)));
    // Every prefix up to one byte short is refused with the generic prefix, since each is missing
    // part of the headers or of the pixels.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        const Decoded decoded =
            Decode(PictureKind::Bmp, PictureBytes(whole.begin(), whole.begin() + cut));
        EXPECT_FALSE(decoded.Read) << "cut at " << cut;
        EXPECT_EQ(decoded.Reason.rfind("that cannot be decoded: ", 0), 0u)
            << "cut at " << cut << ": " << decoded.Reason;
    }
    // Byte 10 of the file header is the offset of the pixels; 20 points inside the 14 + 40 bytes
    // of headers.
    PictureBytes pixelsInHeader = whole;
    pixelsInHeader[10] = 20;
    // Compression 3 in a 64-byte OS/2 header is Huffman coding, not bitfields, and must be refused
    // with the OS/2 reason.
    PictureBytes os2Huffman = fixtures::WriteBmp(WithHeader(Bmp(8, 1, 1, {0, 0, 0, 0}, 3), 64));

    // The limit holds for top-down heights too; INT32_MIN, whose negation does not fit in 32 bits,
    // is refused as too large.
    const std::string tooLarge = "larger than 8,192 x 8,192 pixels";
    // A width of zero or below is refused; a negative height only means rows stored from the top.
    const std::string noPixels = "that cannot be decoded: a size of no pixels";
    // A run of 5 in a row of 3 padded to 4 at 8 bits; a move of 0 right and 2 up on a one-row
    // picture; two RLE4 line ends on a one-row picture.
    const std::string outside = "that cannot be decoded: runs that go outside the picture";
    // The 4-bit case stores 4 colours but says 3 are used, so index 3 is refused; in RLE4 the
    // run's second index, 1, is past a one-colour palette.
    const std::string pastPalette = "that cannot be decoded: a colour index outside its palette";
    // A run with no end marker after it, and an escape to 4 stored indices with only 2 bytes after
    // it.
    const std::string cutRuns = "that cannot be decoded: cut short in its runs";
    struct Case {
        const char* Name;
        PictureBytes Bmp;
        std::string Reason;
    };
    const Case cases[] = {
        {"wider than 8,192", fixtures::WriteBmp(Bmp(8193, 1, 24, {})), tooLarge},
        {"taller than 8,192 from the top", fixtures::WriteBmp(Bmp(1, -8193, 24, {})), tooLarge},
        {"the most negative height", fixtures::WriteBmp(Bmp(1, INT32_MIN, 24, {})), tooLarge},
        {"8,192 x 8,192 with no pixels", fixtures::WriteBmp(Bmp(8192, 8192, 32, {})),
         "that cannot be decoded: cut short in its pixels"},
        {"no width", fixtures::WriteBmp(Bmp(0, 1, 24, {0, 0, 0, 0})), noPixels},
        {"a negative width", fixtures::WriteBmp(Bmp(-3, 1, 24, {0, 0, 0, 0})), noPixels},
        {"no height", fixtures::WriteBmp(Bmp(1, 0, 24, {0, 0, 0, 0})), noPixels},
        {"a run past the row's padding",
         fixtures::WriteBmp(WithPalette(Bmp(3, 1, 8, {5, 0, 0, 1}, Rle8), "k")), outside},
        {"a move past the top",
         fixtures::WriteBmp(WithPalette(Bmp(3, 1, 8, {0, 2, 0, 1, 1, 0, 0, 1}, Rle8), "k")),
         outside},
        {"rows past the top",
         fixtures::WriteBmp(WithPalette(Bmp(1, 1, 4, {0, 0, 1, 0, 0, 1}, Rle4), "k")), outside},
        {"runs with no end", fixtures::WriteBmp(WithPalette(Bmp(3, 1, 8, {1, 0}, Rle8), "k")),
         cutRuns},
        {"stored indices cut short",
         fixtures::WriteBmp(WithPalette(Bmp(4, 1, 8, {0, 4, 0, 0}, Rle8), "k")), cutRuns},
        {"an index past the palette",
         fixtures::WriteBmp(WithPalette(Bmp(1, 1, 8, {2, 0, 0, 0}), "kw")), pastPalette},
        {"a 4-bit index past the palette used",
         fixtures::WriteBmp(WithPalette(Bmp(1, 1, 4, {0x30, 0, 0, 0}), "kwrg", 3)), pastPalette},
        {"a run's index past the palette",
         fixtures::WriteBmp(WithPalette(Bmp(2, 1, 4, {2, 0x01, 0, 1}, Rle4), "k")), pastPalette},
        {"a JPEG inside", fixtures::WriteBmp(Bmp(1, 1, 0, {0xFF, 0xD8}, 4)),
         "that cannot be decoded: a JPEG inside"},
        {"a PNG inside", fixtures::WriteBmp(Bmp(1, 1, 0, {0x89, 'P'}, 5)),
         "that cannot be decoded: a PNG inside"},
        {"an unknown compression", fixtures::WriteBmp(Bmp(1, 1, 32, {0, 0, 0, 0}, 11)),
         "that cannot be decoded: compression 11"},
        {"run coding of 24 bits", fixtures::WriteBmp(Bmp(1, 1, 24, {0, 1}, Rle8)),
         "that cannot be decoded: 24 bits per pixel with compression 1"},
        {"2 bits per pixel", fixtures::WriteBmp(WithPalette(Bmp(1, 1, 2, {0, 0, 0, 0}), "kwrg")),
         "that cannot be decoded: 2 bits per pixel with compression 0"},
        {"an OS/2 header of 16 bytes", fixtures::WriteBmp(WithHeader(Bmp(1, 1, 24, {0}), 16)),
         "that cannot be decoded: a header of 16 bytes"},
        {"OS/2 Huffman coding", os2Huffman, "that cannot be decoded: OS/2 compression 3"},
        {"a mask of bits apart",
         fixtures::WriteBmp(
             WithHeader(Bmp(1, 1, 16, {0, 0, 0, 0}, Bitfields), 40, {0x0F0F, 0x00F0, 0xF000})),
         "that cannot be decoded: a colour mask whose bits are not side by side"},
        {"pixels inside the headers", pixelsInHeader,
         "that cannot be decoded: pixels that begin inside its headers"},
        {"not a BMP", PictureBytes(64, 'x'), "that cannot be decoded: no BMP signature"},
    };
    // Each case gives its exact reason, and a refusal leaves no frames.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const Decoded decoded = Decode(PictureKind::Bmp, test.Bmp);
        EXPECT_FALSE(decoded.Read);
        EXPECT_TRUE(decoded.Picture.Frames.empty());
        EXPECT_EQ(decoded.Reason, test.Reason);
    }
}

// ---------------------------------------------------------------- exports

// The tool's own exports read back: the colours of the screen's picture,
// of an animation both phases of FLASH.
TEST(PictureDecoder, ReadsTheToolsOwnExportsBack) {
    // A screen from Noise(31), with flashing cells among its attributes.
    const fixtures::Screen screen = fixtures::Noise(31);
    for (const std::int32_t scale : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        // The picture has two frames, one for each FLASH phase, at scales 1 and 3.
        const IndexedPicture picture =
            MakeIndexedPicture(screen.data(), {ColourView, scale, false}, true);
        ASSERT_EQ(picture.Frames.size(), 2u);
        std::vector<PicturePixels> expected;
        for (const std::vector<std::uint8_t>& frame : picture.Frames) {
            PicturePixels pixels;
            for (const std::uint8_t index : frame) {
                // Palette entries have no alpha; the top byte is set so they compare with the
                // decoder's opaque pixels.
                pixels.push_back(picture.Palette[index] | 0xFF000000u);
            }
            expected.push_back(pixels);
        }
        PictureBytes png;
        // The PNG is compared with the first phase only.
        ASSERT_TRUE(cli::EncodePng(picture, png));
        Decoded decoded = Decode(PictureKind::Png, png);
        ASSERT_TRUE(decoded.Read) << decoded.Reason;
        EXPECT_TRUE(
            SameFrame(decoded.Picture.Frames[0], picture.Width, picture.Height, expected[0]));

        PictureBytes gif;
        // The GIF must carry both phases as its two frames.
        ASSERT_TRUE(cli::EncodeGif(picture, gif));
        decoded = Decode(PictureKind::Gif, gif);
        ASSERT_TRUE(decoded.Read) << decoded.Reason;
        ASSERT_EQ(decoded.Picture.Frames.size(), 2u);
        for (std::size_t frame = 0; frame < 2; ++frame) {
            EXPECT_TRUE(SameFrame(decoded.Picture.Frames[frame], picture.Width, picture.Height,
                                  expected[frame]))
                << "frame " << frame;
        }
    }
}

// PictureKind::None is refused whatever the bytes hold, with a reason that names the three formats
// read.
TEST(PictureDecoder, RefusesBytesOfNoPictureKind) {
    DecodedPicture picture;
    std::string reason;
    const PictureBytes bytes(100, 0);
    EXPECT_FALSE(cli::DecodePicture(PictureKind::None, bytes, picture, reason));
    EXPECT_EQ(reason, "that cannot be decoded: not a PNG, GIF or BMP picture");
}

} // namespace
