#pragma once
// File > Recent Files: the files opened or saved last, newest first, at
// most nine, kept in the registry between runs. The submenu numbers them
// "&1 name" to "&9 name", so that the digit chooses one; with none it
// holds one greyed item. Choosing one opens it as Open does; one that no
// longer opens is taken off the list once its box is closed.

#include "app/shell.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace inkswap {

inline constexpr std::size_t RecentFileLimit = 9;
// Item numbers: the list's, in its order, and the greyed one of an empty
// list.
inline constexpr std::int32_t RecentFileItem1 = 40;
inline constexpr std::int32_t NoRecentFileItem = 49;
inline constexpr char NoRecentFileText[] = "No recent files";

// Puts the name first: moved there when the list holds it already (named
// in any case, as Windows names files), the oldest dropped past the limit.
void PutFirst(std::vector<std::string>& names, const std::string& name);

// Takes the name (in any case) off the list.
void TakeOff(std::vector<std::string>& names, const std::string& name);

// The text of the list's item at index: "&<index + 1> " and the name,
// whose '&' are doubled to show as themselves; a long path keeps its
// first folder and its file name around "...".
std::string RecentItemText(std::size_t index, const std::string& name);

// The submenu, empty, in the drop-down being built.
void BuildRecentFilesMenu();

// Takes the kept list and shows it.
void TakeStoredRecentFiles(ShellState& shell);

// The file was opened or saved: first in the list, kept and shown.
void NoteRecentFile(ShellState& shell, const char* name);

// The menu events of the list's items.
void HandleRecentFileEvent(ShellState& shell);

} // namespace inkswap
