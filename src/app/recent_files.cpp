/*
 * Keeps the recent-files list in ShellState, stores it under RecentFilesValue and mirrors it in
 * the Recent Files submenu. Names match ignoring ASCII case. PutFirst moves a name to the front
 * and caps the list at RecentFileLimit. Each change goes through Keep, which stores the list and
 * then rebuilds the menu. The submenu is found by its first item's id rather than its position, so
 * it is never left empty. A pick maps the item id back to a list index, and a file that then fails
 * to open is dropped.
 */
#include "app/recent_files.h"

#include "app/file_commands.h"
#include "app/settings.h"
#include "window/event_state.h"
#include "window/menu.h"
#include "window/window.h"

#include <algorithm>
#include <cctype>

namespace inkswap {

namespace {

// A longer path is shortened in its item.
constexpr std::size_t LongestShownPath = 60;

bool SameName(const std::string& one, const std::string& other) {
    // The four-iterator form also requires equal lengths; each byte is lowered separately.
    return std::equal(one.begin(), one.end(), other.begin(), other.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// "C:\games\...\title.scr": the path up to its second separator, then the
// file name.
std::string ShortenedPath(const std::string& path) {
    // A path of at most 60 characters is shown whole.
    if (path.size() <= LongestShownPath) {
        return path;
    }
    // base() of the reverse iterator points just after the last separator, so name excludes it.
    const auto last = std::find_if(path.rbegin(), path.rend(), IsSeparator);
    if (last == path.rend()) {
        return path;
    }
    const std::string name(last.base(), path.end());
    // head ends on the second separator: "C:\games\old\more\title.scr" keeps "C:\games" and
    // becomes "C:\games\...\title.scr".
    auto head = std::find_if(path.begin(), path.end(), IsSeparator);
    if (head != path.end()) {
        head = std::find_if(head + 1, path.end(), IsSeparator);
    }
    // last.base() - 1 is the last separator; if the second separator is that one, or is missing
    // (end), nothing lies between to elide.
    if (head >= last.base() - 1) {
        return path; // no folder between the head and the name
    }
    return std::string(path.begin(), head) + "\\...\\" + name;
}

// The Recent Files submenu: the one in the File drop-down whose first item
// is one of the list's.
HMENU RecentSubMenu() {
    // Takes the File drop-down as the first menu of the main window's bar.
    HMENU file = ::GetSubMenu(::GetMenu(rook::WindowID(MainWindow)), 0);
    for (int at = 0; at < ::GetMenuItemCount(file); ++at) {
        HMENU sub = ::GetSubMenu(file, at);
        if (sub == nullptr) {
            continue;
        }
        const auto first = static_cast<std::int32_t>(::GetMenuItemID(sub, 0));
        // Any id from RecentFileItem1 to NoRecentFileItem marks the list's submenu, whether it
        // holds names or the placeholder.
        if (first >= RecentFileItem1 && first <= NoRecentFileItem) {
            return sub;
        }
    }
    return nullptr;
}

void ShowRecentFiles(const std::vector<std::string>& names) {
    HMENU sub = RecentSubMenu();
    if (sub == nullptr) {
        return;
    }
    // Every item is removed before the list is rebuilt, so stale entries never survive.
    while (::GetMenuItemCount(sub) > 0) {
        ::DeleteMenu(sub, 0, MF_BYPOSITION);
    }
    for (std::size_t index = 0; index < names.size(); ++index) {
        ::AppendMenuA(sub, MF_STRING, static_cast<UINT_PTR>(RecentFileItem1) + index,
                      RecentItemText(index, names[index]).c_str());
    }
    // The greyed placeholder keeps the submenu non-empty, so RecentSubMenu can still find it by
    // its first item.
    if (names.empty()) {
        ::AppendMenuA(sub, MF_STRING | MF_GRAYED, NoRecentFileItem, NoRecentFileText);
    }
}

void Keep(const ShellState& shell) {
    StoreTextList(RecentFilesValue, shell.RecentFiles);
    ShowRecentFiles(shell.RecentFiles);
}

} // namespace

void PutFirst(std::vector<std::string>& names, const std::string& name) {
    // Removing every copy first means a name reopened in other letter case appears once, in its
    // newest spelling.
    TakeOff(names, name);
    names.insert(names.begin(), name);
    if (names.size() > RecentFileLimit) {
        names.resize(RecentFileLimit);
    }
}

void TakeOff(std::vector<std::string>& names, const std::string& name) {
    std::erase_if(names, [&name](const std::string& kept) { return SameName(kept, name); });
}

std::string RecentItemText(std::size_t index, const std::string& name) {
    std::string text = "&" + std::to_string(index + 1) + " ";
    for (char c : ShortenedPath(name)) {
        text += c == '&' ? "&&" : std::string(1, c);
    }
    return text;
}

void BuildRecentFilesMenu() {
    // Starts with the placeholder alone, which is what RecentSubMenu looks for before any list is
    // shown.
    rook::OpenSubMenu("Recent Files");
    rook::MenuItem(NoRecentFileItem, NoRecentFileText);
    rook::CloseSubMenu();
}

void TakeStoredRecentFiles(ShellState& shell) {
    shell.RecentFiles.clear();
    for (const std::string& name : StoredTextList(RecentFilesValue)) {
        // A stored list longer than the limit keeps only its first RecentFileLimit names.
        if (shell.RecentFiles.size() < RecentFileLimit) {
            shell.RecentFiles.push_back(name);
        }
    }
    ShowRecentFiles(shell.RecentFiles);
}

void NoteRecentFile(ShellState& shell, const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return;
    }
    PutFirst(shell.RecentFiles, name);
    Keep(shell);
}

void HandleRecentFileEvent(ShellState& shell) {
    if (shell.EventCode != rook::EventMenuAction) {
        return;
    }
    const std::int32_t item = rook::EventMenu();
    // Rejects ids outside the list's range, then indices past the current list's end.
    if (item < RecentFileItem1 ||
        item >= RecentFileItem1 + static_cast<std::int32_t>(RecentFileLimit)) {
        return;
    }
    const auto index = static_cast<std::size_t>(item - RecentFileItem1);
    if (index >= shell.RecentFiles.size()) {
        return;
    }
    // Copied, since OpenScreenFile receives shell and may change the list this entry lives in.
    const std::string name = shell.RecentFiles[index];
    if (!OpenScreenFile(shell, name.c_str())) {
        // A file that cannot be opened leaves the list, the stored value and the menu.
        TakeOff(shell.RecentFiles, name);
        Keep(shell);
    }
}

} // namespace inkswap
