/*
 * Works out where each gadget sits and how large the client area is, from the zoom, the DPI, the
 * canvas border, the menu bar and whether the pictures are framed. The pictures keep their zoomed
 * pixel size, while the gaps and the check boxes scale with the DPI.
 */
#include "app/window_layout.h"

#include "platform/win32/dpi.h"
#include "screen/screen_renderer.h"

namespace inkswap {

WindowLayout LayoutFor(std::int32_t zoom, std::int32_t dpi, std::int32_t border,
                       std::int32_t menuBar, bool framed) {
    const auto scaled = [dpi](std::int32_t value) {
        return rook::win32::ScaleForDpi(value, static_cast<UINT>(dpi));
    };
    // Any colour stands for the border: only its size matters here.
    const std::int32_t frame = framed ? 0 : Borderless;
    const std::int32_t width = FramedWidth(zoom, frame);
    const std::int32_t height = FramedHeight(zoom, frame);
    const std::int32_t top = scaled(CorrectModeBoxPlacement.Height);
    // The colour canvas starts past the bitmap canvas and both of its borders, plus a 14-pixel gap
    // at 96 DPI. At 2x with a 512-pixel picture and a 2-pixel border, that is 512 + 4 + 14 = 530,
    // the X of ColourCanvasPlacement.
    const std::int32_t colourLeft = width + 2 * border + scaled(14);
    const std::int32_t statusTop = top + height + 2 * border + scaled(2);
    const std::int32_t picturesRight = colourLeft + width + 2 * border;
    WindowLayout layout{};
    layout.BitmapCanvas = {0, top, width, height};
    layout.ColourCanvas = {colourLeft, top, width, height};
    layout.CorrectModeBox = {scaled(10), 0, scaled(270), top};
    layout.GridBox = {scaled(280), 0, scaled(270), top};
    layout.StatusLine = {scaled(10), statusTop, picturesRight - scaled(14), scaled(20)};
    layout.ClientWidth = picturesRight + scaled(27);
    // The menu bar's height is added because it takes that much from the client area.
    layout.ClientHeight = statusTop + scaled(20) + scaled(10) + menuBar;
    return layout;
}

} // namespace inkswap
