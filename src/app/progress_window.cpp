/*
 * Shows a captioned popup of its own window class, centred on the owner and scaled to the owner's
 * DPI. It holds a smooth progress bar with range 0 to ProgressFull and a Cancel button whose
 * control id is IDCANCEL. The window procedure sends the Cancel button, Escape and WM_CLOSE to the
 * ProgressWindow stored in GWLP_USERDATA, which calls the callback; none of them close the window.
 * The destructor clears that pointer before destroying the window, so later messages find no
 * object to call.
 */
#include "app/progress_window.h"

#include <commctrl.h>

#include <utility>

namespace inkswap {

namespace {

constexpr char ClassName[] = "InkswapProgress";

// The layout at 96 DPI, scaled to the owner's.
constexpr int ClientWidth = 320;
// At 144 DPI the 320 x 92 client area becomes 480 x 138.
constexpr int ClientHeight = 92;
constexpr int Margin = 12;
constexpr int BarHeight = 20;
constexpr int ButtonWidth = 88;
constexpr int ButtonHeight = 26;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Three ways to cancel: the button's WM_COMMAND, the Escape key reaching the focused window,
    // and a close request such as the caption's close box.
    const bool cancels = (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) ||
                         (message == WM_KEYDOWN && wParam == VK_ESCAPE) || message == WM_CLOSE;
    if (!cancels) {
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
    // The pointer is null before the constructor stores it and after the destructor clears it; a
    // cancel arriving then is swallowed.
    if (auto* shown = reinterpret_cast<ProgressWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
        shown != nullptr) {
        shown->Cancel();
    }
    return 0; // the owner closes the window once the command has stopped
}

bool RegisterClassOnce() {
    // A static local is initialised once, even across threads; if registration fails the result
    // stays false and is not tried again.
    static const bool registered = [] {
        WNDCLASSEXA type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = Procedure;
        type.hInstance = ::GetModuleHandleA(nullptr);
        type.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
        // A system colour index plus one is the Win32 convention for using it as a class brush.
        type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        type.lpszClassName = ClassName;
        return ::RegisterClassExA(&type) != 0;
    }();
    return registered;
}

// The outer rectangle of a window whose client area is the layout's at
// the owner's DPI, centred on the owner.
RECT CentredOn(HWND owner, int dpi, DWORD style, DWORD extendedStyle) {
    // The client size is scaled first, then AdjustWindowRectEx grows it by the caption and frame
    // of this style.
    RECT outer{0, 0, ::MulDiv(ClientWidth, dpi, 96), ::MulDiv(ClientHeight, dpi, 96)};
    ::AdjustWindowRectEx(&outer, style, FALSE, extendedStyle);
    RECT around{};
    ::GetWindowRect(owner, &around);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    // Owner spanning x 100 to 900 and window 340 wide: left = (100 + 900 - 340) / 2 = 330.
    const int left = (around.left + around.right - width) / 2;
    const int top = (around.top + around.bottom - height) / 2;
    return {left, top, left + width, top + height};
}

} // namespace

ProgressWindow::ProgressWindow(HWND owner, const char* title, std::function<void()> cancel)
    : cancel_(std::move(cancel)) {
    // The progress bar class must be registered through InitCommonControlsEx before
    // PROGRESS_CLASSA can be created.
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    if (!RegisterClassOnce()) {
        return;
    }
    constexpr DWORD style = WS_POPUP | WS_CAPTION;
    constexpr DWORD extendedStyle = WS_EX_DLGMODALFRAME;
    const UINT ownerDpi = ::GetDpiForWindow(owner);
    // GetDpiForWindow gives 0 for an invalid owner; 96 then keeps the layout unscaled.
    const int dpi = ownerDpi != 0 ? static_cast<int>(ownerDpi) : 96;
    const RECT place = CentredOn(owner, dpi, style, extendedStyle);
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    window_ = ::CreateWindowExA(extendedStyle, ClassName, title, style, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, owner, nullptr,
                                instance, nullptr);
    if (window_ == nullptr) {
        return;
    }
    ::SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    const auto scaled = [dpi](int length) { return ::MulDiv(length, dpi, 96); };
    // Bar width is the client width less both margins: 296 at 96 DPI.
    const int width = scaled(ClientWidth - 2 * Margin);
    bar_ = ::CreateWindowExA(0, PROGRESS_CLASSA, nullptr, WS_CHILD | WS_VISIBLE | PBS_SMOOTH,
                             scaled(Margin), scaled(Margin), width, scaled(BarHeight), window_,
                             nullptr, instance, nullptr);
    ::SendMessageA(bar_, PBM_SETRANGE32, 0, ProgressFull);
    // Aligned to the bottom-right margin: at 96 DPI x = 320 - 12 - 88 = 220 and y = 92 - 12 - 26 =
    // 54.
    button_ = ::CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                scaled(ClientWidth - Margin - ButtonWidth),
                                scaled(ClientHeight - Margin - ButtonHeight), scaled(ButtonWidth),
                                scaled(ButtonHeight), window_, reinterpret_cast<HMENU>(IDCANCEL),
                                instance, nullptr);
    ::SendMessageA(button_, WM_SETFONT,
                   reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    ::ShowWindow(window_, SW_SHOW);
    // The window itself keeps the focus, so that it hears Escape.
    ::SetFocus(window_);
}

ProgressWindow::~ProgressWindow() {
    if (window_ != nullptr) {
        ::SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

void ProgressWindow::ShowProgress(std::int32_t thousandths) {
    ::SendMessageA(bar_, PBM_SETPOS, static_cast<WPARAM>(thousandths), 0);
}

void ProgressWindow::Cancel() {
    // An empty function makes cancelling do nothing.
    if (cancel_) {
        cancel_();
    }
}

} // namespace inkswap
