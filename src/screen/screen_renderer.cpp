// The renderer walks the bitmap in memory order: third by third, pixel line
// by pixel line, cell by cell, bit by bit, one Box per Spectrum pixel (the
// 32 cells of a pixel row handed over together, as BoxesOfBits), then the
// vertical grid lines left to right and the horizontal ones top to bottom,
// then the border's four bands (over the grid lines' far ends, which reach
// one pixel beyond the picture). The 32 bitmap bytes of a pixel row lie
// side by side in memory, and so do the 32 attributes of their cells; the
// colours of every attribute in every palette come from a table made at
// compile time, chosen once a render.

#include "screen/screen_renderer.h"

#include "drawing/primitives.h"
#include "runtime/memory_block.h"

#include <array>
#include <cstddef>

namespace inkswap {

namespace {

constexpr std::int32_t Thirds = 3;
constexpr std::int32_t CellsPerThird = 256;
constexpr std::int32_t RowsPerThird = 8;
constexpr std::int32_t ThirdBitmapStride = 2048;
constexpr std::int32_t PlainAttribute = 7; // the bitmap view: ink 7, paper 0, not bright

using AttributeTable = std::array<rook::BitPalette, 256>;

// Paper and ink of every attribute byte in a palette, packed for
// BoxesOfBits.
constexpr AttributeTable MakeAttributeTable(DisplayPalette palette) {
    AttributeTable table{};
    for (std::int32_t attribute = 0; attribute < 256; ++attribute) {
        const CellColours colours = AttributeColours(attribute, palette);
        table[static_cast<std::size_t>(attribute)] =
            rook::MakeBitPalette(colours.Paper, colours.Ink);
    }
    return table;
}

constexpr std::array<AttributeTable, DisplayPaletteCount> AttributeTables = [] {
    std::array<AttributeTable, DisplayPaletteCount> tables{};
    for (std::int32_t palette = 0; palette < DisplayPaletteCount; ++palette) {
        tables[static_cast<std::size_t>(palette)] =
            MakeAttributeTable(static_cast<DisplayPalette>(palette));
    }
    return tables;
}();

// The table the view's cells are drawn from: the bitmap view's grey and
// black are Inkswap's in every palette.
const AttributeTable& TableOf(ScreenView view, DisplayPalette palette) {
    const DisplayPalette shown = view == BitmapView ? DisplayPalette::Inkswap : palette;
    return AttributeTables[static_cast<std::size_t>(shown)];
}

// Where the picture lies in the output.
struct Origin {
    std::int32_t Left;
    std::int32_t Top;
};

Origin OriginOf(const ViewLook& look) {
    return {PictureLeft(look.Zoom, look.Border), PictureTop(look.Zoom, look.Border)};
}

void DrawGrid(const ViewLook& look, Origin origin) {
    const std::int32_t cell = CellSize(look.Zoom);
    const rook::Colour colour = GridColour(look.Palette);
    const std::int32_t right = origin.Left + ScreenColumns * cell;
    const std::int32_t bottom = origin.Top + ScreenRows * cell;
    for (std::int32_t i = 0; i < ScreenColumns; ++i) {
        const std::int32_t x = origin.Left + i * cell;
        rook::LineXY(x, origin.Top, x, bottom, colour);
    }
    for (std::int32_t j = 0; j < ScreenRows; ++j) {
        const std::int32_t y = origin.Top + j * cell;
        rook::LineXY(origin.Left, y, right, y, colour);
    }
}

// The bands above and below the picture, then left and right of it.
void DrawBorder(const ViewLook& look, Origin origin) {
    const rook::Colour colour = PaletteColour(look.Palette, look.Border, false);
    const std::int32_t width = FramedWidth(look.Zoom, look.Border);
    const std::int32_t height = ScreenHeight * look.Zoom;
    rook::Box(0, 0, width, origin.Top, colour);
    rook::Box(0, origin.Top + height, width, origin.Top, colour);
    rook::Box(0, origin.Top, origin.Left, height, colour);
    rook::Box(origin.Left + ScreenWidth * look.Zoom, origin.Top, origin.Left, height, colour);
}

// The attribute a cell is drawn with in the view: the bitmap view's plain
// one, or the cell's own in the flash phase; inverted when highlighted.
std::int32_t ShownAttribute(const std::uint8_t* bytes, ScreenView view, const ViewLook& look,
                            std::int32_t cell, bool highlighted) {
    std::int32_t attribute = PlainAttribute;
    if (view != BitmapView) {
        attribute = FlashedAttribute(rook::PeekB(bytes + AttributeStart + cell) & 0xFF, look.Flash);
    }
    return highlighted ? 255 - attribute : attribute;
}

} // namespace

// Computed in 64 bits: any arguments whose true index y * 32 + x lies in
// 0..767 select that cell.
std::int32_t HighlightedCell(std::int32_t x, std::int32_t y) {
    const std::int64_t index = std::int64_t{y} * ScreenColumns + x;
    return index >= 0 && index < CellCount ? static_cast<std::int32_t>(index) : -1;
}

void RenderScreenView(const void* screen, ScreenView view, std::int32_t x, std::int32_t y,
                      const ViewLook& look) {
    const auto* bytes = static_cast<const std::uint8_t*>(screen);
    const std::int32_t highlight = HighlightedCell(x, y);
    const AttributeTable& table = TableOf(view, look.Palette);
    const Origin origin = OriginOf(look);
    // Each cell's colours once: the eight pixel rows of a cell row share them.
    rook::BitPalette palettes[CellCount];
    for (std::int32_t cell = 0; cell < CellCount; ++cell) {
        const std::int32_t attribute = ShownAttribute(bytes, view, look, cell, highlight == cell);
        palettes[cell] = table[static_cast<std::size_t>(attribute)];
    }
    for (std::int32_t third = 0; third < Thirds; ++third) {
        for (std::int32_t line = 0; line < 8; ++line) {
            for (std::int32_t row = 0; row < RowsPerThird; ++row) {
                const std::int32_t first = third * CellsPerThird + row * ScreenColumns;
                const std::uint8_t* pixels = bytes + row * ScreenColumns + line * PixelLineStride +
                                             third * ThirdBitmapStride;
                const std::int32_t top = (third * RowsPerThird + row) * 8 + line;
                rook::BoxesOfBits(origin.Left, origin.Top + top * look.Zoom, pixels,
                                  palettes + first, ScreenColumns, look.Zoom);
            }
        }
    }
    if (look.Grid) {
        DrawGrid(look, origin);
    }
    if (HasBorder(look.Border)) {
        DrawBorder(look, origin);
    }
}

// The cell's eight pixel lines, then the two grid lines that cross it: the
// vertical one along its left edge and the horizontal one along its top.
// The grid's other lines only touch other cells.
void RenderScreenCell(const void* screen, ScreenView view, std::int32_t column, std::int32_t row,
                      std::int32_t x, std::int32_t y, const ViewLook& look) {
    if (column < 0 || column >= ScreenColumns || row < 0 || row >= ScreenRows) {
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(screen);
    const std::int32_t index = row * ScreenColumns + column;
    const std::int32_t attribute =
        ShownAttribute(bytes, view, look, index, HighlightedCell(x, y) == index);
    const rook::BitPalette* palette =
        &TableOf(view, look.Palette)[static_cast<std::size_t>(attribute)];
    const std::int32_t first = CellBitmapOffset(column, row);
    const std::int32_t cell = CellSize(look.Zoom);
    const Origin origin = OriginOf(look);
    const std::int32_t left = origin.Left + column * cell;
    const std::int32_t top = origin.Top + row * cell;
    for (std::int32_t line = 0; line < 8; ++line) {
        const auto bits =
            static_cast<std::uint8_t>(rook::PeekB(bytes + first + line * PixelLineStride));
        rook::BoxesOfBits(left, top + line * look.Zoom, &bits, palette, 1, look.Zoom);
    }
    if (look.Grid) {
        const rook::Colour grid = GridColour(look.Palette);
        rook::LineXY(left, top, left, top + cell - 1, grid);
        rook::LineXY(left, top, left + cell - 1, top, grid);
    }
    rook::MarkDrawnArea(left, top, cell, cell);
}

} // namespace inkswap
