#pragma once
// The frames View > Mark Approximated Cells draws in the colour view
// around the cells the last picture's import approximated: a line one
// screen pixel wide along the inside of each cell's edge, in orange, a
// colour no Spectrum cell shows, so that a frame stands out on every cell
// and apart from the grid's blue.

#include "app/shell.h"
#include "drawing/drawing_context.h"
#include "screen/screen_image.h"
#include "screen/screen_renderer.h"

#include <bitset>
#include <cstdint>

namespace inkswap {

inline constexpr rook::Colour CellMarkColour = rook::RGB(255, 128, 0);

// A bit for each cell, by linear index.
using CellMarks = std::bitset<CellCount>;

// The cells framed now: those the last picture opened or imported
// approximated, while View > Mark Approximated Cells is on; else none.
CellMarks MarkedCells(const ShellState& shell);

// Frames the cell (linear index) at the look's zoom, inside its border, in
// the current drawing context; a cell off the screen is left alone.
void DrawCellMark(std::int32_t cell, const ViewLook& look);

// Frames every marked cell.
void DrawCellMarks(const CellMarks& marks, const ViewLook& look);

} // namespace inkswap
