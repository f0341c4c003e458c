#include "app/picture_decoding.h"

#include "app/imaging.h"
#include "container/byte_order.h"

#include <propidl.h>

#include <cstdio>
#include <new>
#include <utility>

namespace inkswap {

namespace {

using rook::win32::ComPointer;

static_assert(LargestPictureSide == 8192, "the reason names the largest side");
constexpr char TooLargeReason[] = "larger than 8,192 x 8,192 pixels";
constexpr char NoFrameReason[] = "with no frame";
constexpr char UndecodableReason[] = "that cannot be decoded";

// What the component's errors mean to a user; others are given by number.
struct DecodeError {
    HRESULT Code;
    const char* Cause;
};
constexpr DecodeError DecodeErrors[] = {
    {WINCODEC_ERR_BADHEADER, "its header is damaged"},
    {WINCODEC_ERR_BADIMAGE, "its image data is damaged"},
    {WINCODEC_ERR_BADSTREAMDATA, "its image data is damaged"},
    {WINCODEC_ERR_STREAMREAD, "it ends too soon"},
    {WINCODEC_ERR_UNKNOWNIMAGEFORMAT, "the imaging component does not read this kind"},
    {WINCODEC_ERR_COMPONENTNOTFOUND, "the imaging component does not read this kind"},
    {WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT, "its pixel format is not read"},
    {E_OUTOFMEMORY, "not enough memory"},
    {E_FAIL, "it is damaged or cut short"}, // what some codecs give for any fault
};

bool Undecodable(std::string& reason, HRESULT code) {
    reason = UndecodableReason;
    for (const DecodeError& error : DecodeErrors) {
        if (error.Code == code) {
            reason += std::string(": ") + error.Cause;
            return false;
        }
    }
    char number[16] = {};
    std::snprintf(number, sizeof number, "%08lX", static_cast<unsigned long>(code));
    reason += std::string(": error 0x") + number;
    return false;
}

bool TooLarge(std::int64_t width, std::int64_t height) {
    return width > LargestPictureSide || height > LargestPictureSide;
}

std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
           bytes[at + 3];
}

// The size the picture's header declares, read before the component sees
// the bytes: some decoders allocate the whole picture as they open it.
// False when the bytes are too short to say; the component then refuses
// them.
bool DeclaredSize(PictureKind kind, std::span<const std::uint8_t> bytes, std::int64_t& width,
                  std::int64_t& height) {
    switch (kind) {
    case PictureKind::Png: // the signature, then IHDR's length, name, width and height
        if (bytes.size() < 24) {
            return false;
        }
        width = BigEndian32(bytes, 16);
        height = BigEndian32(bytes, 20);
        return true;
    case PictureKind::Gif: // the logical screen's width and height
        if (bytes.size() < 10) {
            return false;
        }
        width = ReadLittleEndian(bytes, 6, 2);
        height = ReadLittleEndian(bytes, 8, 2);
        return true;
    case PictureKind::Bmp: {
        // The file header, then the info header: 16-bit sides in the old
        // 12-byte one, signed 32-bit ones (a negative height is top-down)
        // in every later one.
        if (bytes.size() < 26) {
            return false;
        }
        if (ReadLittleEndian(bytes, 14, 4) == 12) {
            width = ReadLittleEndian(bytes, 18, 2);
            height = ReadLittleEndian(bytes, 20, 2);
            return true;
        }
        width = static_cast<std::int32_t>(ReadLittleEndian(bytes, 18, 4));
        height = static_cast<std::int32_t>(ReadLittleEndian(bytes, 22, 4));
        width = width < 0 ? -width : width;
        height = height < 0 ? -height : height;
        return true;
    }
    default:
        return false;
    }
}

const GUID& ContainerOf(PictureKind kind) {
    switch (kind) {
    case PictureKind::Png:
        return GUID_ContainerFormatPng;
    case PictureKind::Gif:
        return GUID_ContainerFormatGif;
    default:
        return GUID_ContainerFormatBmp;
    }
}

// A metadata value, cleared at the end.
class MetadataValue {
public:
    MetadataValue() { ::PropVariantInit(&value_); }
    ~MetadataValue() { ::PropVariantClear(&value_); }
    MetadataValue(const MetadataValue&) = delete;
    MetadataValue& operator=(const MetadataValue&) = delete;

    PROPVARIANT* put() { return &value_; }

