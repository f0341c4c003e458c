/*
 * Helpers for the picture exports, built on the Windows Imaging Component. They create the imaging
 * factory, make an encoder frame in a required pixel format, copy an in-memory stream into a byte
 * vector, and run a caller-supplied encoder whose bytes then become a file's new content through
 * ReplaceFileContent. Each helper reports failure as false rather than passing back an HRESULT.
 */
#include "app/imaging.h"

#include "runtime/file_replacement.h"
#include "screen/screen_image.h"

#include <climits>
#include <cstddef>
#include <new>

namespace inkswap {

bool MakeImagingFactory(rook::win32::ComPointer<IWICImagingFactory>& factory) {
    // This needs COM initialised on the calling thread, and only an in-process server is accepted.
    return SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IWICImagingFactory,
                                        reinterpret_cast<void**>(factory.put())));
}

bool NewPictureFrame(IWICBitmapEncoder* encoder, WICPixelFormatGUID format, std::int32_t width,
                     std::int32_t height, rook::win32::ComPointer<IWICBitmapFrameEncode>& frame) {
    rook::win32::ComPointer<IPropertyBag2> options;
    // SetPixelFormat may overwrite format with the nearest format the codec supports, so the
    // requested one is kept for the comparison below.
    const WICPixelFormatGUID wanted = format;
    if (FAILED(encoder->CreateNewFrame(frame.put(), options.put())) ||
        FAILED(frame->Initialize(options.get())) ||
        FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) ||
        FAILED(frame->SetPixelFormat(&format))) {
        return false;
    }
    // A codec that substitutes its own format still succeeds on every call, but format then
    // differs from wanted and the result is false.
    return format == wanted;
}

bool StreamBytes(IStream* stream, std::vector<BYTE>& bytes) {
    STATSTG facts{};
    // The size is capped at INT_MAX because the bytes' length reaches ReplaceFileContent as an
    // int32.
    if (FAILED(stream->Stat(&facts, STATFLAG_NONAME)) || facts.cbSize.QuadPart > INT_MAX) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(facts.cbSize.QuadPart));
    // Reading starts at offset zero, whatever the stream's current position is.
    const LARGE_INTEGER start{};
    ULONG read = 0;
    // A short read counts as failure, so on false the content of bytes is not to be used.
    return SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) &&
           SUCCEEDED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) &&
           read == bytes.size();
}

bool WriteEncodedPicture(const char* name, const std::uint8_t* screen, const PictureLook& look,
                         bool (*encode)(const std::uint8_t* screen, const PictureLook& look,
                                        std::vector<BYTE>& bytes)) {
    // The try also covers allocations inside encode, not only this vector.
    try {
        std::vector<BYTE> bytes;
        if (!encode(screen, look, bytes)) {
            return false;
        }
        return rook::ReplaceFileContent(name, bytes.data(),
                                        static_cast<std::int32_t>(bytes.size()));
    } catch (const std::bad_alloc&) {
        return false; // no room for the picture's bytes: nothing was written
    }
}

} // namespace inkswap
