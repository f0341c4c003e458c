/*
 * Runs Operations > Correct for Size on a SizeCorrectionWorker and folds its result back into the
 * screen. HandleSizeCorrectionEvent is the entry point. While no worker exists it toggles Clean
 * Hidden Cells or starts a search. StartSearch disables the main window and arms ProgressTimer for
 * ProgressDelay; the first tick builds the progress window and re-adds the timer at
 * ProgressInterval. When the worker's message arrives, FinishSearch stops the timer, re-enables
 * the window, drops the progress window and then takes the result as one history step. The state
 * these calls share is shell.SizeCorrecting, shell.Progress and shell.SizeNote.
 */
#include "app/size_correction_command.h"

#include "app/file_commands.h"
#include "app/menu_items.h"
#include "app/screen_display.h"
#include "app/settings.h"
#include "screen/correction_history.h"
#include "screen/count_text.h"
#include "window/event_state.h"
#include "window/menu.h"
#include "window/window.h"
#include "window/window_timer.h"

#include <cstring>
#include <exception>
#include <memory>
#include <span>

namespace inkswap {

namespace {

void MarkCleanHidden(const ShellState& shell) {
    rook::SetMenuItemState(FileMenu, CleanHiddenItem, shell.CleanHidden ? 1 : 0);
}

void ToggleCleanHidden(ShellState& shell) {
    shell.CleanHidden = !shell.CleanHidden;
    // Stored so that TakeStoredCleanHidden brings the same state back on the next run.
    StoreNumber(CleanHiddenSetting, shell.CleanHidden ? 1 : 0);
    MarkCleanHidden(shell);
}

// The window takes no command while the search runs; it still paints.
void HoldWindow(bool held) {
    ::EnableWindow(rook::WindowID(MainWindow), held ? FALSE : TRUE);
}

void StartSearch(ShellState& shell) {
    try {
        // The worker copies the 6,912 bytes and starts its thread in its constructor. A failed
        // allocation or thread start lands in the catch, with no timer armed and the window left
        // enabled.
        shell.SizeCorrecting = std::make_unique<SizeCorrectionWorker>(
            rook::WindowID(MainWindow),
            std::span<const std::uint8_t, ScreenFileSize>(shell.Screen, ScreenFileSize),
            shell.Packing, shell.CleanHidden);
    } catch (const std::exception&) {
        ShowError(UncorrectedMessage); // no thread or no memory for it
        return;
    }
    // The window is held only once the worker exists, so a failed start never leaves it disabled.
    HoldWindow(true);
    // The progress window is not built yet: a search that finishes within ProgressDelay never
    // shows one.
    rook::AddWindowTimer(MainWindow, ProgressTimer, ProgressDelay);
}

// The progress window once the search has run for the delay, then its
// bar brought up to date.
void ShowProgress(ShellState& shell) {
    if (shell.Progress == nullptr) {
        SizeCorrectionWorker* worker = shell.SizeCorrecting.get();
        shell.Progress = std::make_unique<ProgressWindow>(
            rook::WindowID(MainWindow), SizeCorrectionTitle, [worker] { worker->Cancel(); });
        rook::AddWindowTimer(MainWindow, ProgressTimer, ProgressInterval);
    }
    // Progress is in thousandths of the search.
    shell.Progress->ShowProgress(shell.SizeCorrecting->Progress());
}

// The search's result becomes the screen as one step, or leaves it.
void TakeResult(ShellState& shell, const SizeCorrectionWorker& worker) {
    // A cancel request wins over everything else, even an out-of-memory result, and the screen is
    // left as it was.
    if (worker.CancelAsked()) {
        shell.SizeNote = SizeCorrectionCancelledNote;
        return;
    }
    // SizeNote is left unchanged here; only the error box reports the failure.
    if (worker.OutOfMemory()) {
        ShowError(UncorrectedMessage);
        return;
    }
    const SizeCorrection& result = worker.Result();
    shell.SizeNote = SizeCorrectionNote(result, shell.Packing);
    // No cells changed: the note reports the size, and no history step or redraw follows.
    if (result.Cells.empty()) {
        return;
    }
    // The before copy lets the history hold both states, so the step can be taken back.
    std::uint8_t before[ScreenFileSize];
    std::memcpy(before, shell.Screen, ScreenFileSize);
    std::memcpy(shell.Screen, result.Screen.data(), ScreenFileSize);
    RecordScreenStep(*shell.History, before, shell.Screen);
    RedrawKeepingHighlight(shell);
}

void FinishSearch(ShellState& shell) {
    rook::RemoveWindowTimer(MainWindow, ProgressTimer);
    // The owner comes back before its progress window goes, so that it
    // is the one activated.
    HoldWindow(false);
    shell.Progress.reset();
    // Moving the worker out makes IsCorrectingForSize false before the result is taken. The
    // worker's destructor, which cancels and joins, runs when this function returns.
    const std::unique_ptr<SizeCorrectionWorker> worker = std::move(shell.SizeCorrecting);
    TakeResult(shell, *worker);
}

} // namespace

void BuildSizeCorrectionItems() {
    rook::MenuItem(CorrectForSizeItem, "Correct for Size");
    rook::MenuItem(CleanHiddenItem, "Clean Hidden Cells");
}

void TakeStoredCleanHidden(ShellState& shell) {
    shell.CleanHidden = StoredNumber(CleanHiddenSetting, 0) != 0;
    MarkCleanHidden(shell);
}

bool IsCorrectingForSize(const ShellState& shell) {
    return shell.SizeCorrecting != nullptr;
}

// With no search running, only the two menu items are acted on and false lets the shell go on.
// While a search runs, every event but the finish ends here.
bool HandleSizeCorrectionEvent(ShellState& shell) {
    if (!IsCorrectingForSize(shell)) {
        if (shell.EventCode == rook::EventMenuAction && rook::EventMenu() == CleanHiddenItem) {
            ToggleCleanHidden(shell);
        }
        if (shell.EventCode == rook::EventMenuAction && rook::EventMenu() == CorrectForSizeItem &&
            CanChoose(shell, CorrectForSizeItem)) {
            StartSearch(shell);
        }
        return false;
    }
    // Finished must also read true; the worker sets it before posting the message.
    if (shell.EventCode == static_cast<std::int32_t>(SizeCorrectedMessage) &&
        shell.SizeCorrecting->Finished()) {
        FinishSearch(shell);
        return false; // the status line, the title and the menu follow
    }
    if (shell.EventCode == rook::EventWindowTimer && rook::EventTimer() == ProgressTimer) {
        ShowProgress(shell);
    }
    if (shell.EventCode == rook::EventCloseWindow) {
        // Zeroing the code is how the shell's loop sees no close request.
        shell.EventCode = 0; // the window stays while the search runs
    }
    return true;
}

void CancelSizeCorrection(ShellState& shell) {
    // Only the flag is set: the worker still posts its message, and FinishSearch then notes the
    // cancel.
    if (shell.SizeCorrecting != nullptr) {
        shell.SizeCorrecting->Cancel();
    }
}

// Example: 3 cells, SizeBefore 2000 and SizeAfter 1850 give "Correct for Size: 3 cells changed,
// 150 bytes saved (<label> 2000 -> 1850 bytes)", with the numbers formatted by WithThousands.
std::string SizeCorrectionNote(const SizeCorrection& result, Packer packer) {
    const std::string label = InfoOf(packer).Label;
    if (result.Cells.empty()) {
        return "Correct for Size: no smaller encoding found (" + label + " " +
               WithThousands(result.SizeBefore) + " bytes)";
    }
    const std::size_t cells = result.Cells.size();
    return "Correct for Size: " + WithThousands(cells) + (cells == 1 ? " cell" : " cells") +
           " changed, " + WithThousands(result.SizeBefore - result.SizeAfter) + " bytes saved (" +
           label + " " + WithThousands(result.SizeBefore) + " -> " +
           WithThousands(result.SizeAfter) + " bytes)";
}

} // namespace inkswap
