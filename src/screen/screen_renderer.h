#pragma once
// The screen renderer paints a screen image into the current drawing
// context, every Spectrum pixel a zoom x zoom box (2 x 2 unless asked
// otherwise), the whole picture 256 zoom x 192 zoom from (0, 0), clipped to
// the output. With a border the picture lies inside a frame of one colour,
// 32 Spectrum pixels wide left and right and 24 high above and below
// (320 x 240 Spectrum pixels in all), from (32 zoom, 24 zoom).
//
// Positions: cells (columns, rows, the highlight) always count from the
// picture's top-left cell; a canvas position is turned into one by taking
// off PictureLeft and PictureTop first.

#include "screen/display_palette.h"
#include "screen/screen_image.h"

#include <cstdint>

namespace inkswap {

enum ScreenView : std::int32_t {
    BitmapView = 0, // the bitmap alone: grey (127,127,127) ink on black in every palette
    ColourView = 1, // the picture in its real colours, in the palette
};

inline constexpr std::int32_t NoHighlight = -1;
inline constexpr std::int32_t SmallestZoom = 1;
inline constexpr std::int32_t LargestZoom = 4;
inline constexpr std::int32_t DefaultZoom = 2;

// The border's size in Spectrum pixels: left and right, above and below.
inline constexpr std::int32_t ViewBorderWidth = 32;
inline constexpr std::int32_t ViewBorderHeight = 24;
inline constexpr std::int32_t Borderless = -1;

// How a view is drawn: each Spectrum pixel a Zoom x Zoom box (1 to 4), a
// line in the palette's bright blue along every cell edge when Grid is
// set, in the colour view the flashing cells in the phase Flash and the
// colours of the palette, and the border in colour number Border (0..7,
// never bright, in the palette; any other value: no border). The palette
// colours the grid and the border of the bitmap view too, never its grey
// and black.
struct ViewLook {
    std::int32_t Zoom = DefaultZoom;
    bool Grid = false;
    FlashPhase Flash = FlashPhase::Plain;
    DisplayPalette Palette = DisplayPalette::Inkswap;
    std::int32_t Border = Borderless;
};

// Whether a look's Border draws one.
constexpr bool HasBorder(std::int32_t border) {
    return border >= 0 && border <= 7;
}

// A cell's size in output pixels at the zoom.
constexpr std::int32_t CellSize(std::int32_t zoom) {
    return 8 * zoom;
}

// Where the picture's top-left corner lies in the output at the zoom:
// (0, 0), or with a border (32 zoom, 24 zoom).
constexpr std::int32_t PictureLeft(std::int32_t zoom, std::int32_t border) {
    return HasBorder(border) ? ViewBorderWidth * zoom : 0;
}

constexpr std::int32_t PictureTop(std::int32_t zoom, std::int32_t border) {
    return HasBorder(border) ? ViewBorderHeight * zoom : 0;
}

// The whole view's size in output pixels: 256 x 192 zoom, or with a border
// 320 x 240 zoom.
constexpr std::int32_t FramedWidth(std::int32_t zoom, std::int32_t border) {
    return ScreenWidth * zoom + 2 * PictureLeft(zoom, border);
}

constexpr std::int32_t FramedHeight(std::int32_t zoom, std::int32_t border) {
    return ScreenHeight * zoom + 2 * PictureTop(zoom, border);
}

// Draws the whole view, border included, into the current drawing
// context. The cell whose linear index is y * 32 + x is drawn with the
// attribute it shows inverted (NoHighlight, NoHighlight selects none); the
// grid draws blue lines over the picture at every cell edge. The bitmap
// view never flashes.
void RenderScreenView(const void* screen, ScreenView view, std::int32_t x, std::int32_t y,
                      const ViewLook& look);

// The same at 2 x 2 without flashing, with or without the grid.
inline void RenderScreenView(const void* screen, ScreenView view, std::int32_t x, std::int32_t y,
                             bool grid) {
    RenderScreenView(screen, view, x, y, ViewLook{DefaultZoom, grid, FlashPhase::Plain});
}

// The linear index of the cell that RenderScreenView highlights for (x, y),
// or -1 for none.
std::int32_t HighlightedCell(std::int32_t x, std::int32_t y);

// Draws one cell, column 0..31 and row 0..23 (anything else draws nothing),
// at its place in the output (inside the border when the look has one)
// with the pixels that RenderScreenView(screen, view, x, y, look) gives
// it, grid lines included, and notes the cell's area as the area drawn
// (MarkDrawnArea).
void RenderScreenCell(const void* screen, ScreenView view, std::int32_t column, std::int32_t row,
                      std::int32_t x, std::int32_t y, const ViewLook& look);

} // namespace inkswap
