#pragma once
// What the program remembers between runs, kept in the user's part of the
// registry under HKEY_CURRENT_USER\Software\Inkswap: so far the encoding
// pictures are imported with (value "ImportEncoding", a string:
// "fewest-ink", "darker-paper" or "keep", the names inkswap-cli takes).
// Nothing is written until the user chooses; a value that is missing or
// cannot be read gives the default.

#include "screen/picture_import.h"

namespace inkswap {

inline constexpr wchar_t SettingsKey[] = L"Software\\Inkswap";
inline constexpr wchar_t ImportEncodingValue[] = L"ImportEncoding";

// The encoding last chosen, or FewestInk.
ImportEncoding StoredImportEncoding();

// Remembers the encoding; false when the registry would not take it.
bool StoreImportEncoding(ImportEncoding encoding);

} // namespace inkswap
