/*
 * Lets the keyboard move a highlight over the screen's cells and correct the highlighted one.
 * EnableCellKeys binds each arrow key and Return in the table to a menu item of the main window,
 * so a key press arrives as a menu event. HandleCellKeys finds that item in the same table and
 * either steps the highlight by the row's Dx and Dy or corrects the cell. The highlight lives in
 * shell.X, shell.Y and shell.CellKnown.
 */
#include "app/cell_keys.h"

#include "app/operations.h"
#include "app/screen_display.h"
#include "screen/screen_image.h"
#include "window/event_state.h"
#include "window/keyboard_shortcuts.h"

#include <algorithm>

namespace inkswap {

namespace {

struct CellKey {
    std::uint32_t Key;
    std::int32_t Item;
    std::int32_t Dx;
    std::int32_t Dy;
};
constexpr CellKey CellKeys[] = {
    {VK_LEFT, CellLeftItem, -1, 0}, {VK_RIGHT, CellRightItem, 1, 0},    {VK_UP, CellUpItem, 0, -1},
    {VK_DOWN, CellDownItem, 0, 1},  {VK_RETURN, CorrectCellItem, 0, 0},
};

bool IsOnScreen(std::int32_t x, std::int32_t y) {
    return x >= 0 && x < ScreenColumns && y >= 0 && y < ScreenRows;
}

// The highlight one cell further, kept on the screen.
void MoveCell(ShellState& shell, std::int32_t dx, std::int32_t dy) {
    // Before any cell is known the step starts from the top-left cell, so a first Right lands on
    // (1,0). A stored position off the screen is pulled back onto it before stepping.
    const std::int32_t x = shell.CellKnown ? std::clamp(shell.X, 0, ScreenColumns - 1) : 0;
    const std::int32_t y = shell.CellKnown ? std::clamp(shell.Y, 0, ScreenRows - 1) : 0;
    shell.X = std::clamp(x + dx, 0, ScreenColumns - 1);
    shell.Y = std::clamp(y + dy, 0, ScreenRows - 1);
    shell.CellKnown = true;
    ShowPointerCell(shell, shell.X, shell.Y);
}

void CorrectHighlightedCell(ShellState& shell) {
    // Out of Correct Mode the cell is only looked at.
    if (!shell.CellKnown || !IsOnScreen(shell.X, shell.Y) || !IsCorrectMode()) {
        return;
    }
    CorrectClickedCell(shell, shell.X, shell.Y);
    RedrawScreen(shell, shell.X, shell.Y);
}

} // namespace

void EnableCellKeys() {
    for (const CellKey& key : CellKeys) {
        rook::AddKeyboardShortcut(MainWindow, key.Key, key.Item);
    }
}

void HandleCellKeys(ShellState& shell) {
    if (shell.EventCode != rook::EventMenuAction) {
        return;
    }
    const std::int32_t item = rook::EventMenu();
    for (const CellKey& key : CellKeys) {
        if (key.Item != item) {
            continue;
        }
        // Return's row has a zero step. It is told apart by its item, not by its step.
        if (item == CorrectCellItem) {
            CorrectHighlightedCell(shell);
        } else {
            MoveCell(shell, key.Dx, key.Dy);
        }
        return;
    }
}

} // namespace inkswap
