// Menus and keyboard shortcuts with real windows: the menu's structure read
// back through the Win32 menu queries, items chosen and shortcuts pressed
// through the real TranslateAcceleratorA path of WaitWindowEvent.

#include "window/menu.h"

#include "gadget/check_box.h"
#include "support/toolkit_test.h"
#include "window/event_state.h"
#include "window/keyboard_shortcuts.h"

#include <climits>
#include <string>

namespace {

using namespace rook;
using testsupport::EventRow;
using testsupport::SameEvents;
using testsupport::TakeEvents;
using testsupport::ToolkitTest;
using testsupport::WithCodes;

// Reads an item's label by position into a zeroed 64-byte buffer, so a longer label comes back cut
// to 63 characters and a failed query leaves an empty string.
std::string ItemText(HMENU menu, UINT position) {
    char text[64] = {};
    ::GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

// The row a menu choice in window 0 is expected to give: the item number in the second field,
// window 0 in the third and no event type.
EventRow MenuEvent(std::int32_t item) {
    return {EventMenuAction, item, 0, NoEventType};
}

// Presses a key with modifiers held, as the keyboard delivers it to the
// active window, and takes the menu events that follow.
std::vector<EventRow> PressKey(HWND window, WPARAM key, std::initializer_list<int> held = {}) {
    // Only the listed modifiers get the down bit 0x80 and every other key is left up, so a
    // modifier from an earlier press cannot change which shortcut matches.
    BYTE state[256] = {};
    for (int modifier : held) {
        state[modifier] = 0x80;
    }
    ::SetKeyboardState(state);
    ::PostMessageA(window, WM_KEYDOWN, key, 1);
    // The key above is posted rather than sent so it passes through the queue and
    // WaitWindowEvent's translation, with lParam 1 as a repeat count of one; only menu events are
    // kept, so focus moves or other events the key causes are not compared.
    return WithCodes(TakeEvents(), {EventMenuAction});
}

class MenuTest : public ToolkitTest {
protected:
    // The main window is made active before each test because shortcuts are only translated for
    // the active toolkit window, as the last shortcut test shows.
    void SetUp() override {
        window_ = OpenMainWindow();
        ::SetActiveWindow(window_);
        Settle();
    }

    // Every key is released before the base teardown so modifiers set by PressKey do not stay down
    // into the next test.
    void TearDown() override {
        BYTE released[256] = {};
        ::SetKeyboardState(released);
        ToolkitTest::TearDown();
    }

    // The application's menu.
    void BuildApplicationMenu() {
        // Menu 0 goes on window 0: a title opens a drop-down, each item joins the current one with
        // its number as command identifier, MenuBar adds a separator and the second title stays
        // empty; the text after a tab is only a label.
        ASSERT_NE(CreateMenu(0, WindowID(0)), 0);
        MenuTitle("File");
        MenuItem(0, "Open..\tCtrl+O");
        MenuItem(1, "Save\tCtrl+S");
        MenuBar();
        MenuItem(2, "Quit\tCtrl+Q");
        MenuTitle("Operations");
    }

    HWND window_ = nullptr;
};

TEST_F(MenuTest, TheApplicationsMenuHasTwoTitlesAndItsItems) {
    // The outer rectangle is taken before the menu exists, to show that adding the bar keeps the
    // outer size and takes the bar's height from the client area instead.
    RECT before{};
    ::GetWindowRect(window_, &before);
    BuildApplicationMenu();
    HMENU bar = ::GetMenu(window_);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(::GetMenuItemCount(bar), 2);
    EXPECT_EQ(ItemText(bar, 0), "File");
    EXPECT_EQ(ItemText(bar, 1), "Operations");
    HMENU file = ::GetSubMenu(bar, 0);
    ASSERT_EQ(::GetMenuItemCount(file), 4);
    EXPECT_EQ(ItemText(file, 0), "Open..\tCtrl+O");
    EXPECT_EQ(::GetMenuItemID(file, 0), 0u);
    EXPECT_EQ(ItemText(file, 1), "Save\tCtrl+S");
    EXPECT_EQ(::GetMenuItemID(file, 1), 1u);
    // The separator from MenuBar takes position 2 without an item number, so Quit sits at position
    // 3 while its identifier stays 2.
    EXPECT_NE(::GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    EXPECT_EQ(ItemText(file, 3), "Quit\tCtrl+Q");
    EXPECT_EQ(::GetMenuItemID(file, 3), 2u);
    HMENU operations = ::GetSubMenu(bar, 1);
    ASSERT_NE(operations, nullptr);
    EXPECT_EQ(::GetMenuItemCount(operations), 0);

    RECT after{};
    ::GetWindowRect(window_, &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left) << "the outer size stays";
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    RECT client{};
    ::GetClientRect(window_, &client);
    MENUBARINFO barInfo{};
    barInfo.cbSize = sizeof barInfo;
    ASSERT_TRUE(::GetMenuBarInfo(window_, OBJID_MENU, 0, &barInfo));
    // The client height must be the asked height less the bar's height: a placement height of 510
    // with a bar 20 pixels high leaves 490.
    EXPECT_EQ(client.bottom,
              inkswap::MainWindowPlacement.Height - (barInfo.rcBar.bottom - barInfo.rcBar.top))
        << "the client area loses the bar's height";
}

// Check marks and radio marks, read back through the Win32 menu queries.
TEST_F(MenuTest, ItemsTakeCheckMarksAndRadioMarks) {
    ASSERT_NE(CreateMenu(0, WindowID(0)), 0);
    MenuTitle("View");
    // The four items share a label, so only their numbers 12 to 15 tell them apart for the radio
    // range.
    for (std::int32_t item = 12; item <= 15; ++item) {
        MenuItem(item, "Zoom");
    }
    MenuItem(18, "Flash\tF");
    HMENU view = ::GetSubMenu(::GetMenu(window_), 0);
    // Looks items up by number, not by position.
    const auto checked = [view](UINT item) {
        return (::GetMenuState(view, item, MF_BYCOMMAND) & MF_CHECKED) != 0;
    };
    const auto radio = [view](UINT item) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        // MIIM_FTYPE asks only for the type bits, where MFT_RADIOCHECK tells a bullet mark from a
        // tick.
        info.fMask = MIIM_FTYPE;
        ::GetMenuItemInfoA(view, item, FALSE, &info);
        return (info.fType & MFT_RADIOCHECK) != 0;
    };
    SetMenuItemState(0, 18, 1);
    EXPECT_TRUE(checked(18));
    SetMenuItemState(0, 18, 0);
    EXPECT_FALSE(checked(18));
    // The choice moves up, then down, then to the range's first item, so each pass shows the
    // previous mark cleared on whichever side it was.
    for (std::int32_t chosen : {13, 15, 12}) {
        SetMenuRadioItem(0, 12, 15, chosen);
        for (UINT item = 12; item <= 15; ++item) {
            EXPECT_EQ(checked(item), item == static_cast<UINT>(chosen)) << chosen << ": " << item;
        }
        EXPECT_TRUE(radio(static_cast<UINT>(chosen))) << "a bullet, not a tick";
    }
    SetMenuItemState(7, 18, 1); // no such menu: nothing happens
    EXPECT_FALSE(checked(18));
}

TEST_F(MenuTest, ATitleAfterItemsStartsANewDropDownNeverANestedOne) {
    // Item 7 comes before any title, so it becomes a command on the bar itself at position 0; each
    // later title adds a drop-down at bar level, making three bar entries.
    CreateMenu(0, window_);
    MenuItem(7, "On the bar");
    MenuTitle("First");
    MenuItem(8, "In first");
    MenuTitle("Second");
    MenuItem(9, "In second");
    HMENU bar = ::GetMenu(window_);
    ASSERT_EQ(::GetMenuItemCount(bar), 3);
    EXPECT_EQ(::GetMenuItemID(bar, 0), 7u);
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(bar, 1)), 1);
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(bar, 2)), 1);
    EXPECT_EQ(::GetMenuItemID(::GetSubMenu(bar, 2), 0), 9u);
}

