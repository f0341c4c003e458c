#include "app/shell.h"

#include "app/cell_keys.h"
#include "app/cell_marks.h"
#include "app/command_line.h"
#include "app/file_commands.h"
#include "app/gadget_font.h"
#include "app/help_menu.h"
#include "app/import_commands.h"
#include "app/menu_items.h"
#include "app/operations.h"
#include "app/recent_files.h"
#include "app/screen_display.h"
#include "app/settings.h"
#include "app/size_correction_command.h"
#include "app/status_display.h"
#include "app/view_menu.h"
#include "app/window_layout.h"
#include "container/status_line.h"
#include "drawing/drawing_context.h"
#include "gadget/canvas.h"
#include "gadget/check_box.h"
#include "gadget/gadget.h"
#include "gadget/text_gadget.h"
#include "runtime/memory_block.h"
#include "runtime/string_operations.h"
#include "runtime/toolkit_heap.h"
#include "screen/screen_image.h"
#include "screen/screen_renderer.h"
#include "toolkit/startup.h"
#include "window/event_state.h"
#include "window/window.h"
#include "window/window_procedure.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace inkswap {

namespace {

constexpr std::uint32_t MainWindowFlags = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
// The canvases' sizes are their pictures', the border outside.
constexpr std::uint32_t CanvasFlags =
    rook::CanvasFlagBorder | rook::CanvasFlagConfine | rook::CanvasFlagClientSize;

void MakeCanvas(std::int32_t number, const Placement& at) {
    rook::CanvasGadget(number, at.X, at.Y, at.Width, at.Height, CanvasFlags);
}

void MakeCheckBox(std::int32_t number, const Placement& at, const char* text) {
    rook::CheckBoxGadget(number, at.X, at.Y, at.Width, at.Height, text);
}

// Where the window opens: where it was at the end of the last run while
// that place is on a monitor that still exists, else the layout's place.
Placement StartPlace() {
    Placement place = MainWindowPlacement;
    constexpr std::int32_t None = WindowLeftSetting.Smallest - 1;
    const std::int32_t left = StoredNumber(WindowLeftSetting, None);
    const std::int32_t top = StoredNumber(WindowTopSetting, None);
    if (left == None || top == None) {
        return place;
    }
    const RECT kept{left, top, left + place.Width, top + place.Height};
    if (::MonitorFromRect(&kept, MONITOR_DEFAULTTONULL) != nullptr) {
        place.X = left;
        place.Y = top;
    }
    return place;
}

// Keeps the window's place for the next run.
void StorePlace() {
    RECT outer{};
    if (::GetWindowRect(rook::WindowID(MainWindow), &outer)) {
        StoreNumber(WindowLeftSetting, outer.left);
        StoreNumber(WindowTopSetting, outer.top);
    }
}

// The window as it opens at 2x and 96 DPI; then, at the zoom its DPI
// asks for, the gadgets where the layout puts them and the window the size
// it gives.
bool BuildWindow(ShellState& shell) {
    const Placement window = StartPlace();
    if (rook::OpenWindow(MainWindow, window.X, window.Y, window.Width, window.Height, InitialTitle,
                         MainWindowFlags) == 0) {
        return false;
    }
    BuildMenu();
    BuildOperationsMenu();
    BuildViewMenu();
    BuildHelpMenu();
    TakeStoredLook(shell);
    TakeStoredPacker(shell);
    ChooseStartZoom(shell);
    shell.Flash = StoredNumber(FlashSetting, 0) != 0;
    const WindowLayout layout = CurrentLayout(shell);
    MakeCanvas(BitmapCanvas, layout.BitmapCanvas);
    MakeCanvas(ColourCanvas, layout.ColourCanvas);
    MakeCheckBox(CorrectModeBox, layout.CorrectModeBox, "Correct Mode");
    SetCheckBox(CorrectModeBox, StoredNumber(CorrectModeSetting, 1) != 0);
    MakeCheckBox(GridBox, layout.GridBox, "Grid");
    SetCheckBox(GridBox, StoredNumber(GridSetting, 0) != 0);
    const Placement& status = layout.StatusLine;
    rook::TextGadget(StatusLine, status.X, status.Y, status.Width, status.Height, NoFileText);
    const bool opened = layout.ClientWidth == window.Width && layout.ClientHeight == window.Height;
    ApplyLayout(shell, !opened);
    MarkViewItems(shell);
    return true;
}

// The pointer's cell: the picture's pixels (the canvas's, less the border)
// divided by the cell's size at the zoom, rounding towards minus infinity.
std::int32_t CellOf(std::int32_t pixel, std::int32_t zoom) {
    const std::int32_t size = CellSize(zoom);
    return pixel >= 0 ? pixel / size : -((size - 1 - pixel) / size);
}

// A point on the border, or off the canvas in a drag, is no cell.
void ReadPointerCell(ShellState& shell, std::int32_t gadget) {
    const std::int32_t border = ShownBorder(shell);
    const std::int32_t x = rook::GetGadgetAttribute(gadget, rook::CanvasAttrPointerX);
    const std::int32_t y = rook::GetGadgetAttribute(gadget, rook::CanvasAttrPointerY);
    shell.X = CellOf(x - PictureLeft(shell.Zoom, border), shell.Zoom);
    shell.Y = CellOf(y - PictureTop(shell.Zoom, border), shell.Zoom);
    shell.CellKnown =
        shell.X >= 0 && shell.X < ScreenColumns && shell.Y >= 0 && shell.Y < ScreenRows;
}

void HandleCanvasEvent(ShellState& shell, std::int32_t gadget) {
    if (rook::EventType() == rook::LeftPress) {
        ReadPointerCell(shell, gadget);
        if (IsCorrectMode()) {
            CorrectClickedCell(shell, shell.X, shell.Y);
        }
        RedrawScreen(shell, shell.X, shell.Y);
    }
    if (rook::EventType() == rook::PointerMove) {
        ReadPointerCell(shell, gadget);
        ShowPointerCell(shell, shell.X, shell.Y);
    }
}

void HandleGadgetEvent(ShellState& shell) {
    if (shell.EventCode != rook::EventGadgetAction) {
        return;
    }
    const std::int32_t gadget = rook::EventGadget();
    if (gadget == GridBox) {
        StoreNumber(GridSetting, rook::GetGadgetState(GridBox) != 0 ? 1 : 0);
        RedrawScreen(shell, NoHighlight, NoHighlight);
        return;
    }
    if (gadget == CorrectModeBox) {
        StoreNumber(CorrectModeSetting, IsCorrectMode() ? 1 : 0);
        return;
    }
    if (gadget == BitmapCanvas || gadget == ColourCanvas) {
        HandleCanvasEvent(shell, gadget);
    }
}

// While the border is shown its colour comes first in the note, just after
// the file part: "border red", then any note on a picture.
void NoteBorder(std::int32_t border, PictureNote& note) {
    if (!HasBorder(border)) {
        return;
    }
    std::string text = std::string("border ") + ColourName(border);
    if (note[0] != '\0') {
        text += StatusSeparator;
        text += note.data();
    }
    // A note too long for the facts loses its end, at a character boundary.
    std::size_t length = std::min(text.size(), note.size() - 1);
    while (length < text.size() && length > 0 && (text[length] & 0xC0) == 0x80) {
        --length;
    }
    text.copy(note.data(), length);
    note[length] = '\0';
}

// The screen's packed size with the chosen packer: the worker is asked
// for it whenever the bytes or the packer changed, and the line shows the
// size found last until the new one is known. None without a screen.
PackedSizeFacts PackedSizeOf(const ShellState& shell) {
    if (shell.PackedSizes == nullptr || !HasScreen(shell)) {
        return {};
    }
    shell.PackedSizes->Follow(ScreenContent(shell), shell.Packing);
    return shell.PackedSizes->Latest();
}

// The status line follows whatever the event changed: the file, its
// modified mark, the screen's bytes and their packed size, the cell under
// the pointer or that cell's bytes.
void UpdateStatus(const ShellState& shell) {
    ScreenLabel label;
    FormatScreenLabel(shell.File, shell.ScreenIndex, label);
    StatusFacts facts =
        MakeStatusFacts(SourceName(shell), label.data(), IsModified(shell), shell.CellKnown,
                        CellFactsOf(shell.Screen, shell.X, shell.Y));
    if (shell.Picture.Known) {
        // A picture the status line names already goes unnamed in the note.
        const bool namedAlready =
            shell.Picture.Opened && shell.File.Kind == ScreenFileKind::Picture;
        FormatPictureNote(namedAlready ? nullptr : shell.Picture.Path.c_str(), shell.Picture.Import,
                          facts.Note);
    }
    if (!shell.SizeNote.empty()) {
        const std::size_t length = std::min(shell.SizeNote.size(), facts.Note.size() - 1);
        shell.SizeNote.copy(facts.Note.data(), length);
        facts.Note[length] = '\0';
    }
    NoteBorder(ShownBorder(shell), facts.Note);
    facts.Packed = PackedSizeOf(shell);
    ShowStatus(facts);
}

// The worker that finds the status line's packed size; without a thread
// for it the line shows none.
void StartPackedSizes(ShellState& shell) {
    try {
        shell.PackedSizes = std::make_unique<PackedSizeWorker>(rook::WindowID(MainWindow));
    } catch (const std::exception&) {
        shell.PackedSizes.reset();
    }
}

// A file named on the command line is loaded as the window shows, by the
// path of a dropped one.
void OpenNamedFile(ShellState& shell) {
    Utf8Name name{};
    if (FirstNamedFile(name)) {
        OpenScreenFile(shell, name.data());
    }
}

} // namespace

