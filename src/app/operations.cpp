/*
 * Carries out the Operations menu: undo and redo, correcting all cells or a clicked one, exporting
 * the picture as PNG or GIF, exporting the packed screen, and copying the picture to the
 * clipboard. Every change to the screen goes through shell.History, either as RecordStep with the
 * numbers of the changed cells or as UndoStep and RedoStep. An export proposes a name from the
 * source, the screen index and its extension, asks for a save name and then writes; a failed write
 * shows UnexportedMessage. HandleOperationEvent checks CanChoose before it dispatches, so each
 * command can rely on its item's conditions holding.
 */
#include "app/operations.h"

#include "app/file_commands.h"
#include "app/file_dialogs.h"
#include "app/gif_export.h"
#include "app/menu_items.h"
#include "app/picture_copy.h"
#include "app/png_export.h"
#include "app/screen_display.h"
#include "app/size_correction_command.h"
#include "app/view_menu.h"
#include "container/proposed_name.h"
#include "packing/screen_packer.h"
#include "runtime/file_replacement.h"
#include "screen/correction_history.h"
#include "screen/screen_image.h"
#include "window/event_state.h"
#include "window/keyboard_shortcuts.h"
#include "window/menu.h"
#include "window/window.h"

#include <new>
#include <span>
#include <vector>

