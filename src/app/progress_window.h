#pragma once
// A small window that shows how far a long command has got, with a
// progress bar and a Cancel button, over the window that owns it (which
// the command disables meanwhile). Cancel, Escape and closing the window
// all call the function given; the window stays until its owner destroys
// it, when the command has stopped.

#include "platform/win32/win32.h"

#include <cstdint>
#include <functional>

namespace inkswap {

// The progress bar's range: thousandths.
inline constexpr std::int32_t ProgressFull = 1000;

class ProgressWindow {
public:
    // Opens the window centred on owner, the bar empty; Handle() is null
    // when the platform refused it.
    ProgressWindow(HWND owner, const char* title, std::function<void()> cancel);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    HWND Handle() const { return window_; }
    HWND Bar() const { return bar_; }
    HWND CancelButton() const { return button_; }

    // Fills the bar to thousandths of its length (0 to ProgressFull).
    void ShowProgress(std::int32_t thousandths);

    // What Cancel, Escape and closing the window do.
    void Cancel();

private:
    std::function<void()> cancel_;
    HWND window_ = nullptr;
    HWND bar_ = nullptr;
    HWND button_ = nullptr;
};

} // namespace inkswap