// A submenu of radio items inside a drop-down: its place, its items, the
// marks and greying by item number reaching into it, and the items after
// it back in the drop-down.
TEST_F(MenuTest, ASubmenuHoldsItsItemsUntilClosed) {
    // Expected shape: Encoding holds Fewest, Darker, the Deeper submenu and Keep, with Deeper at
    // position 2; the second CloseSubMenu returns to File and the third, with none open, is
    // ignored, so Quit is File's third entry.
    ASSERT_NE(CreateMenu(0, window_), 0);
    OpenSubMenu("Before any title"); // on the bar: nothing happens
    CloseSubMenu();                  // none open: nothing happens
    MenuTitle("File");
    MenuItem(0, "Open..");
    OpenSubMenu("Encoding");
    MenuItem(26, "Fewest");
    MenuItem(27, "Darker");
    OpenSubMenu("Deeper");
    MenuItem(30, "Inner");
    CloseSubMenu();
    MenuItem(28, "Keep");
    CloseSubMenu();
    CloseSubMenu(); // the drop-down stays the one filled
    MenuItem(2, "Quit");
    MenuTitle("View");
    MenuItem(18, "Flash");

    HMENU bar = ::GetMenu(window_);
    ASSERT_EQ(::GetMenuItemCount(bar), 2);
    HMENU file = ::GetSubMenu(bar, 0);
    ASSERT_EQ(::GetMenuItemCount(file), 3);
    EXPECT_EQ(ItemText(file, 1), "Encoding");
    EXPECT_EQ(::GetMenuItemID(file, 2), 2u) << "Quit after the submenu";
    HMENU encoding = ::GetSubMenu(file, 1);
    ASSERT_NE(encoding, nullptr);
    ASSERT_EQ(::GetMenuItemCount(encoding), 4);
    EXPECT_EQ(::GetMenuItemID(encoding, 0), 26u);
    EXPECT_EQ(::GetMenuItemID(encoding, 1), 27u);
    EXPECT_EQ(::GetMenuItemID(encoding, 3), 28u);
    HMENU deeper = ::GetSubMenu(encoding, 2);
    ASSERT_NE(deeper, nullptr);
    ASSERT_EQ(::GetMenuItemCount(deeper), 1);
    EXPECT_EQ(::GetMenuItemID(deeper, 0), 30u);
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(bar, 1)), 1) << "a title ends the drop-down";

    // Radio marks and greying address items by number, and the lookup reaches inside submenus: 27
    // is checked in Encoding and 30 is greyed two levels down.
    SetMenuRadioItem(0, 26, 28, 27);
    for (UINT item : {26u, 27u, 28u}) {
        EXPECT_EQ((::GetMenuState(encoding, item, MF_BYCOMMAND) & MF_CHECKED) != 0, item == 27u)
            << item;
    }
    DisableMenuItem(0, 30, 1);
    EXPECT_NE(::GetMenuState(deeper, 30, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(MenuTest, ATitleEndsASubmenuLeftOpen) {
    // The View title closes the Encoding submenu left open, so File keeps one entry and Flash
    // lands in View at position 0 instead of inside Encoding.
    CreateMenu(0, window_);
    MenuTitle("File");
    OpenSubMenu("Encoding");
    MenuItem(26, "Fewest");
    MenuTitle("View");
    MenuItem(18, "Flash");
    HMENU bar = ::GetMenu(window_);
    ASSERT_EQ(::GetMenuItemCount(bar), 2);
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(bar, 0)), 1);
    EXPECT_EQ(::GetMenuItemID(::GetSubMenu(bar, 1), 0), 18u);
}

