/*
 * Finds the cells to frame and draws the frames. MarkedCells turns the import's list of
 * approximated cells into a bitset and skips any index past CellCount. DrawCellMarks walks that
 * bitset in cell order and draws four one-pixel boxes around each marked cell.
 */
#include "app/cell_marks.h"

#include "drawing/primitives.h"
#include "screen/screen_renderer.h"

namespace inkswap {

CellMarks MarkedCells(const ShellState& shell) {
    CellMarks marks;
    if (!shell.MarkCells || !shell.Picture.Known) {
        return marks;
    }
    for (const std::uint16_t cell : shell.Picture.Import.ApproximatedCells) {
        if (cell < CellCount) {
            marks.set(cell);
        }
    }
    return marks;
}

void DrawCellMark(std::int32_t cell, const ViewLook& look) {
    if (cell < 0 || cell >= CellCount) {
        return;
    }
    const std::int32_t size = CellSize(look.Zoom);
    // cell % ScreenColumns is the column and cell / ScreenColumns the row, each scaled by the
    // cell's size at this zoom.
    const std::int32_t left = PictureLeft(look.Zoom, look.Border) + cell % ScreenColumns * size;
    const std::int32_t top = PictureTop(look.Zoom, look.Border) + cell / ScreenColumns * size;
    // Top, bottom, left and right edges stay inside the cell's square, so neighbouring frames
    // never overlap.
    rook::Box(left, top, size, 1, CellMarkColour);
    rook::Box(left, top + size - 1, size, 1, CellMarkColour);
    rook::Box(left, top, 1, size, CellMarkColour);
    rook::Box(left + size - 1, top, 1, size, CellMarkColour);
}

void DrawCellMarks(const CellMarks& marks, const ViewLook& look) {
    for (std::int32_t cell = 0; cell < CellCount; ++cell) {
        if (marks.test(static_cast<std::size_t>(cell))) {
            DrawCellMark(cell, look);
        }
    }
}

} // namespace inkswap
