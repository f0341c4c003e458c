/*
 * Checks the window layer against real Win32 windows on the ToolkitTest fixture: what opening a
 * window creates (client size, position, a class named WindowClass_N, a property holding the
 * number plus one, styles derived from toolkit flags), and how resizing, titles, closing, DPI and
 * restore messages behave. Window numbers link the calls: WindowID maps a number to its handle,
 * FindWindowRecord to the toolkit's record with its shortcut table, and events come back as rows
 * through TakeEvents and WithCodes. Several tests post events before closing or reopening a window
 * to show that its pending events go with it. The last test registers a counting window class to
 * show that a system colour change reaches every descendant.
 */
#include "window/window.h"

#include "gadget/check_box.h"
#include "support/event_recorder.h"
#include "support/toolkit_test.h"
#include "window/event_state.h"
#include "window/gadget_list.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

using namespace rook;
using testsupport::ToolkitTest;

// Class name into a zeroed 64-byte buffer, cut to 63 characters.
std::string ClassNameOf(HWND window) {
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

// Caption text; the zeroed buffer gives an empty string when the window has none.
std::string TitleOf(HWND window) {
    char title[128] = {};
    ::GetWindowTextA(window, title, sizeof title);
    return title;
}

// Width and height of the client area, which excludes frame, caption and any menu bar.
SIZE ClientSize(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

using WindowTest = ToolkitTest;

TEST_F(WindowTest, MainWindowHasItsClientSizePositionClassAndNumber) {
    HWND window = OpenMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowID(0), window);
    EXPECT_TRUE(::IsWindowVisible(window));
    const SIZE client = ClientSize(window);
    const inkswap::Placement& asked = inkswap::MainWindowPlacement;
    // The placement's width and height are client dimensions, while its X and Y are the outer
    // corner.
    EXPECT_EQ(client.cx, asked.Width);
    EXPECT_EQ(client.cy, asked.Height);
    RECT outer{};
    ::GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, asked.X);
    EXPECT_EQ(outer.top, asked.Y);
    EXPECT_EQ(ClassNameOf(window), "WindowClass_0");
    // The property holds the window's number plus one, here 1 for window 0.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(::GetPropA(window, WindowIdProperty)), 1);
    EXPECT_EQ(TitleOf(window), "Inkswap");
    const LONG_PTR style = ::GetWindowLongPtrA(window, GWL_STYLE);
    // Caption, system menu and sizing frame present; minimise and maximise boxes absent.
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME),
              WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);

    WNDCLASSA windowClass{};
    ASSERT_TRUE(::GetClassInfoA(ProgramInstance(), "WindowClass_0", &windowClass));
    // The class has only CS_DBLCLKS, and its background is the button-face system colour with the
    // +1 that class brushes take for system colours.
    EXPECT_EQ(windowClass.style, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_EQ(windowClass.hbrBackground,
              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(windowClass.hCursor, ::LoadCursorA(nullptr, IDC_ARROW));
}

// ResizeWindow gives the client size OpenWindow would (a menu bar's height
// taken out of it), keeps the corner where the work area allows, and tells
// whether a size fits.
TEST_F(WindowTest, ResizingGivesTheClientSizeAndStaysOnTheWorkArea) {
    HWND window = OpenMainWindow();
    ASSERT_NE(window, nullptr);
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    struct Case {
        std::int32_t Width, Height;
    };
    // Sizes from smaller to larger; after each, the client area must match exactly.
    for (const Case& c : {Case{600, 400}, Case{1073, 510}, Case{1200, 800}}) {
        ASSERT_TRUE(ResizeWindow(0, c.Width, c.Height));
        const SIZE client = ClientSize(window);
        EXPECT_EQ(client.cx, c.Width);
        EXPECT_EQ(client.cy, c.Height);
        RECT outer{};
        ::GetWindowRect(window, &outer);
        // The left edge stays at 381 unless the outer width would push the right edge past the
        // work area, in which case it ends there: with work.right 1400 and an outer width of 1216,
        // left is min(381, 184) = 184.
        EXPECT_EQ(outer.left, std::min<LONG>(381, work.right - (outer.right - outer.left)));
        EXPECT_GE(outer.left, work.left);
        EXPECT_LE(outer.right, work.right);
        EXPECT_LE(outer.bottom, work.bottom);
    }
    const LONG workWidth = work.right - work.left;
    const LONG workHeight = work.bottom - work.top;
    // WindowSizeFits takes a client size, so a client as wide or as tall as the work area fails
    // once the frame is added.
    EXPECT_TRUE(WindowSizeFits(0, 600, 400));
    EXPECT_FALSE(WindowSizeFits(0, workWidth, 400)) << "the frame makes it wider";
    EXPECT_FALSE(WindowSizeFits(0, 600, workHeight));
    // Window 5 is not open, so both calls report false.
    EXPECT_FALSE(ResizeWindow(5, 100, 100)) << "no such window";
    EXPECT_FALSE(WindowSizeFits(5, 1, 1));
}

// A window moved to a monitor of another DPI takes the rectangle Windows
// suggests, and the application hears the new DPI.
TEST_F(WindowTest, ADpiChangeTakesTheSuggestedRectangleAndTellsTheDpi) {
    HWND window = OpenMainWindow();
    ASSERT_NE(window, nullptr);
    // An outer rectangle of 900 by 600 at (100, 80); MAKEWPARAM(144, 144) passes the new DPI for x
    // and y.
    RECT suggested{100, 80, 100 + 900, 80 + 600};
    ::SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(144, 144),
                   reinterpret_cast<LPARAM>(&suggested));
    RECT now{};
    ::GetWindowRect(window, &now);
    EXPECT_EQ(now.left, 100);
    EXPECT_EQ(now.top, 80);
    EXPECT_EQ(now.right - now.left, 900);
    EXPECT_EQ(now.bottom - now.top, 600);
    std::int32_t dpi = 0;
    // EventDpi is read when the row with the DPI code comes up; dpi stays 0 if no such event
    // arrives, failing the check below.
    testsupport::TakeEvents(testsupport::BareMessages::Skip, [&](const testsupport::EventRow& row) {
        if (row.Code == EventWindowDpiChanged) {
            dpi = EventDpi();
        }
    });
    EXPECT_EQ(dpi, 144);
}

