/*
 * Builds Win32 menu bars one call after another and keeps each bar in an object registry under a
 * number. CreateMenu starts a bar and makes it the current menu. MenuTitle, OpenSubMenu,
 * CloseSubMenu, MenuItem and MenuBar then add to whichever menu is being filled, tracked by a
 * stack of enclosing menus held in library state. A procedure put in front of the owning window
 * frees the bar's records when the window is destroyed.
 */
#include "window/menu.h"

#include "platform/win32/remembered_property.h"
#include "runtime/object_registry.h"
#include "window/procedure_chain.h"

namespace rook {

namespace {

constexpr std::int32_t MenuGrowthStep = 16;
// The depth of the enclosing stack. OpenSubMenu refuses to nest deeper than this.
constexpr std::int32_t EnclosingMenus = 64;

// What the building operations work on.
struct MenuBuildingState {
    bool HasCurrent;
    // The registry number. It is looked up again on every call, so a freed menu stops the
    // building.
    std::int32_t Current; // the number of the menu made last
    // Items and separators go into this menu.
    HMENU Filling;        // where items and separators go
    // Enclosing[0] is the bar; each deeper entry is the menu that holds the one at the next depth.
    HMENU Enclosing[EnclosingMenus];
    std::int32_t Depth;
};

ObjectRegistry* menuRegistry = nullptr;
LibraryState menuState = nullptr;

// The menu procedure asks for the procedure behind it on every message.
win32::RememberedProperty proceduresBehind;

MenuBuildingState& Building() {
    return *GetLibraryState<MenuBuildingState>(menuState);
}

// The current menu, if it still lives.
MenuRecord* CurrentMenu() {
    MenuBuildingState& building = Building();
    return building.HasCurrent ? FindMenu(building.Current) : nullptr;
}

// SetMenu is called again after every change so that the window's bar is redrawn with it.
void Reattach(const MenuRecord* menu) {
    if (menu->Window != nullptr) {
        ::SetMenu(menu->Window, menu->Handle);
    }
}

// In front of the window's own procedure: a destroyed window's menus go
// with it (Windows destroys the menu itself).
LRESULT CALLBACK MenuProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto previous =
        reinterpret_cast<WNDPROC>(proceduresBehind.Read(window, MenuProcedureProperty));
    // WM_NCDESTROY is the last message a window gets. Here every registry record whose handle is
    // the window's bar is freed, and so is the window's property.
    if (message == WM_NCDESTROY) {
        proceduresBehind.Forget();
        HMENU bar = ::GetMenu(window);
        RegistryFirst(menuRegistry);
        for (RegistryObject menu = RegistryNext(menuRegistry); menu.Storage != nullptr;
             menu = RegistryNext(menuRegistry)) {
            if (static_cast<MenuRecord*>(menu.Storage)->Handle == bar) {
                RegistryFree(menuRegistry, menu.Number);
            }
        }
        ::RemovePropA(window, MenuProcedureProperty);
    }
    // The message still goes on to the window's own procedure, WM_NCDESTROY included.
    return CallProcedureBehind(previous, window, message, wParam, lParam);
}

void PutMenuProcedureInFront(HWND window) {
    // The property doubles as a marker: a window that has it already has this procedure in front,
    // so it is never chained twice.
    if (window == nullptr || ::GetPropA(window, MenuProcedureProperty) != nullptr) {
        return;
    }
    const WNDPROC previous = PutProcedureInFront(window, MenuProcedure);
    ::SetPropA(window, MenuProcedureProperty, reinterpret_cast<HANDLE>(previous));
}

} // namespace

void MenuLibraryInit() {
    if (menuRegistry == nullptr) {
        menuRegistry = RegistryCreate(sizeof(MenuRecord), MenuGrowthStep, FreeMenu);
    }
    if (menuState == nullptr) {
        menuState = CreateLibraryState(sizeof(MenuBuildingState), nullptr);
    }
}

// Returns the registry number when the number was AnyNumber, otherwise the bar's handle; returns 0
// if either the record or the menu cannot be made.
std::intptr_t CreateMenu(std::int32_t number, HWND window) {
    const RegistryObject object = RegistryGetOrCreate(menuRegistry, number);
    if (object.Storage == nullptr) {
        return 0;
    }
    HMENU bar = ::CreateMenu();
    if (bar == nullptr) {
        return 0;
    }
    auto* menu = static_cast<MenuRecord*>(object.Storage);
    menu->Handle = bar;
    menu->Window = window;
    MenuBuildingState& building = Building();
    building.HasCurrent = true;
    building.Current = object.Number;
    building.Filling = bar;
    // A new bar starts with nothing open, so items go straight onto the bar until a title is
    // added.
    building.Depth = 0;
    PutMenuProcedureInFront(window);
    if (number == AnyNumber) {
        return object.Number;
    }
    return reinterpret_cast<std::intptr_t>(bar);
}