TEST_F(MenuTest, ChoosingAnItemAndPressingItsShortcutAreTheSameEvent) {
    BuildApplicationMenu();
    // Binds items 1 and 2; the presses below show these as Ctrl+S and Ctrl+Q.
    EXPECT_NE(AddKeyboardShortcut(0, 0x20053, 1), nullptr);
    EXPECT_NE(AddKeyboardShortcut(0, 0x20051, 2), nullptr);
    ::PostMessageA(window_, WM_COMMAND, MAKEWPARAM(1, 0), 0); // as Windows sends a menu choice
    // The posted WM_COMMAND carries item 1 in its low word as a menu choice would, and must give
    // the same single row as the Ctrl+S press below.
    EXPECT_TRUE(SameEvents(WithCodes(TakeEvents(), {EventMenuAction}), {MenuEvent(1)}));
    EXPECT_EQ(EventType(), NoEventType);
    EXPECT_TRUE(SameEvents(PressKey(window_, 'S', {VK_CONTROL}), {MenuEvent(1)}));
    EXPECT_EQ(EventType(), NoEventType);
    EXPECT_TRUE(SameEvents(PressKey(window_, 'Q', {VK_CONTROL}), {MenuEvent(2)}));
    // S without Ctrl matches no entry and gives no event.
    EXPECT_TRUE(PressKey(window_, 'S').empty()) << "without Ctrl";
}

