/*
 * Carries out the import part of the File menu: Import Picture..., the Import Encoding radio
 * submenu and Ctrl+I. EncodingItems ties each radio item number to an ImportEncoding and its menu
 * text. That table is walked to build the submenu, to turn a menu event into an encoding, and to
 * mark the stored or chosen encoding. An import decodes the chosen picture into a PictureImport,
 * copies its screen over the shown one, records that as one step in shell.History, and keeps what
 * the picture made in shell.Picture through NotePicture.
 */
#include "app/import_commands.h"

#include "app/file_commands.h"
#include "app/file_dialogs.h"
#include "app/menu_items.h"
#include "app/picture_decoding.h"
#include "app/screen_display.h"
#include "app/settings.h"
#include "app/view_menu.h"
#include "container/picture_file.h"
#include "screen/correction_history.h"
#include "window/event_state.h"
#include "window/keyboard_shortcuts.h"
#include "window/menu.h"
#include "window/window.h"

#include <array>
#include <cstring>

namespace inkswap {

namespace {

constexpr std::uint32_t ControlI = rook::ShortcutControl | 'I';

struct EncodingItem {
    std::int32_t Item;
    ImportEncoding Encoding;
    const char* Text;
};
// The entries are in item-number order, so the submenu runs from FewestInkItem to
// KeepEncodingItem, the range SetMenuRadioItem works on.
constexpr EncodingItem EncodingItems[] = {
    {FewestInkItem, ImportEncoding::FewestInk, "Fewest Ink Pixels"},
    {DarkerPaperItem, ImportEncoding::DarkerPaper, "Darker Colour as Paper"},
    {KeepEncodingItem, ImportEncoding::Keep, "Keep the Screen's Encoding"},
};

void MarkEncoding(const ShellState& shell) {
    for (const EncodingItem& item : EncodingItems) {
        if (item.Encoding == shell.Encoding) {
            // The radio call checks item.Item and clears the other items of the range; an encoding
            // with no entry leaves the marks as they were.
            rook::SetMenuRadioItem(FileMenu, FewestInkItem, KeepEncodingItem, item.Item);
        }
    }
}

void ChooseEncoding(ShellState& shell, ImportEncoding encoding) {
    shell.Encoding = encoding;
    StoreImportEncoding(encoding); // not remembered: it still holds for this run
    MarkEncoding(shell);
}

// The dialog starts where the last picture came from, or in the screen's
// folder.
const char* StartingPath(const ShellState& shell) {
    return shell.Picture.Known ? shell.Picture.Path.c_str() : SourceName(shell);
}

// The chosen picture replaces the screen shown, with the encoding chosen
// and that screen as the one replaced, as one step; a picture refused
// changes nothing.
void ImportPicture(ShellState& shell) {
    Utf8Name chosen{};
    if (!AskForPicture(rook::WindowID(MainWindow), StartingPath(shell), chosen)) {
        return; // Cancel changes nothing
    }
    PictureImport import;
    // The shown screen is passed along with the encoding, so the result can depend on it, as Keep
    // the Screen's Encoding requires.
    const Refusal refusal = LoadPicture(chosen.data(), ProgramReading(shell.Encoding),
                                        shell.Encoding, shell.Screen, import);
    if (refusal.Kind != RefusalKind::None) {
        ShowRefusal(refusal);
        return;
    }
    // The whole old screen is kept so the history gets both its before and after; the copy of
    // ScreenFileSize bytes takes import.Screen to hold at least that many.
    std::array<std::uint8_t, ScreenFileSize> before;
    std::memcpy(before.data(), shell.Screen, before.size());
    std::memcpy(shell.Screen, import.Screen.data(), before.size());
    RecordScreenStep(*shell.History, before.data(), shell.Screen);
    // false: the picture went into the screen shown rather than being opened as a new screen.
    NotePicture(shell, chosen.data(), import, false);
    RedrawKeepingHighlight(shell);
}

} // namespace

void BuildImportItems() {
    rook::MenuItem(ImportPictureItem, "Import Picture...\tCtrl+I");
    rook::OpenSubMenu("Import Encoding");
    for (const EncodingItem& item : EncodingItems) {
        rook::MenuItem(item.Item, item.Text);
    }
    rook::CloseSubMenu();
}

void EnableImportShortcuts() {
    rook::AddKeyboardShortcut(MainWindow, ControlI, ImportPictureItem);
}

void TakeStoredEncoding(ShellState& shell) {
    shell.Encoding = StoredImportEncoding();
    MarkEncoding(shell);
}

void HandleImportEvent(ShellState& shell) {
    if (shell.EventCode != rook::EventMenuAction) {
        return;
    }
    const std::int32_t item = rook::EventMenu();
    // CanChoose is asked only for the import item, which needs a screen with attributes; the
    // encoding items can always be chosen.
    if (item == ImportPictureItem && CanChoose(shell, item)) {
        ImportPicture(shell);
        return;
    }
    // Items of other menus match no entry and are left to their own handlers.
    for (const EncodingItem& encoding : EncodingItems) {
        if (item == encoding.Item) {
            ChooseEncoding(shell, encoding.Encoding);
        }
    }
}

void NotePicture(ShellState& shell, const char* path, const PictureImport& import, bool opened) {
    shell.Picture.Known = true;
    shell.Picture.Opened = opened;
    shell.Picture.Path = path;
    shell.Picture.Import = import;
    shell.SizeNote.clear(); // the picture's note is the newer
    // Marking is only switched on when there are cells to mark; a picture without approximations
    // leaves MarkCells as it was.
    if (!import.ApproximatedCells.empty()) {
        shell.MarkCells = true;
        MarkViewItems(shell);
    }
}

void ForgetPicture(ShellState& shell) {
    // Resetting Picture clears Known, which makes CanChoose grey Mark Approximated Cells.
    shell.Picture = PictureFacts{};
    shell.SizeNote.clear();
}

} // namespace inkswap