void MenuTitle(const char* text) {
    MenuRecord* menu = CurrentMenu();
    if (menu == nullptr) {
        return;
    }
    MenuBuildingState& building = Building();
    // A title always goes onto the bar, so any open drop-down or submenu is closed first.
    if (building.Depth != 0) {
        building.Depth = 0;
        building.Filling = menu->Handle;
    }
    HMENU dropDown = ::CreateMenu();
    ::AppendMenuA(building.Filling, MF_POPUP, reinterpret_cast<UINT_PTR>(dropDown), text);
    // After a title, Enclosing[0] is the bar, the depth is 1 and items fill the new drop-down.
    building.Enclosing[building.Depth++] = building.Filling;
    building.Filling = dropDown;
    Reattach(menu);
}

void OpenSubMenu(const char* text) {
    MenuRecord* menu = CurrentMenu();
    MenuBuildingState& building = Building();
    // Depth 0 is the bar itself, whose entries are titles.
    if (menu == nullptr || building.Depth == 0 || building.Depth >= EnclosingMenus) {
        return;
    }
    HMENU submenu = ::CreatePopupMenu();
    ::AppendMenuA(building.Filling, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), text);
    // For example, Title "File" then OpenSubMenu "Recent" gives depth 2, with Enclosing[1] holding
    // the File drop-down.
    building.Enclosing[building.Depth++] = building.Filling;
    building.Filling = submenu;
    Reattach(menu);
}

void CloseSubMenu() {
    MenuBuildingState& building = Building();
    // Depth 1 is a drop-down, which only the next title ends.
    if (CurrentMenu() == nullptr || building.Depth < 2) {
        return;
    }
    // Pops one level: continuing the example, the depth returns to 1 and filling returns to the
    // File drop-down.
    building.Filling = building.Enclosing[--building.Depth];
}

void MenuItem(std::int32_t number, const char* text) {
    const MenuRecord* menu = CurrentMenu();
    if (menu == nullptr) {
        return;
    }
    ::AppendMenuA(Building().Filling, MF_STRING, static_cast<UINT_PTR>(number), text);
    Reattach(menu);
}

void MenuBar() {
    if (CurrentMenu() == nullptr) {
        return;
    }
    ::AppendMenuA(Building().Filling, MF_SEPARATOR, static_cast<UINT_PTR>(-1), nullptr);
}

void DisableMenuItem(std::int32_t number, std::int32_t item, std::int32_t state) {
    const MenuRecord* menu = FindMenu(number);
    if (menu == nullptr) {
        return;
    }
    // Any nonzero state greys the item; zero enables it.
    const UINT how = MF_BYCOMMAND | (state != 0 ? MF_GRAYED : MF_ENABLED);
    ::EnableMenuItem(menu->Handle, static_cast<UINT>(item), how);
}

void SetMenuItemState(std::int32_t number, std::int32_t item, std::int32_t state) {
    const MenuRecord* menu = FindMenu(number);
    if (menu == nullptr) {
        return;
    }
    const UINT how = MF_BYCOMMAND | (state != 0 ? MF_CHECKED : MF_UNCHECKED);
    ::CheckMenuItem(menu->Handle, static_cast<UINT>(item), how);
}

// CheckMenuRadioItem checks the item and clears the checks of the rest of first..last, all found
// by command identifier.
void SetMenuRadioItem(std::int32_t number, std::int32_t first, std::int32_t last,
                      std::int32_t item) {
    const MenuRecord* menu = FindMenu(number);
    if (menu == nullptr) {
        return;
    }
    ::CheckMenuRadioItem(menu->Handle, static_cast<UINT>(first), static_cast<UINT>(last),
                         static_cast<UINT>(item), MF_BYCOMMAND);
}

void FreeMenu(std::int32_t number) {
    MenuRecord* menu = FindMenu(number);
    if (menu == nullptr) {
        return;
    }
    // The menu is detached from its window before it is destroyed, so the window keeps no handle
    // to a destroyed menu.
    if (menu->Window != nullptr) {
        ::SetMenu(menu->Window, nullptr);
    }
    ::DestroyMenu(menu->Handle);
    RegistryFree(menuRegistry, number);
}

MenuRecord* FindMenu(std::int32_t number) {
    return static_cast<MenuRecord*>(RegistryLookup(menuRegistry, number));
}

} // namespace rook
