#pragma once
// What the program remembers between runs, kept in the user's part of the
// registry under HKEY_CURRENT_USER\Software\Inkswap: the encoding pictures
// are imported with (value "ImportEncoding", a string: "fewest-ink",
// "darker-paper" or "keep", the names inkswap-cli takes), the view (zoom,
// grid, Flash, Correct Mode, the border and its colour, Clean Hidden
// Cells: numbers; the
// palette: its name, as inkswap-cli takes it), the packer (its key, as
// inkswap-cli takes it), the folder each file dialog
// was last used in, the window's place and the files opened last. A value
// that is missing, of another type or out of its range gives the default: a
// user's hand edit or an older program's value never stops a start.

#include "app/utf8_names.h"
#include "screen/picture_import.h"

#include <cstdint>
#include <string>
#include <vector>

namespace inkswap {

inline constexpr wchar_t SettingsKey[] = L"Software\\Inkswap";
inline constexpr wchar_t ImportEncodingValue[] = L"ImportEncoding";

// The encoding last chosen, or FewestInk.
ImportEncoding StoredImportEncoding();

// Remembers the encoding; false when the registry would not take it.
bool StoreImportEncoding(ImportEncoding encoding);

// A number kept as a REG_DWORD, taken only within [Smallest, Largest].
struct NumberSetting {
    const wchar_t* Name;
    std::int32_t Smallest;
    std::int32_t Largest;
};
inline constexpr NumberSetting ZoomSetting = {L"Zoom", 1, 4};
inline constexpr NumberSetting GridSetting = {L"Grid", 0, 1};
inline constexpr NumberSetting FlashSetting = {L"Flash", 0, 1};
inline constexpr NumberSetting CorrectModeSetting = {L"CorrectMode", 0, 1};
inline constexpr NumberSetting BorderSetting = {L"Border", 0, 1};
inline constexpr NumberSetting BorderColourSetting = {L"BorderColour", 0, 7};
inline constexpr NumberSetting CleanHiddenSetting = {L"CleanHidden", 0, 1};
// The window's outer top-left corner in screen coordinates, which may be
// negative left of or above the primary monitor.
inline constexpr NumberSetting WindowLeftSetting = {L"WindowLeft", -100000, 100000};
inline constexpr NumberSetting WindowTopSetting = {L"WindowTop", -100000, 100000};

// The number kept, or fallback when there is none that is valid.
std::int32_t StoredNumber(const NumberSetting& setting, std::int32_t fallback);

// Keeps the number; false when it is out of range or the registry would
// not take it.
bool StoreNumber(const NumberSetting& setting, std::int32_t value);

// The palette's name ("c0", REG_SZ).
inline constexpr wchar_t PaletteValue[] = L"Palette";
// The packer's key ("zx0" or "rcs+zx0", as inkswap-cli takes it; REG_SZ).
inline constexpr wchar_t PackerValue[] = L"Packer";

// The folders the dialogs were last used in (REG_SZ).
inline constexpr wchar_t OpenFolderValue[] = L"OpenFolder";
inline constexpr wchar_t SaveFolderValue[] = L"SaveFolder";
inline constexpr wchar_t ExportFolderValue[] = L"ExportFolder";
inline constexpr wchar_t ImportFolderValue[] = L"ImportFolder";

// The text of a REG_SZ value in UTF-8; false (text empty) when there is
// none, it is of another type or longer than a path.
bool StoredText(const wchar_t* name, Utf8Name& text);

// Keeps the UTF-8 text; false when it is no valid UTF-8 path or the
// registry would not take it.
bool StoreText(const wchar_t* name, const char* text);

// The files opened or saved last, newest first (REG_MULTI_SZ).
inline constexpr wchar_t RecentFilesValue[] = L"RecentFiles";

// The names of a REG_MULTI_SZ value in UTF-8, empty ones left out; none
// when the value is missing, of another type or damaged.
std::vector<std::string> StoredTextList(const wchar_t* name);

// Keeps the UTF-8 names; false when one is no valid UTF-8 path or the
// registry would not take them.
bool StoreTextList(const wchar_t* name, const std::vector<std::string>& texts);

} // namespace inkswap