// The system menu's separators carry command 0 too: Windows finds them first
// and sends nothing for a shortcut whose command is 0.
TEST_F(MenuTest, AShortcutToItemZeroGivesTheMenuEventLikeAnyOther) {
    BuildApplicationMenu();
    AddKeyboardShortcut(0, 0x2004F, 0);
    AddKeyboardShortcut(0, 0x20053, 1);
    EXPECT_TRUE(SameEvents(PressKey(window_, 'O', {VK_CONTROL}), {MenuEvent(0)}));
    EXPECT_EQ(EventMenu(), 0);
    EXPECT_TRUE(SameEvents(PressKey(window_, 'S', {VK_CONTROL}), {MenuEvent(1)}));
    ::PostMessageA(window_, WM_COMMAND, MAKEWPARAM(0, 0), 0); // item 0 chosen in the menu
    // Item 0 chosen through WM_COMMAND gives the same row as its shortcut did, so both routes
    // agree for item 0.
    EXPECT_TRUE(SameEvents(WithCodes(TakeEvents(), {EventMenuAction}), {MenuEvent(0)}));
}

TEST_F(MenuTest, AGreyedItemCanBeNeitherChosenNorReachedByItsShortcut) {
    BuildApplicationMenu();
    // Undo joins Operations, the drop-down opened by the last title.
    MenuItem(4, "Undo\tCtrl+Z");
    AddKeyboardShortcut(0, 0x2005A, 4);
    HMENU operations = ::GetSubMenu(::GetMenu(window_), 1);
    DisableMenuItem(0, 4, 1);
    EXPECT_NE(::GetMenuState(operations, 4, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // While item 4 is greyed its Ctrl+Z shortcut gives no event.
    EXPECT_TRUE(PressKey(window_, 'Z', {VK_CONTROL}).empty());
    DisableMenuItem(0, 4, 0);
    // Re-enabling must clear the disabled bit as well as the grey.
    EXPECT_EQ(::GetMenuState(operations, 4, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u);
    EXPECT_TRUE(SameEvents(PressKey(window_, 'Z', {VK_CONTROL}), {MenuEvent(4)}));
    DisableMenuItem(7, 4, 1); // no such menu: nothing happens
    EXPECT_EQ(::GetMenuState(operations, 4, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(MenuTest, ALabelAloneMakesNoShortcut) {
    BuildApplicationMenu();
    // The label "Save\tCtrl+S" registers nothing by itself, so Ctrl+S gives no event without
    // AddKeyboardShortcut.
    EXPECT_TRUE(PressKey(window_, 'S', {VK_CONTROL}).empty());
}

TEST_F(MenuTest, RebindingAShortcutKeepsOneEntry) {
    AddKeyboardShortcut(0, 0x2004F, 0);
    AddKeyboardShortcut(0, 0x2004F, 5);
    const WindowRecord* record = FindWindowRecord(0);
    // Three entries are the two Tab entries every window starts with plus one Ctrl+O; binding the
    // same key again replaced the command at index 2 instead of adding a fourth.
    ASSERT_EQ(record->ShortcutCount, 3) << "Tab, Shift+Tab and Ctrl+O";
    EXPECT_EQ(record->Shortcuts[2].fVirt, FVIRTKEY | FNOINVERT | FCONTROL);
    EXPECT_EQ(record->Shortcuts[2].key, 'O');
    EXPECT_EQ(record->Shortcuts[2].cmd, 5);
    EXPECT_TRUE(SameEvents(PressKey(window_, 'O', {VK_CONTROL}), {MenuEvent(5)}));
}

TEST_F(MenuTest, ShiftMakesADifferentShortcut) {
    AddKeyboardShortcut(0, 0x2004F, 6);
    // The Shift bit makes a separate Ctrl+Shift+O entry at index 3, and the next code adds an FALT
    // entry at index 4, five entries in all.
    AddKeyboardShortcut(0, 0x2004F | ShortcutShift, 3);
    AddKeyboardShortcut(0, 0x4004F, 4);
    ASSERT_EQ(FindWindowRecord(0)->ShortcutCount, 5);
    EXPECT_EQ(FindWindowRecord(0)->Shortcuts[3].fVirt, FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT);
    EXPECT_EQ(FindWindowRecord(0)->Shortcuts[4].fVirt, FVIRTKEY | FNOINVERT | FALT);
    EXPECT_TRUE(SameEvents(PressKey(window_, 'O', {VK_CONTROL, VK_SHIFT}), {MenuEvent(3)}));
    // Ctrl+O still answers with 6 after its Shift variant was added.
    EXPECT_TRUE(SameEvents(PressKey(window_, 'O', {VK_CONTROL}), {MenuEvent(6)}));
}

TEST_F(MenuTest, ShortcutsOfAWindowThatIsNotOpenAreRefused) {
    const std::int32_t count = FindWindowRecord(0)->ShortcutCount;
    // Numbers 1, -2 and INT_MAX name no open window, so each call returns nullptr and window 0's
    // shortcut count stays as it was.
    for (std::int32_t number : {1, -2, INT_MAX}) {
        EXPECT_EQ(AddKeyboardShortcut(number, 0x2004F, 0), nullptr) << number;
    }
    EXPECT_EQ(FindWindowRecord(0)->ShortcutCount, count);
}

TEST_F(MenuTest, OnlyTheActiveToolkitWindowsShortcutsAreTranslated) {
    AddKeyboardShortcut(0, 0x20053, 1);
    // Window 1 binds its own Ctrl+S to 9; while it is active the row carries 9 and window 1 in its
    // third field, not window 0's binding.
    HWND other = reinterpret_cast<HWND>(OpenWindow(1, 0, 0, 100, 100, "other", 0));
    AddKeyboardShortcut(1, 0x20053, 9);
    ::SetActiveWindow(other);
    EXPECT_TRUE(
        SameEvents(PressKey(other, 'S', {VK_CONTROL}), {{EventMenuAction, 9, 1, NoEventType}}));
    // A plain STATIC window is not a toolkit window, so no shortcut table applies while it is
    // active, although window 0 binds Ctrl+S.
    HWND plain = ::CreateWindowExA(0, "STATIC", "plain", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50,
                                   nullptr, nullptr, ProgramInstance(), nullptr);
    ::SetActiveWindow(plain);
    EXPECT_TRUE(PressKey(plain, 'S', {VK_CONTROL}).empty()) << "not a toolkit window";
    ::DestroyWindow(plain);
}

TEST_F(MenuTest, TabMovesAroundTheBoxesAndWrapsFromNothingFocused) {
    // Two check boxes give Tab something to cycle through, in the order they were made.
    HWND correct = reinterpret_cast<HWND>(CheckBoxGadget(2, 10, 0, 270, 20, "Correct Mode"));
    HWND grid = reinterpret_cast<HWND>(CheckBoxGadget(3, 280, 0, 270, 20, "Grid"));
    ::SetFocus(nullptr);
    // Tab is one of the starting shortcuts but moves focus instead of giving a menu event.
    EXPECT_TRUE(PressKey(window_, VK_TAB).empty()) << "a focus move, not a menu event";
    EXPECT_EQ(::GetFocus(), correct) << "Tab with nothing focused: the first";
    // Only the focus matters here, so the returned events are ignored.
    PressKey(window_, VK_TAB);
    EXPECT_EQ(::GetFocus(), grid);
    PressKey(window_, VK_TAB);
    EXPECT_EQ(::GetFocus(), correct) << "wraps around";
    ::SetFocus(nullptr);
    PressKey(window_, VK_TAB, {VK_SHIFT});
    EXPECT_EQ(::GetFocus(), grid) << "Shift+Tab with nothing focused: the last";
}

TEST_F(MenuTest, AWindowsMenusGoWithIt) {
    // Menu 3 goes on window 1; by the time its title is added, the window carries
    // MenuProcedureProperty.
    HWND other = reinterpret_cast<HWND>(OpenWindow(1, 0, 0, 100, 100, "other", 0));
    CreateMenu(3, other);
    MenuTitle("Only");
    EXPECT_NE(::GetPropA(other, MenuProcedureProperty), nullptr);
    ASSERT_NE(FindMenu(3), nullptr);
    // Closing window 1 frees menu 3 with it; the calls after that find no current menu and must do
    // nothing.
    CloseWindow(1);
    EXPECT_EQ(FindMenu(3), nullptr);
    MenuItem(4, "after"); // the current menu is gone: nothing happens
    MenuTitle("after");
    MenuBar();
}

TEST_F(MenuTest, FreeingAMenuDetachesIt) {
    CreateMenu(0, window_);
    MenuTitle("File");
    // Freeing menu 0 removes the bar from window 0 and forgets the number; freeing it again or
    // freeing -5 is ignored.
    FreeMenu(0);
    EXPECT_EQ(::GetMenu(window_), nullptr);
    EXPECT_EQ(FindMenu(0), nullptr);
    FreeMenu(0);
    FreeMenu(-5);
    // AnyNumber makes a menu whose identifier is below AnyNumber, and MenuItem then fills it, so
    // the window has a bar again.
    const std::intptr_t identifier = CreateMenu(AnyNumber, window_);
    EXPECT_LT(identifier, AnyNumber);
    MenuItem(1, "dynamic");
    EXPECT_NE(::GetMenu(window_), nullptr);
}

} // namespace
