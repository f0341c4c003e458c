#pragma once
// Which menu items can do something at the moment. The others are greyed,
// so that neither the menu nor their shortcuts offer them: Undo and Redo
// with nothing to take back or do again, Correct All Cells, Correct for
// Size, Import Picture, the exports and Copy Picture before there is a
// screen to work on (from a file or a picture), Correct All Cells, Correct
// for Size and Import Picture on a screen without attributes, Next Screen
// and Previous Screen where the file has no screen after or before the
// one shown, a zoom whose window would not fit the work area of its
// monitor, Mark Approximated Cells when the last picture approximated
// none.

#include "app/shell.h"

#include <cstdint>

namespace inkswap {

// Whether the item of this number can do something now; items that always
// can are not greyed.
bool CanChoose(const ShellState& shell, std::int32_t item);

// Greys the items that can do nothing now and makes the others choosable.
void UpdateMenuItems(ShellState& shell);

} // namespace inkswap
