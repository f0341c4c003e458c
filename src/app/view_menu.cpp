/*
 * Builds the View menu and its shortcuts, reads the stored look, packer and zoom at start-up, and
 * handles the View events. The zooms the window may use come from shell.FittingZooms, which holds
 * one bit per zoom whose layout fits. It is recomputed whenever the DPI, the border or the
 * window's position changes, and ZoomFits reads it. Each choice sets the shell's field, stores the
 * setting where there is one, updates the menu marks and redraws with the highlight kept. Size
 * changes also call ApplyLayout and ForgetShownScreen before the redraw.
 */
#include "app/view_menu.h"

#include "app/file_commands.h"
#include "app/gadget_font.h"
#include "app/menu_items.h"
#include "app/screen_display.h"
#include "app/settings.h"
#include "container/status_line.h"
#include "gadget/canvas.h"
#include "gadget/gadget.h"
#include "platform/win32/dpi.h"
#include "window/event_state.h"
#include "window/keyboard_shortcuts.h"
#include "window/menu.h"
#include "window/window.h"
#include "window/window_timer.h"

#include <iterator>
#include <string>

namespace inkswap {

namespace {

constexpr std::uint32_t Control = rook::ShortcutControl;

struct ViewShortcut {
    std::uint32_t Keys;
    std::int32_t Item;
};
// Plus and minus map to zoom in and out from both the main keyboard and the numeric keypad; F and
// B take no modifier.
constexpr ViewShortcut ViewShortcuts[] = {
    {Control | '1', ZoomItem1},
    {Control | '2', ZoomItem1 + 1},
    {Control | '3', ZoomItem1 + 2},
    {Control | '4', ZoomItem4},
    {Control | VK_OEM_PLUS, ZoomInItem},
    {Control | VK_ADD, ZoomInItem},
    {Control | VK_OEM_MINUS, ZoomOutItem},
    {Control | VK_SUBTRACT, ZoomOutItem},
    {'F', FlashItem},
    {'B', BorderItem},
};

// Indexed by zoom - SmallestZoom; the text after the tab is the shortcut shown in the menu.
constexpr const char* ZoomTexts[] = {"Zoom 1x\tCtrl+1", "Zoom 2x\tCtrl+2", "Zoom 3x\tCtrl+3",
                                     "Zoom 4x\tCtrl+4"};

std::int32_t CanvasBorder(std::int32_t dpi) {
    // The canvas edge width for that DPI, passed to LayoutFor.
    return rook::win32::SystemMetricForDpi(SM_CXEDGE, static_cast<UINT>(dpi));
}

// The height the menu bar takes from the window's client area, measured:
// the outer height less the frame's and the client area's (a narrow
// window's bar may wrap onto a second row).
std::int32_t MenuBarTaken(std::int32_t dpi) {
    HWND window = rook::WindowID(MainWindow);
    RECT outer{};
    RECT client{};
    // If either rectangle can't be read, the layout gets no menu bar height.
    if (!::GetWindowRect(window, &outer) || !::GetClientRect(window, &client)) {
        return 0;
    }
    RECT frame{};
    const auto style = static_cast<DWORD>(::GetWindowLongPtrA(window, GWL_STYLE));
    const auto extended = static_cast<DWORD>(::GetWindowLongPtrA(window, GWL_EXSTYLE));
    // The frame is computed with no menu, so whatever is left of the outer height belongs to the
    // menu bar.
    rook::win32::AdjustWindowRectForDpi(frame, style, false, extended, static_cast<UINT>(dpi));
    // Example: an outer height of 640, a frame of 39 and a client height of 580 leave 21 for the
    // bar.
    const LONG taken = (outer.bottom - outer.top) - (frame.bottom - frame.top) - client.bottom;
    // A negative remainder is clamped to 0.
    return taken > 0 ? taken : 0;
}

// The palettes' items, in DisplayPalette's order.
constexpr const char* PaletteTexts[] = {"Inkswap", "Emulator (0xC0)", "Emulator (0xCD)",
                                        "Emulator (0xD7)", "Greyscale"};
// Keeps the menu texts in step with the palette count used to build the submenu.
static_assert(std::size(PaletteTexts) == DisplayPaletteCount, "an item for each palette");

// A linear search over Packers; a packer matching no item falls back to the first one.
std::int32_t PackerItemOf(Packer packer) {
    for (std::int32_t item = PackerItem0; item <= PackerItemLast; ++item) {
        if (Packers[item - PackerItem0].Kind == packer) {
            return item;
        }
    }
    return PackerItem0;
}

WindowLayout LayoutAt(std::int32_t zoom, std::int32_t dpi, bool framed) {
    return LayoutFor(zoom, dpi, CanvasBorder(dpi), MenuBarTaken(dpi), framed);
}

// Tests each zoom's whole layout, border included, as rook::WindowSizeFits judges it. Example: if
// zooms 1 to 3 fit, the mask is 2|4|8 = 14.
void FindFittingZooms(ShellState& shell) {
    shell.FittingZooms = 0;
    for (std::int32_t zoom = SmallestZoom; zoom <= LargestZoom; ++zoom) {
        const WindowLayout layout = LayoutAt(zoom, shell.Dpi, shell.Border);
        if (rook::WindowSizeFits(MainWindow, layout.ClientWidth, layout.ClientHeight)) {
            shell.FittingZooms |= 1 << zoom;
        }
    }
}

void Place(std::int32_t gadget, const Placement& at) {
    rook::ResizeGadget(gadget, at.X, at.Y, at.Width, at.Height);
}

// A new zoom: the window and the canvases take its sizes and the pictures
// are drawn again, the highlight where it was.
void SetZoom(ShellState& shell, std::int32_t zoom) {
    // An unchanged, out-of-range or non-fitting zoom changes nothing. Ctrl+= at the largest zoom
    // asks for one past it and is ignored.
    if (zoom == shell.Zoom || zoom < SmallestZoom || zoom > LargestZoom || !ZoomFits(shell, zoom)) {
        return;
    }
    shell.Zoom = zoom;
    StoreNumber(ZoomSetting, zoom);
    // true because a new zoom changes the window's size.
    ApplyLayout(shell, true);
    ForgetShownScreen();
    RedrawKeepingHighlight(shell);
    MarkViewItems(shell);
}

// Only the status line's size follows: its worker is asked for the size
// with the new packer after this event.
void ChoosePacker(ShellState& shell, Packer packer) {
    // Stored by the packer's key, which TakeStoredPacker looks up at the next start.
    shell.Packing = packer;
    StoreText(PackerValue, InfoOf(packer).Key);
    MarkViewItems(shell);
}

// The frames come or go with a whole redraw, the highlight kept.
void ToggleCellMarks(ShellState& shell) {
    // Unlike the other toggles here, this setting is not stored.
    shell.MarkCells = !shell.MarkCells;
    MarkViewItems(shell);
    RedrawKeepingHighlight(shell);
}

void ToggleFlash(ShellState& shell) {
    shell.Flash = !shell.Flash;
    StoreNumber(FlashSetting, shell.Flash ? 1 : 0);
    MarkViewItems(shell);
    // Starts or stops the blink timer according to the new setting and the screen's flashing
    // cells.
    UpdateFlashTimer(shell);
}

// The border widens the window: a zoom that no longer fits gives way to
// the largest that does (1x when none does).
void ToggleBorder(ShellState& shell) {
    shell.Border = !shell.Border;
    StoreNumber(BorderSetting, shell.Border ? 1 : 0);
    // Recomputed before the zoom check, since the border changes every zoom's size.
    FindFittingZooms(shell);
    // Example: at zoom 4, if only up to 3 fits with the border, the loop steps down to 3 and
    // stores it. It stops at SmallestZoom even when that does not fit.
    while (shell.Zoom > SmallestZoom && !ZoomFits(shell, shell.Zoom)) {
        --shell.Zoom;
        StoreNumber(ZoomSetting, shell.Zoom);
    }
    ApplyLayout(shell, true);
    ForgetShownScreen();
    RedrawKeepingHighlight(shell);
    MarkViewItems(shell);
}

// colour is 0 to 7, the item's offset from BorderColourItem0.
void ChooseBorderColour(ShellState& shell, std::int32_t colour) {
    shell.BorderColour = colour;
    StoreNumber(BorderColourSetting, colour);
    MarkViewItems(shell);
    RedrawKeepingHighlight(shell);
}

void ChoosePalette(ShellState& shell, DisplayPalette palette) {
    shell.Palette = palette;
    StoreText(PaletteValue, DisplayPaletteKey(palette));
    MarkViewItems(shell);
    RedrawKeepingHighlight(shell);
}

// The other phase, drawn in the flashing cells only.
void Blink(ShellState& shell) {
    // Each timer tick flips the phase between the two values.
    shell.Phase = shell.Phase == FlashPhase::Plain ? FlashPhase::Swapped : FlashPhase::Plain;
    ShowFlashPhase(shell);
}

// The window is on a monitor of another DPI and has taken the rectangle
// Windows suggests: the gadgets follow the new DPI, the pictures keep
// their zoom.
void FollowDpi(ShellState& shell, std::int32_t dpi) {
    shell.Dpi = dpi;
    // false: the window already has the rectangle the system suggested, so only the gadgets and
    // their font follow.
    ApplyLayout(shell, false);
    FindFittingZooms(shell);
    ForgetShownScreen();
    RedrawKeepingHighlight(shell);
}

void HandleViewItem(ShellState& shell, std::int32_t item) {
    // Example: ZoomItem1 + 2 maps to zoom SmallestZoom + 2.
    if (item >= ZoomItem1 && item <= ZoomItem4) {
        SetZoom(shell, item - ZoomItem1 + SmallestZoom);
    } else if (item == ZoomInItem) {
        SetZoom(shell, shell.Zoom + 1);
    } else if (item == ZoomOutItem) {
        SetZoom(shell, shell.Zoom - 1);
    } else if (item == FlashItem) {
        ToggleFlash(shell);
    } else if (item == MarkCellsItem && CanChoose(shell, item)) {
        ToggleCellMarks(shell);
    } else if (item == BorderItem) {
        ToggleBorder(shell);
    } else if (item >= BorderColourItem0 && item <= BorderColourItem7) {
        ChooseBorderColour(shell, item - BorderColourItem0);
    } else if (item >= PaletteItem0 && item <= PaletteItemLast) {
        ChoosePalette(shell, static_cast<DisplayPalette>(item - PaletteItem0));
    } else if (item >= PackerItem0 && item <= PackerItemLast) {
        // The item's offset from PackerItem0 indexes Packers, the same table the submenu is built
        // from.
        ChoosePacker(shell, Packers[item - PackerItem0].Kind);
    }
}

} // namespace

// The item numbers follow the same offsets that HandleViewItem decodes.
void BuildViewMenu() {
    rook::MenuTitle("View");
    for (std::int32_t zoom = SmallestZoom; zoom <= LargestZoom; ++zoom) {
        rook::MenuItem(ZoomItem1 + zoom - SmallestZoom, ZoomTexts[zoom - SmallestZoom]);
    }
    rook::MenuItem(ZoomInItem, "Zoom In\tCtrl+=");
    rook::MenuItem(ZoomOutItem, "Zoom Out\tCtrl+-");
    rook::MenuBar();
    rook::MenuItem(FlashItem, "Flash\tF");
    rook::MenuItem(MarkCellsItem, "Mark Approximated Cells");
    rook::MenuBar();
    rook::MenuItem(BorderItem, "Border\tB");
    rook::OpenSubMenu("Border Colour");
    for (std::int32_t colour = 0; colour < 8; ++colour) {
        std::string text = ColourName(colour);
        // Capitalises the first letter by offset, taking it as a lower-case letter: 'r' becomes
        // 'R'.
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
        rook::MenuItem(BorderColourItem0 + colour, text.c_str());
    }
    rook::CloseSubMenu();
    rook::OpenSubMenu("Palette");
    for (std::int32_t palette = 0; palette < DisplayPaletteCount; ++palette) {
        rook::MenuItem(PaletteItem0 + palette, PaletteTexts[palette]);
    }
    rook::CloseSubMenu();
    rook::OpenSubMenu("Packer");
    for (std::int32_t item = PackerItem0; item <= PackerItemLast; ++item) {
        rook::MenuItem(item, Packers[item - PackerItem0].Label);
    }
    rook::CloseSubMenu();
}

void EnableViewShortcuts() {
    for (const ViewShortcut& shortcut : ViewShortcuts) {
        // Each shortcut arrives as the menu action of its item, so HandleViewItem handles keys and
        // clicks alike.
        rook::AddKeyboardShortcut(MainWindow, shortcut.Keys, shortcut.Item);
    }
}

WindowLayout CurrentLayout(const ShellState& shell) {
    return LayoutAt(shell.Zoom, shell.Dpi, shell.Border);
}

void TakeStoredPacker(ShellState& shell) {
    // Zx0 stays when nothing is stored or the stored key names no known packer.
    shell.Packing = Packer::Zx0;
    Utf8Name key{};
    if (!StoredText(PackerValue, key)) {
        return;
    }
    if (const PackerInfo* packer = FindPacker(key.data()); packer != nullptr) {
        shell.Packing = packer->Kind; // an unknown key leaves the default
    }
}

void TakeStoredLook(ShellState& shell) {
    // The defaults apply where nothing is stored: the Inkswap palette, no border and colour 0.
    shell.Palette = DisplayPalette::Inkswap;
    Utf8Name key{};
    if (StoredText(PaletteValue, key)) {
        FindDisplayPalette(key.data(), shell.Palette); // an unknown name leaves the default
    }
    shell.Border = StoredNumber(BorderSetting, 0) != 0;
    shell.BorderColour = StoredNumber(BorderColourSetting, 0);
}

// When the border is on, the colour kept by the screen's file wins; the View setting is used only
// when the file has none.
std::int32_t ShownBorder(const ShellState& shell) {
    if (!shell.Border) {
        return Borderless;
    }
    const int kept = BorderColourOf(shell.File, shell.ScreenIndex);
    return HasBorder(kept) ? kept : shell.BorderColour;
}

void ChooseStartZoom(ShellState& shell) {
    // The DPI comes first, because the fitting zooms are measured at it and ZoomFits needs them.
    shell.Dpi = static_cast<std::int32_t>(rook::win32::WindowDpi(rook::WindowID(MainWindow)));
    FindFittingZooms(shell);
    // The zoom the last run ended with, where it still fits.
    const std::int32_t kept = StoredNumber(ZoomSetting, 0);
    // A stored 0 means no zoom was kept.
    if (kept != 0 && ZoomFits(shell, kept)) {
        shell.Zoom = kept;
        return;
    }
    shell.Zoom = SmallestZoom;
    // Picks the largest zoom no more than twice the DPI's scale over StandardDpi that still fits.
    // At twice StandardDpi, zoom 4 passes; at StandardDpi, zoom 2 is the most. Zoom 1 is used if
    // none passes.
    for (std::int32_t zoom = LargestZoom; zoom > SmallestZoom; --zoom) {
        if (zoom * static_cast<std::int32_t>(rook::win32::StandardDpi) <= 2 * shell.Dpi &&
            ZoomFits(shell, zoom)) {
            shell.Zoom = zoom;
            break;
        }
    }
}

void ApplyLayout(ShellState& shell, bool resize) {
    const WindowLayout layout = CurrentLayout(shell);
    // A growing window first, so that the gadgets never lie outside it.
    if (resize) {
        rook::ResizeWindow(MainWindow, layout.ClientWidth, layout.ClientHeight);
    }
    Place(BitmapCanvas, layout.BitmapCanvas);
    Place(ColourCanvas, layout.ColourCanvas);
    Place(CorrectModeBox, layout.CorrectModeBox);
    Place(GridBox, layout.GridBox);
    Place(StatusLine, layout.StatusLine);
    // The font follows the DPI after the gadgets are placed.
    ApplyGadgetFont(shell.Dpi);
}

void HandleViewEvent(ShellState& shell) {
    switch (shell.EventCode) {
    case rook::EventMenuAction:
        HandleViewItem(shell, rook::EventMenu());
        break;
    case rook::EventWindowTimer:
        if (rook::EventTimer() == FlashTimer && shell.FlashTimerRuns) {
            Blink(shell);
        }
        break;
    case rook::EventWindowMoved:
        // A move may put the window on another monitor, so the fitting zooms are measured again.
        FindFittingZooms(shell);
        break;
    case rook::EventWindowDpiChanged:
        FollowDpi(shell, rook::EventDpi());
        break;
    default:
        break;
    }
}

bool ZoomFits(const ShellState& shell, std::int32_t zoom) {
    // Reads the bit FindFittingZooms set for that zoom.
    return (shell.FittingZooms & (1 << zoom)) != 0;
}

void MarkViewItems(const ShellState& shell) {
    // Radio groups mark the one chosen item in each range; check items mirror the booleans.
    rook::SetMenuRadioItem(FileMenu, ZoomItem1, ZoomItem4, ZoomItem1 + shell.Zoom - SmallestZoom);
    rook::SetMenuItemState(FileMenu, FlashItem, shell.Flash ? 1 : 0);
    rook::SetMenuItemState(FileMenu, MarkCellsItem, shell.MarkCells ? 1 : 0);
    rook::SetMenuItemState(FileMenu, BorderItem, shell.Border ? 1 : 0);
    rook::SetMenuRadioItem(FileMenu, BorderColourItem0, BorderColourItem7,
                           BorderColourItem0 + shell.BorderColour);
    rook::SetMenuRadioItem(FileMenu, PaletteItem0, PaletteItemLast,
                           PaletteItem0 + static_cast<std::int32_t>(shell.Palette));
    rook::SetMenuRadioItem(FileMenu, PackerItem0, PackerItemLast, PackerItemOf(shell.Packing));
}

void UpdateFlashTimer(ShellState& shell) {
    // The timer is wanted only when Flash is on and the screen has flashing cells.
    const bool wanted = shell.Flash && HasFlashingCells(shell.Screen);
    if (wanted == shell.FlashTimerRuns) {
        return;
    }
    shell.FlashTimerRuns = wanted;
    if (wanted) {
        // Takes AddWindowTimer's result, so a timer that fails to start leaves FlashTimerRuns
        // false and the next call tries again.
        shell.FlashTimerRuns = rook::AddWindowTimer(MainWindow, FlashTimer, FlashInterval);
        return;
    }
    rook::RemoveWindowTimer(MainWindow, FlashTimer);
    // On stopping, a swapped phase is put back to plain so the flashing cells don't stay swapped.
    if (shell.Phase != FlashPhase::Plain) {
        shell.Phase = FlashPhase::Plain;
        ShowFlashPhase(shell);
    }
}

} // namespace inkswap
