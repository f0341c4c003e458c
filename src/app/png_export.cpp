/*
 * Encodes the screen as a PNG in memory with WIC, and lets WriteEncodedPicture write the result.
 * EncodePng builds an indexed picture at scale 1 in the colour view. PictureRows turns each
 * palette index into blue, green and red bytes. EncodeFrame writes them as one 24-bit BGR frame
 * into a PNG encoder backed by an HGLOBAL stream. The frame is committed before the encoder, and
 * the stream's bytes are copied out last by StreamBytes.
 */
#include "app/png_export.h"

#include "app/imaging.h"
#include "screen/screen_image.h"

#include <vector>

namespace inkswap {

namespace {

using rook::win32::ComPointer;

// Three bytes per pixel in 24bppBGR: a 320-pixel row takes 960 bytes.
constexpr UINT BytesPerPixel = 3;

// The picture's rows of blue, green, red bytes from the top, the order of
// WIC's 24-bit BGR format.
std::vector<BYTE> PictureRows(const IndexedPicture& picture) {
    std::vector<BYTE> rows;
    // Only the first frame is read; each index becomes three bytes, so 320 x 240 indices give
    // 230,400 bytes.
    rows.reserve(picture.Frames[0].size() * BytesPerPixel);
    for (const std::uint8_t index : picture.Frames[0]) {
        const rook::Colour colour = picture.Palette[index];
        // Blue, then green, then red, to match GUID_WICPixelFormat24bppBGR.
        rows.push_back(GetBValue(colour));
        rows.push_back(GetGValue(colour));
        rows.push_back(GetRValue(colour));
    }
    return rows;
}

bool EncodeFrame(IWICBitmapEncoder* encoder, const IndexedPicture& picture,
                 std::vector<BYTE>& rows) {
    ComPointer<IWICBitmapFrameEncode> frame;
    if (!NewPictureFrame(encoder, GUID_WICPixelFormat24bppBGR, picture.Width, picture.Height,
                         frame)) {
        return false;
    }
    // The stride is exactly Width times 3, with no padding, because PictureRows packs the rows
    // back to back; the buffer size passed is the whole vector.
    const auto rowBytes = static_cast<UINT>(picture.Width) * BytesPerPixel;
    return SUCCEEDED(frame->WritePixels(static_cast<UINT>(picture.Height), rowBytes,
                                        static_cast<UINT>(rows.size()), rows.data())) &&
           SUCCEEDED(frame->Commit());
}

// The PNG file's bytes, encoded into a stream in memory.
bool EncodePng(const std::uint8_t* screen, const PictureLook& look, std::vector<BYTE>& png) {
    ComPointer<IWICImagingFactory> factory;
    if (!MakeImagingFactory(factory)) {
        return false;
    }
    ComPointer<IStream> stream;
    ComPointer<IWICBitmapEncoder> encoder;
    // Only the palette and border come from the caller's look; the view, scale and flag are fixed.
    const PictureLook exported{ColourView, 1, false, look.Palette, look.Border};
    const IndexedPicture picture = MakeIndexedPicture(screen, exported, false);
    std::vector<BYTE> rows = PictureRows(picture);
    // With a null handle and TRUE, the stream allocates its own memory and frees it on release;
    // the chain stops at the first step that fails.
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put())) ||
        FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
        !EncodeFrame(encoder.get(), picture, rows) || FAILED(encoder->Commit())) {
        return false;
    }
    // The bytes are copied out while the stream is still held, before its memory goes with it.
    return StreamBytes(stream.get(), png);
}

} // namespace

bool ExportPng(const char* name, const std::uint8_t* screen, const PictureLook& look) {
    return WriteEncodedPicture(name, screen, look, EncodePng);
}

} // namespace inkswap