    // The value as a number, when it is one.
    bool Number(std::int64_t& number) const {
        switch (value_.vt) {
        case VT_UI1:
            number = value_.bVal;
            return true;
        case VT_UI2:
            number = value_.uiVal;
            return true;
        case VT_UI4:
            number = value_.ulVal;
            return true;
        default:
            return false;
        }
    }

private:
    PROPVARIANT value_;
};

// The number the reader holds by the name, or fallback when it holds none.
std::int64_t MetadataNumber(IWICMetadataQueryReader* reader, const wchar_t* name,
                            std::int64_t fallback) {
    MetadataValue value;
    std::int64_t number = 0;
    if (FAILED(reader->GetMetadataByName(name, value.put())) || !value.Number(number)) {
        return fallback;
    }
    return number;
}

// The frame's pixels in 32-bit colours with their opacity, converted by the
// component (straight, not premultiplied, colours: a pixel's colour must
// not depend on its opacity).
bool ReadPixels(IWICImagingFactory* factory, IWICBitmapFrameDecode* source, PictureFrame& frame,
                std::string& reason) {
    UINT width = 0;
    UINT height = 0;
    if (HRESULT result = source->GetSize(&width, &height); FAILED(result)) {
        return Undecodable(reason, result);
    }
    if (TooLarge(width, height)) {
        reason = TooLargeReason;
        return false;
    }
    if (width == 0 || height == 0) {
        reason = std::string(UndecodableReason) + ": it has no pixels";
        return false;
    }
    ComPointer<IWICFormatConverter> converter;
    HRESULT result = factory->CreateFormatConverter(converter.put());
    if (SUCCEEDED(result)) {
        result =
            converter->Initialize(source, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                  nullptr, 0, WICBitmapPaletteTypeCustom);
    }
    if (FAILED(result)) {
        return Undecodable(reason, result);
    }
    frame.Width = static_cast<std::int32_t>(width);
    frame.Height = static_cast<std::int32_t>(height);
    frame.Pixels.assign(static_cast<std::size_t>(width) * height, 0);
    const UINT stride = width * 4;
    result = converter->CopyPixels(nullptr, stride, stride * height,
                                   reinterpret_cast<BYTE*>(frame.Pixels.data()));
    if (FAILED(result)) {
        return Undecodable(reason, result);
    }
    // Blue, green, red, alpha in memory: red and blue change places.
    for (PicturePixel& pixel : frame.Pixels) {
        pixel = (pixel & 0xFF00FF00u) | (pixel & 0xFF) << 16 | (pixel >> 16 & 0xFF);
    }
    return true;
}

// Where a GIF frame lies on the logical screen, and what becomes of its
// area before the next frame is drawn.
struct FramePlace {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int64_t Disposal = 0; // 2: back to the background, 3: back to before
};

FramePlace PlaceOf(IWICBitmapFrameDecode* frame) {
    ComPointer<IWICMetadataQueryReader> reader;
    if (FAILED(frame->GetMetadataQueryReader(reader.put()))) {
        return {};
    }
    return {static_cast<std::int32_t>(MetadataNumber(reader.get(), L"/imgdesc/Left", 0)),
            static_cast<std::int32_t>(MetadataNumber(reader.get(), L"/imgdesc/Top", 0)),
            MetadataNumber(reader.get(), L"/grctlext/Disposal", 0)};
}

// Draws the frame's pixels over the canvas at the place; its transparent
// pixels (opacity 0) leave what lies under them, and what lies off the
// canvas is cut away.
void DrawOver(PictureFrame& canvas, const PictureFrame& frame, const FramePlace& place) {
    for (std::int32_t y = 0; y < frame.Height; ++y) {
        const std::int32_t to = place.Top + y;
        if (to < 0 || to >= canvas.Height) {
            continue;
        }
        for (std::int32_t x = 0; x < frame.Width; ++x) {
            const std::int32_t across = place.Left + x;
            const PicturePixel pixel = frame.Pixels[static_cast<std::size_t>(y) * frame.Width +
                                                    static_cast<std::size_t>(x)];
            if (across >= 0 && across < canvas.Width && (pixel & OpaquePixel) != 0) {
                canvas.Pixels[static_cast<std::size_t>(to) * canvas.Width +
                              static_cast<std::size_t>(across)] = pixel;
            }
        }
    }
}

// Clears the frame's area of the canvas: both disposals that take a first
// frame away leave nothing under it, since nothing was drawn before it.
void Clear(PictureFrame& canvas, const PictureFrame& frame, const FramePlace& place) {
    for (std::int32_t y = 0; y < frame.Height; ++y) {
        const std::int32_t to = place.Top + y;
        for (std::int32_t x = 0; to >= 0 && to < canvas.Height && x < frame.Width; ++x) {
            const std::int32_t across = place.Left + x;
            if (across >= 0 && across < canvas.Width) {
                canvas.Pixels[static_cast<std::size_t>(to) * canvas.Width +
                              static_cast<std::size_t>(across)] = 0;
            }
        }
    }
}

// The GIF's logical screen: its size as the decoder's metadata gives it,
// else the first frame's extent.
bool LogicalScreen(IWICBitmapDecoder* decoder, const PictureFrame& first, const FramePlace& place,
                   PictureFrame& canvas, std::string& reason) {
    std::int64_t width = 0;
    std::int64_t height = 0;
    ComPointer<IWICMetadataQueryReader> reader;
    if (SUCCEEDED(decoder->GetMetadataQueryReader(reader.put()))) {
        width = MetadataNumber(reader.get(), L"/logscrdesc/Width", 0);
        height = MetadataNumber(reader.get(), L"/logscrdesc/Height", 0);
    }
    if (width == 0 || height == 0) {
        width = place.Left + std::int64_t{first.Width};
        height = place.Top + std::int64_t{first.Height};
    }
    if (TooLarge(width, height)) {
        reason = TooLargeReason;
        return false;
    }
    canvas.Width = static_cast<std::int32_t>(width);
    canvas.Height = static_cast<std::int32_t>(height);
    canvas.Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return true;
}

bool ReadFrame(IWICImagingFactory* factory, IWICBitmapDecoder* decoder, UINT index,
               PictureFrame& frame, FramePlace& place, std::string& reason) {
    ComPointer<IWICBitmapFrameDecode> source;
    if (HRESULT result = decoder->GetFrame(index, source.put()); FAILED(result)) {
        return Undecodable(reason, result);
    }
    place = PlaceOf(source.get());
    return ReadPixels(factory, source.get(), frame, reason);
}

// A GIF as a viewer shows it: the first frame on the logical screen, then
// the second drawn over what the first's disposal leaves.
bool ComposeGif(IWICImagingFactory* factory, IWICBitmapDecoder* decoder, UINT frames,
                DecodedPicture& picture, std::string& reason) {
    PictureFrame first;
    FramePlace firstPlace;
    PictureFrame canvas;
    if (!ReadFrame(factory, decoder, 0, first, firstPlace, reason) ||
        !LogicalScreen(decoder, first, firstPlace, canvas, reason)) {
        return false;
    }
    DrawOver(canvas, first, firstPlace);
    picture.Frames.push_back(canvas);
    if (frames < 2) {
        return true;
    }
    PictureFrame second;
    FramePlace secondPlace;
    if (!ReadFrame(factory, decoder, 1, second, secondPlace, reason)) {
        return false;
    }
    if (firstPlace.Disposal == 2 || firstPlace.Disposal == 3) {
        Clear(canvas, first, firstPlace);
    }
    DrawOver(canvas, second, secondPlace);
    picture.Frames.push_back(std::move(canvas));
    return true;
}

bool Decode(PictureKind kind, std::span<const std::uint8_t> bytes, DecodedPicture& picture,
            std::string& reason) {
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (DeclaredSize(kind, bytes, width, height) && TooLarge(width, height)) {
        reason = TooLargeReason;
        return false;
    }
    ComPointer<IWICImagingFactory> factory;
    if (!MakeImagingFactory(factory)) {
        return Undecodable(reason, WINCODEC_ERR_COMPONENTNOTFOUND);
    }
    ComPointer<IWICStream> stream;
    ComPointer<IWICBitmapDecoder> decoder;
    HRESULT result = factory->CreateStream(stream.put());
    if (SUCCEEDED(result)) {
        result = stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                              static_cast<DWORD>(bytes.size()));
    }
    if (SUCCEEDED(result)) {
        result = factory->CreateDecoder(ContainerOf(kind), nullptr, decoder.put());
    }
    if (SUCCEEDED(result)) {
        result = decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnLoad);
    }
    UINT frames = 0;
    if (SUCCEEDED(result)) {
        result = decoder->GetFrameCount(&frames);
    }
    if (FAILED(result)) {
        return Undecodable(reason, result);
    }
    if (frames == 0) {
        reason = NoFrameReason;
        return false;
    }
    if (kind == PictureKind::Gif) {
        return ComposeGif(factory.get(), decoder.get(), frames, picture, reason);
    }
    PictureFrame frame;
    FramePlace place;
    if (!ReadFrame(factory.get(), decoder.get(), 0, frame, place, reason)) {
        return false;
    }
    picture.Frames.push_back(std::move(frame));
    return true;
}

} // namespace

bool DecodePicture(PictureKind kind, std::span<const std::uint8_t> bytes, DecodedPicture& picture,
                   std::string& reason) {
    picture.Frames.clear();
    if (bytes.size() > MAXDWORD) {
        reason = TooLargeReason;
        return false;
    }
    try {
        if (Decode(kind, bytes, picture, reason)) {
            return true;
        }
    } catch (const std::bad_alloc&) {
        Undecodable(reason, E_OUTOFMEMORY);
    }
    picture.Frames.clear();
    return false;
}

PictureReading ProgramReading(ImportEncoding encoding) {
    return {DecodePicture, encoding == ImportEncoding::Keep ? ImportEncoding::FewestInk : encoding};
}

} // namespace inkswap
