/*
 * Decides, item by item, whether a menu command can act now, and greys the rest. CanChoose answers
 * from the history, the screen and its attributes, the last picture and the zoom. UpdateMenuItems
 * asks it about each item in GreyableItems and packs the answers into a 64-bit mask with one bit
 * per item number. It touches the menu only when that mask differs from shell.GreyedItems, the
 * mask last applied.
 */
#include "app/menu_items.h"

#include "app/file_commands.h"
#include "app/import_commands.h"
#include "app/operations.h"
#include "app/size_correction_command.h"
#include "app/view_menu.h"
#include "screen/correction_history.h"
#include "window/menu.h"

namespace inkswap {

namespace {

// The items that may be greyed.
constexpr std::int32_t GreyableItems[] = {
    UndoItem,        RedoItem,         CorrectAllItem,     ExportPngItem, ExportGifItem,
    CopyPictureItem, NextScreenItem,   PreviousScreenItem, ZoomItem1,     ZoomItem1 + 1,
    ZoomItem1 + 2,   ZoomItem4,        ZoomInItem,         ZoomOutItem,   ImportPictureItem,
    MarkCellsItem,   ExportPackedItem, CorrectForSizeItem};
// Each item number is used as a shift count, so it must stay below 63 to keep clear of the sign
// bit.
static_assert(CorrectForSizeItem < 63, "a bit of an int64 for each greyable item");
static_assert(ExportPackedItem > PackerItemLast, "an item number of its own");

} // namespace

bool CanChoose(const ShellState& shell, std::int32_t item) {
    switch (item) {
    case UndoItem:
        return CanUndo(*shell.History);
    case RedoItem:
        return CanRedo(*shell.History);
    case CorrectAllItem:
    case CorrectForSizeItem:
    case ImportPictureItem:
        return HasScreen(shell) && HasAttributes(shell.File, shell.ScreenIndex);
    case ExportPngItem:
    case ExportGifItem:
    case ExportPackedItem:
    case CopyPictureItem:
        return HasScreen(shell);
    case MarkCellsItem:
        return shell.Picture.Known && !shell.Picture.Import.ApproximatedCells.empty();
    case NextScreenItem:
        return HasNextScreen(shell);
    case PreviousScreenItem:
        return HasPreviousScreen(shell);
    case ZoomInItem:
        return shell.Zoom < LargestZoom && ZoomFits(shell, shell.Zoom + 1);
    case ZoomOutItem:
        return shell.Zoom > SmallestZoom;
    default:
        break;
    }
    // The zoom items are numbered consecutively; for example ZoomItem1 + 2 asks about zoom
    // SmallestZoom + 2.
    if (item >= ZoomItem1 && item <= ZoomItem4) {
        return ZoomFits(shell, item - ZoomItem1 + SmallestZoom);
    }
    // Any item not handled above, such as the encoding radio items, counts as choosable.
    return true;
}

void UpdateMenuItems(ShellState& shell) {
    std::int64_t greyed = 0;
    for (std::int32_t item : GreyableItems) {
        // For example, Undo (item 3) with nothing to take back sets bit 3, giving the value 8.
        greyed |= CanChoose(shell, item) ? 0 : std::int64_t{1} << item;
    }
    // Only a change is passed on: this runs after every event.
    if (greyed == shell.GreyedItems) {
        return;
    }
    for (std::int32_t item : GreyableItems) {
        // Here 1 greys an item and 0 enables it; once the mask has changed, every greyable item is
        // set again, not only those that changed.
        rook::DisableMenuItem(FileMenu, item, (greyed & (std::int64_t{1} << item)) != 0 ? 1 : 0);
    }
    shell.GreyedItems = greyed;
}

} // namespace inkswap