namespace inkswap {

namespace {

constexpr std::uint32_t ControlZ = rook::ShortcutControl | 'Z';
constexpr std::uint32_t ControlY = rook::ShortcutControl | 'Y';
constexpr std::uint32_t ControlShiftZ = rook::ShortcutControl | rook::ShortcutShift | 'Z';
constexpr std::uint32_t ControlE = rook::ShortcutControl | 'E';
constexpr std::uint32_t ControlShiftE = rook::ShortcutControl | rook::ShortcutShift | 'E';
constexpr std::uint32_t ControlC = rook::ShortcutControl | 'C';

void CorrectAll(ShellState& shell) {
    std::uint16_t cells[CellCount];
    // The screen is corrected in place first, and cells receives the numbers of the cells changed,
    // at most CellCount of them.
    const std::int32_t count = CorrectAllCells(shell.Screen, cells);
    if (count == 0) {
        return; // every cell has as much paper as ink already
    }
    // All the changed cells go into one step, so a single Undo takes back the whole correction.
    RecordStep(*shell.History, cells, count);
    RedrawKeepingHighlight(shell);
}

void Undo(ShellState& shell) {
    // Nothing is redrawn when there was no step to take back; Redo below does the same.
    if (UndoStep(*shell.History, shell.Screen)) {
        RedrawKeepingHighlight(shell);
    }
}

void Redo(ShellState& shell) {
    if (RedoStep(*shell.History, shell.Screen)) {
        RedrawKeepingHighlight(shell);
    }
}

// What an export writes: its dialog's kind, the extension it proposes and
// the writer.
struct Export {
    SavedKind Kind;
    const char* Extension;
    bool (*Write)(const char* name, const std::uint8_t* screen, const PictureLook& look);
};
constexpr Export PngExport = {SavedKind::PngImage, PngExtension, ExportPng};
constexpr Export GifExport = {SavedKind::GifImage, GifExtension, ExportGif};

void ExportPicture(const ShellState& shell, const Export& export_) {
    Utf8Name proposed{};
    ProposeFileName(SourceName(shell), shell.File, shell.ScreenIndex, export_.Extension,
                    proposed.data(), proposed.size());
    Utf8Name target{};
    if (!AskForSaveName(rook::WindowID(MainWindow), proposed.data(), export_.Kind, target)) {
        return; // Cancel changes nothing
    }
    // Here 1 stands where Copy passes shell.Zoom, so the export does not follow the window's zoom.
    const PictureLook look{ColourView, 1, false, shell.Palette, ShownBorder(shell)};
    if (!export_.Write(target.data(), shell.Screen, look)) {
        ShowError(UnexportedMessage);
    }
}

// The screen packed, written as every file is; false (the file as it was)
// when it could not be written, for want of memory too.
bool WritePackedScreen(const char* name, std::span<const std::uint8_t> screen, Packer packer) {
    // A bad_alloc from PackScreen becomes false, so the caller shows the usual message instead of
    // the exception leaving the event handler.
    try {
        const std::vector<std::uint8_t> packed = PackScreen(screen, packer);
        return rook::ReplaceFileContent(name, packed.data(),
                                        static_cast<std::int32_t>(packed.size()));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void ExportPacked(const ShellState& shell) {
    const PackerInfo& packer = InfoOf(shell.Packing);
    Utf8Name proposed{};
    ProposeFileName(SourceName(shell), shell.File, shell.ScreenIndex, packer.Extension,
                    proposed.data(), proposed.size());
    // Only the RcsZx0 packer gets a dialog kind of its own; every other packer saves as Zx0Stream.
    const SavedKind kind =
        shell.Packing == Packer::RcsZx0 ? SavedKind::RcsZx0Stream : SavedKind::Zx0Stream;
    Utf8Name target{};
    if (!AskForSaveName(rook::WindowID(MainWindow), proposed.data(), kind, target)) {
        return; // Cancel changes nothing
    }
    if (!WritePackedScreen(target.data(), ScreenContent(shell), shell.Packing)) {
        ShowError(UnexportedMessage);
    }
}

void Copy(const ShellState& shell) {
    // The copy uses the window's zoom and the plain flash phase, so flashing cells are copied in
    // one fixed state.
    const ViewLook look{shell.Zoom, false, FlashPhase::Plain, shell.Palette, ShownBorder(shell)};
    if (!CopyPicture(rook::WindowID(MainWindow), shell.Screen, look)) {
        ShowError(UncopiedMessage);
    }
}

} // namespace

void BuildOperationsMenu() {
    rook::MenuTitle("Operations");
    rook::MenuItem(UndoItem, "Undo\tCtrl+Z");
    rook::MenuItem(RedoItem, "Redo\tCtrl+Y");
    rook::MenuBar();
    rook::MenuItem(CorrectAllItem, "Correct All Cells");
    BuildSizeCorrectionItems();
    rook::MenuBar();
    rook::MenuItem(ExportPngItem, "Export PNG...\tCtrl+E");
    rook::MenuItem(ExportGifItem, "Export GIF...\tCtrl+Shift+E");
    rook::MenuItem(ExportPackedItem, "Export Packed...");
    rook::MenuItem(CopyPictureItem, "Copy Picture\tCtrl+C");
}

void EnableOperationShortcuts() {
    rook::AddKeyboardShortcut(MainWindow, ControlZ, UndoItem);
    rook::AddKeyboardShortcut(MainWindow, ControlY, RedoItem);
    // Ctrl+Shift+Z is a second shortcut for Redo, besides the Ctrl+Y shown in the menu.
    rook::AddKeyboardShortcut(MainWindow, ControlShiftZ, RedoItem);
    rook::AddKeyboardShortcut(MainWindow, ControlE, ExportPngItem);
    rook::AddKeyboardShortcut(MainWindow, ControlShiftE, ExportGifItem);
    rook::AddKeyboardShortcut(MainWindow, ControlC, CopyPictureItem);
}

void CorrectClickedCell(ShellState& shell, std::int32_t x, std::int32_t y) {
    // The bounds checks keep the cell number below between 0 and ScreenRows*ScreenColumns-1.
    if (x < 0 || x >= ScreenColumns || y < 0 || y >= ScreenRows ||
        !HasAttributes(shell.File, shell.ScreenIndex)) {
        return; // off the screen, or a bitmap without attributes to swap
    }
    CorrectCell(shell.Screen, x, y);
    // Cells are numbered row by row; for example x=3, y=2 gives 2*ScreenColumns+3.
    const auto cell = static_cast<std::uint16_t>(y * ScreenColumns + x);
    // This function does not redraw, unlike CorrectAll.
    RecordStep(*shell.History, &cell, 1);
}

void HandleOperationEvent(ShellState& shell) {
    if (shell.EventCode != rook::EventMenuAction) {
        return;
    }
    // A shortcut pressed while its item is greyed gives no event; this
    // guards against one that comes from elsewhere all the same.
    const std::int32_t item = rook::EventMenu();
    if (!CanChoose(shell, item)) {
        return;
    }
    // An item of another menu passes CanChoose and reaches default, which does nothing.
    switch (item) {
    case UndoItem:
        Undo(shell);
        break;
    case RedoItem:
        Redo(shell);
        break;
    case CorrectAllItem:
        CorrectAll(shell);
        break;
    case ExportPngItem:
        ExportPicture(shell, PngExport);
        break;
    case ExportGifItem:
        ExportPicture(shell, GifExport);
        break;
    case ExportPackedItem:
        ExportPacked(shell);
        break;
    case CopyPictureItem:
        Copy(shell);
        break;
    default:
        break;
    }
}

} // namespace inkswap