TEST_F(WindowTest, EveryWindowStartsWithTheTabShortcuts) {
    OpenMainWindow();
    const WindowRecord* record = FindWindowRecord(0);
    ASSERT_NE(record, nullptr);
    // Tab for FocusNextCommand and Shift+Tab for FocusPreviousCommand; the menu tests' counts of 3
    // and 5 build on these two.
    ASSERT_EQ(record->ShortcutCount, 2);
    EXPECT_EQ(record->Shortcuts[0].fVirt, FVIRTKEY | FNOINVERT);
    EXPECT_EQ(record->Shortcuts[0].key, VK_TAB);
    EXPECT_EQ(record->Shortcuts[0].cmd, FocusNextCommand);
    EXPECT_EQ(record->Shortcuts[1].fVirt, FVIRTKEY | FNOINVERT | FSHIFT);
    EXPECT_EQ(record->Shortcuts[1].key, VK_TAB);
    EXPECT_EQ(record->Shortcuts[1].cmd, FocusPreviousCommand);
    ACCEL copy[4] = {};
    // The table handed to Windows holds the same two entries; the copy has room for 4, so a larger
    // table would show as a count above 2.
    EXPECT_EQ(::CopyAcceleratorTableA(record->Accelerators, copy, 4), 2);
    EXPECT_EQ(record->MinimisedOrMaximised, 0u);
}

