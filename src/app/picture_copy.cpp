/*
 * Draws the screen's colour picture into a movable global memory block laid out as a packed DIB,
 * then hands that block to the clipboard. PictureBlock sizes the block from the framed width and
 * height at the look's zoom and fills in a BITMAPINFOHEADER. It then points a 24-bit drawing
 * context at the bytes after the header and renders the screen there. CopyPicture opens the
 * clipboard, empties it and sets the block as CF_DIB. On every path that fails before the
 * clipboard accepts the block, the block is freed.
 */
#include "app/picture_copy.h"

#include "drawing/drawing_context.h"
#include "screen/screen_renderer.h"

namespace inkswap {

namespace {

// The picture drawn into a global memory block as a packed DIB: the header,
// then the rows bottom-up, as the drawing layer writes them.
HGLOBAL PictureBlock(const std::uint8_t* screen, const ViewLook& look) {
    // Keeps the look's zoom, palette and border, but sets the flag to false and the flash phase to
    // Plain, so FLASH cells come out in their plain phase.
    const ViewLook copied{look.Zoom, false, FlashPhase::Plain, look.Palette, look.Border};
    const std::int32_t width = FramedWidth(copied.Zoom, copied.Border);
    const std::int32_t height = FramedHeight(copied.Zoom, copied.Border);
    const std::int32_t pitch = rook::RowPitch(width, 24);
    // The block is the header followed directly by pitch times height pixel bytes, with no colour
    // table, since 24-bit BI_RGB needs none; biSizeImage repeats the same count.
    const SIZE_T pixels = static_cast<SIZE_T>(pitch) * static_cast<SIZE_T>(height);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + pixels);
    if (block == nullptr) {
        return nullptr;
    }
    auto* header = static_cast<BITMAPINFOHEADER*>(::GlobalLock(block));
    if (header == nullptr) {
        ::GlobalFree(block);
        return nullptr;
    }
    *header = {};
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<DWORD>(pixels);
    rook::DrawingContext* context = rook::CreateDrawingContext(rook::PixelFormat24Bits);
    if (context != nullptr) {
        context->Width = width;
        context->Height = height;
        context->BitsPerPixel = 24;
        context->Pitch = pitch;
        // The buffer starts just past the header, so rendering writes straight into the locked
        // block.
        context->Buffer = reinterpret_cast<std::uint8_t*>(header + 1);
    }
    // If no context could be made, or drawing could not start, nothing is rendered and the block
    // is freed below.
    const bool drawn = context != nullptr && rook::StartDrawing(context) != 0;
    if (drawn) {
        RenderScreenView(screen, ColourView, NoHighlight, NoHighlight, copied);
        rook::StopDrawing();
    }
    ::GlobalUnlock(block);
    if (!drawn) {
        ::GlobalFree(block);
        return nullptr;
    }
    return block;
}

} // namespace

bool CopyPicture(HWND owner, const std::uint8_t* screen, const ViewLook& look) {
    HGLOBAL block = PictureBlock(screen, look);
    if (block == nullptr) {
        return false;
    }
    if (!::OpenClipboard(owner)) {
        ::GlobalFree(block);
        return false;
    }
    // Once set, the block belongs to the clipboard.
    const bool copied = ::EmptyClipboard() && ::SetClipboardData(CF_DIB, block) != nullptr;
    ::CloseClipboard();
    // When emptying or setting fails, the block still belongs to this code and must be freed; the
    // clipboard may already have been emptied by then.
    if (!copied) {
        ::GlobalFree(block);
    }
    return copied;
}

} // namespace inkswap