std::string ComposeTitle(const char* name, bool modified, bool cellKnown, std::int32_t x,
                         std::int32_t y) {
    std::string title;
    if (cellKnown) {
        title = "x:" + std::to_string(x) + " y:" + std::to_string(y) + " - ";
    }
    if (name != nullptr && name[0] != '\0') {
        title += modified ? "*" : "";
        title += FileNameOf(name);
        title += " - ";
    }
    return title + InitialTitle;
}

void ShowTitle(ShellState& shell) {
    std::string title =
        ComposeTitle(SourceName(shell), IsModified(shell), shell.CellKnown, shell.X, shell.Y);
    if (title == shell.Title) {
        return;
    }
    shell.Title = std::move(title);
    rook::SetWindowTitle(MainWindow, shell.Title.c_str());
}

std::span<const std::uint8_t> ScreenContent(const ShellState& shell) {
    const bool attributes = HasAttributes(shell.File, shell.ScreenIndex);
    return {shell.Screen, static_cast<std::size_t>(attributes ? ScreenFileSize : BitmapSize)};
}

bool IsCorrectMode() {
    return rook::GetGadgetState(CorrectModeBox) != 0;
}

void SetCheckBox(std::int32_t box, bool ticked) {
    if (const rook::GadgetRecord* gadget = rook::FindGadget(box); gadget != nullptr) {
        ::SendMessageA(gadget->Handle, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void HandleEvent(ShellState& shell) {
    if (HandleSizeCorrectionEvent(shell)) {
        return; // the search runs: no other command
    }
    IgnoreBareCloseMessage(shell);
    HandleMenuEvent(shell);
    HandleRecentFileEvent(shell);
    HandleImportEvent(shell);
    HandleOperationEvent(shell);
    HandleViewEvent(shell);
    HandleHelpEvent(shell);
    HandleCellKeys(shell);
    HandleCloseRequest(shell);
    HandleDropEvent(shell);
    HandleGadgetEvent(shell);
    UpdateFlashTimer(shell);
    UpdateStatus(shell);
    ShowTitle(shell);
    UpdateMenuItems(shell);
}

StartResult StartShell(ShellState& shell) {
    if (!rook::ToolkitStart()) {
        return StartResult::NoToolkit;
    }
    shell.Screen = static_cast<std::uint8_t*>(rook::AllocateMemory(ScreenFileSize));
    shell.Saved = static_cast<std::uint8_t*>(rook::AllocateMemory(ScreenFileSize));
    shell.History =
        static_cast<CorrectionHistory*>(rook::AllocateMemory(sizeof(CorrectionHistory)));
    shell.GreyedItems = -1;
    if (shell.Screen == nullptr || shell.Saved == nullptr || shell.History == nullptr) {
        return StartResult::NoMemory;
    }
    ForgetShownScreen(); // new canvases show nothing drawn yet
    ForgetShownStatus();
    if (!BuildWindow(shell)) {
        return StartResult::NoWindow;
    }
    TakeStoredEncoding(shell);
    TakeStoredCleanHidden(shell);
    TakeStoredRecentFiles(shell);
    StartPackedSizes(shell);
    EnableDropsAndShortcuts();
    EnableOperationShortcuts();
    EnableViewShortcuts();
    EnableCellKeys();
    UpdateMenuItems(shell);
    return StartResult::Started;
}

void EndShell(ShellState& shell) {
    if (rook::WindowID(MainWindow) != nullptr) {
        StorePlace();
    }
    shell.PackedSizes.reset(); // waits for a size being found
    shell.Progress.reset();
    shell.SizeCorrecting.reset(); // stops a search and waits for it
    rook::FreeMemory(shell.Screen);
    rook::FreeMemory(shell.Saved);
    rook::FreeMemory(shell.History);
    shell.Screen = nullptr;
    shell.Saved = nullptr;
    shell.History = nullptr;
    for (rook::StringVariable* text :
         {&shell.Path, &shell.PicturePath, &shell.DropList, &shell.DropName}) {
        rook::FreeString(*text);
        *text = nullptr;
    }
    shell.File = ScreenFile{};
    shell.Title.clear();
    shell.Picture = PictureFacts{};
    shell.SizeNote.clear();
    shell.RecentFiles.clear();
    rook::ToolkitEnd();
    ReleaseGadgetFont(); // after the gadgets that showed it
    rook::DestroyToolkitHeap();
}

void RedrawScreen(const ShellState& shell, std::int32_t x, std::int32_t y) {
    const ViewLook look = CurrentLook(shell);
    const CellMarks marks = MarkedCells(shell);
    bool drawn = true;
    for (const Picture& picture : Pictures) {
        drawn = rook::StartDrawing(rook::CanvasOutput(picture.Canvas)) != 0 && drawn;
        RenderScreenView(shell.Screen, picture.View, x, y, look);
        if (picture.View == ColourView) {
            DrawCellMarks(marks, look);
        }
        rook::StopDrawing();
    }
    RecordShownScreen(shell.Screen, x, y, look, marks, drawn);
}

int RunShell() {
    ShellState shell{};
    const StartResult result = StartShell(shell);
    if (result == StartResult::NoToolkit) {
        return 1;
    }
    if (result == StartResult::Started) {
        OpenNamedFile(shell);
        UpdateStatus(shell);
        ShowTitle(shell);
        do {
            shell.EventCode = rook::WaitWindowEvent();
            HandleEvent(shell);
        } while (shell.EventCode != rook::EventCloseWindow);
    }
    EndShell(shell);
    // A window that could not be opened leaves nothing to do: say so.
    return result == StartResult::Started ? 0 : 1;
}

} // namespace inkswap