TEST_F(WindowTest, FlagsBecomeStylesAndPlacements) {
    HWND plain = reinterpret_cast<HWND>(OpenWindow(1, 10, 10, 200, 100, "plain", 0));
    // Flags 0 still give a caption.
    EXPECT_EQ(::GetWindowLongPtrA(plain, GWL_STYLE) & WS_CAPTION, WS_CAPTION) << "caption added";

    HWND tool = reinterpret_cast<HWND>(
        OpenWindow(2, 10, 10, 200, 100, "tool", WindowTool | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_NE(::GetWindowLongPtrA(tool, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_EQ(::GetWindowLongPtrA(tool, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    EXPECT_EQ(::GetWindowLongPtrA(tool, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
    MINMAXINFO limits{};
    // The minimum track width starts at 100, so a result of 1 shows the tool window's handler set
    // it.
    limits.ptMinTrackSize.x = 100;
    ::SendMessageA(tool, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 1) << "a tool window may be made narrow";

    HWND hidden =
        reinterpret_cast<HWND>(OpenWindow(3, 10, 10, 200, 100, "hidden", WindowInvisible));
    EXPECT_NE(hidden, nullptr);
    EXPECT_FALSE(::IsWindowVisible(hidden));
    // WindowInvisible leaves the window hidden, and its bits are cleared before the style reaches
    // Windows.
    EXPECT_EQ(::GetWindowLongPtrA(hidden, GWL_STYLE) & WindowInvisible, 0)
        << "the toolkit's flags never reach Windows";
}

TEST_F(WindowTest, MaximisedAndMinimisedStylesShowTheWindowSo) {
    HWND big = reinterpret_cast<HWND>(
        OpenWindow(1, 0, 0, 200, 100, "big", WS_CAPTION | WS_SYSMENU | WS_MAXIMIZE));
    EXPECT_TRUE(::IsZoomed(big));
    EXPECT_EQ(FindWindowRecord(1)->MinimisedOrMaximised, 1u);
    HWND small = reinterpret_cast<HWND>(
        OpenWindow(2, 0, 0, 200, 100, "small", WS_CAPTION | WS_SYSMENU | WS_MINIMIZE));
    EXPECT_TRUE(::IsIconic(small));
    EXPECT_EQ(FindWindowRecord(2)->MinimisedOrMaximised, 1u);
    ::ShowWindow(small, SW_RESTORE);
    // Restoring window 2 must give exactly one EventWindowRestored row, with window 2 in its third
    // field.
    const auto events = testsupport::WithCodes(testsupport::TakeEvents(), {EventWindowRestored});
    EXPECT_TRUE(testsupport::SameEvents(events, {{EventWindowRestored, 0, 2, 0}}))
        << "a window opened minimised is restored like any other";
}

TEST_F(WindowTest, CentredWindowsAreClampedToTheScreen) {
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    HWND centred = reinterpret_cast<HWND>(OpenWindow(1, 0, 0, 300, 200, "centred", WindowCentred));
    RECT outer{};
    ::GetWindowRect(centred, &outer);
    // WindowCentred uses the whole screen's metrics, not the work area: each coordinate is half of
    // what remains after the outer size.
    EXPECT_EQ(outer.left, (screenWidth - (outer.right - outer.left)) / 2);
    EXPECT_EQ(outer.top, (screenHeight - (outer.bottom - outer.top)) / 2);

    HWND huge = reinterpret_cast<HWND>(
        OpenWindow(2, 0, 0, screenWidth * 2, screenHeight * 2, "huge", WindowCentred));
    ::GetWindowRect(huge, &outer);
    // A window twice the screen size would centre at negative coordinates, which are raised to 0.
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
}

TEST_F(WindowTest, CentredOnTheParentAndNeverOffTheScreen) {
    HWND parent = reinterpret_cast<HWND>(OpenWindow(1, 300, 200, 400, 300, "parent", 0));
    HWND child = reinterpret_cast<HWND>(
        OpenWindow(2, 0, 0, 200, 150, "child", WindowCentredOnParent, parent));
    RECT parentArea{}, childArea{};
    ::GetWindowRect(parent, &parentArea);
    ::GetWindowRect(child, &childArea);
    const LONG childWidth = childArea.right - childArea.left;
    const LONG childHeight = childArea.bottom - childArea.top;
    // The child's outer rectangle is centred on the parent's outer rectangle, with integer
    // division rounding toward zero.
    EXPECT_EQ(childArea.left,
              parentArea.left + (parentArea.right - parentArea.left - childWidth) / 2);
    EXPECT_EQ(childArea.top,
              parentArea.top + (parentArea.bottom - parentArea.top - childHeight) / 2);

    HWND corner = reinterpret_cast<HWND>(OpenWindow(3, 0, 0, 50, 50, "corner", 0));
    ::SetWindowPos(corner, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The parent sits at (0, 0) and is far smaller than the 600 by 600 child, so centring gives
    // negative coordinates that must become 0.
    HWND big =
        reinterpret_cast<HWND>(OpenWindow(4, 0, 0, 600, 600, "big", WindowCentredOnParent, corner));
    ::GetWindowRect(big, &childArea);
    EXPECT_EQ(childArea.left, 0) << "negative positions are raised to 0";
    EXPECT_EQ(childArea.top, 0);
}

TEST_F(WindowTest, ReopeningANumberClosesTheOldWindowAndItsClassFirst) {
    HWND first = OpenMainWindow();
    // Tags the pending event so it can be recognised if it survives.
    constexpr std::int32_t Marked = 77;
    PostEvent(EventWindowMoved, 0, 0, Marked); // pending for the first window 0
    // Opening number 0 again destroys the first window and its class, then registers the same
    // class name for the new one.
    HWND second = OpenMainWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(::IsWindow(first));
    EXPECT_EQ(WindowID(0), second);
    EXPECT_EQ(ClassNameOf(second), "WindowClass_0");
    for (const testsupport::EventRow& row : testsupport::TakeEvents()) {
        EXPECT_NE(row.Type, Marked) << "the first window's pending event is gone";
    }
    // The title reaches the new window, so number 0 now maps to the second.
    SetWindowTitle(0, "still works");
    EXPECT_EQ(TitleOf(second), "still works");
}

TEST_F(WindowTest, AnyNumberGivesADynamicIdentifier) {
    const std::intptr_t identifier = OpenWindow(AnyNumber, 50, 50, 120, 90, "dynamic", 0);
    // The identifier returned for AnyNumber is below AnyNumber and serves as the window number.
    ASSERT_LT(identifier, AnyNumber);
    const auto number = static_cast<std::int32_t>(identifier);
    HWND window = WindowID(number);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ClassNameOf(window), "WindowClass_" + std::to_string(number));
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(::GetPropA(window, WindowIdProperty)), number + 1);
    ::PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The close request becomes an EventCloseWindow with the number in both fields; CloseWindow
    // then destroys the window and WindowID forgets the number.
    const auto events = testsupport::WithCodes(testsupport::TakeEvents(), {EventCloseWindow});
    EXPECT_TRUE(testsupport::SameEvents(events, {{EventCloseWindow, number, number, 0}}));
    CloseWindow(number);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(WindowID(number), nullptr);
}

TEST_F(WindowTest, TitlesShowExactlyTheTextGiven) {
    HWND window = OpenMainWindow();
    SetWindowTitle(0, "x:31 y:23");
    EXPECT_EQ(TitleOf(window), "x:31 y:23");
    // A null title leaves the caption as it was, while a null title at opening gives an empty one.
    SetWindowTitle(0, nullptr);
    EXPECT_EQ(TitleOf(window), "x:31 y:23");
    HWND untitled = reinterpret_cast<HWND>(OpenWindow(1, 0, 0, 50, 50, nullptr, 0));
    EXPECT_EQ(TitleOf(untitled), "");
}

TEST_F(WindowTest, NumbersThatNameNoWindowDoNothing) {
    OpenMainWindow();
    // Numbers naming no window, both int extremes included, make WindowID return nullptr and the
    // other calls do nothing, leaving window 0 open.
    for (std::int32_t number : {1, -2, -5, 1000, INT_MAX, INT_MIN}) {
        EXPECT_EQ(WindowID(number), nullptr) << number;
        SetWindowTitle(number, "nothing");
        CloseWindow(number);
    }
    EXPECT_NE(WindowID(0), nullptr);
    // Opening number -7 is refused with 0.
    EXPECT_EQ(OpenWindow(-7, 0, 0, 10, 10, "bad", 0), 0);
}

TEST_F(WindowTest, ClosingAWindowRemovesItsPendingEvents) {
    OpenMainWindow();
    HWND other = reinterpret_cast<HWND>(OpenWindow(1, 0, 0, 50, 50, "other", 0));
    Settle();
    // Three events are queued, two for window 1 and one for window 0, before window 1 closes.
    PostEvent(EventWindowMoved, 1, 1, 0);
    PostEvent(EventWindowMoved, 0, 0, 0);
    PostEvent(EventCloseWindow, 1, 1, 0);
    CloseWindow(1);
    EXPECT_FALSE(::IsWindow(other));
    WNDCLASSA windowClass{};
    // Closing also unregisters the window's class.
    EXPECT_FALSE(::GetClassInfoA(ProgramInstance(), "WindowClass_1", &windowClass));
    const auto events = testsupport::TakeEvents();
    // Of the rows with the two filtered codes, only window 0's move may remain.
    EXPECT_TRUE(testsupport::SameEvents(testsupport::WithCodes(events, {3, 16}),
                                        {{EventWindowMoved, 0, 0, 0}}));
}

TEST_F(WindowTest, NewWindowsBecomeTheGadgetListUnlessAskedNot) {
    HWND main = OpenMainWindow();
    EXPECT_EQ(CurrentGadgetList(), main);
    // WindowNoGadgetList leaves the main window as the current gadget list, so the check box made
    // next becomes its child.
    OpenWindow(1, 0, 0, 50, 50, "aside", WindowNoGadgetList);
    EXPECT_EQ(CurrentGadgetList(), main);
    HWND box = reinterpret_cast<HWND>(CheckBoxGadget(0, 10, 0, 270, 20, "Correct Mode"));
    EXPECT_EQ(::GetParent(box), main);
}

} // namespace

namespace {

// Counts WM_SYSCOLORCHANGE arrivals at windows of the counting class.
int colourChanges = 0;

// Counts the message, then hands every message to DefWindowProcA so the windows otherwise behave
// as default windows.
LRESULT CALLBACK CountColourChanges(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOLORCHANGE) {
        ++colourChanges;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(WindowTest, SystemColourChangesReachEveryDescendant) {
    HWND window = OpenMainWindow();
    WNDCLASSA counting{};
    counting.lpfnWndProc = CountColourChanges;
    counting.hInstance = ProgramInstance();
    counting.lpszClassName = "CountingColourChanges";
    ::RegisterClassA(&counting);
    // A child of the main window and a grandchild under it, both of the counting class.
    HWND child = ::CreateWindowExA(0, "CountingColourChanges", "", WS_CHILD, 0, 0, 10, 10, window,
                                   nullptr, ProgramInstance(), nullptr);
    ::CreateWindowExA(0, "CountingColourChanges", "", WS_CHILD, 0, 0, 5, 5, child, nullptr,
                      ProgramInstance(), nullptr);
    // Reset after the windows exist so only the message sent next is counted.
    colourChanges = 0;
    ::SendMessageA(window, WM_SYSCOLORCHANGE, 0, 0);
    // A count of 2 means the message sent to the main window reached both the child and the
    // grandchild; destroying the child then takes the grandchild with it, and unregistering lets
    // the class be registered again.
    EXPECT_EQ(colourChanges, 2);
    ::DestroyWindow(child);
    ::UnregisterClassA("CountingColourChanges", ProgramInstance());
}

} // namespace
