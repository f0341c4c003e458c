#include "app/settings.h"

#include "platform/win32/win32.h"

#include <cwchar>

namespace inkswap {

namespace {

struct EncodingName {
    ImportEncoding Encoding;
    const wchar_t* Name;
};
constexpr EncodingName EncodingNames[] = {
    {ImportEncoding::FewestInk, L"fewest-ink"},
    {ImportEncoding::DarkerPaper, L"darker-paper"},
    {ImportEncoding::Keep, L"keep"},
};

// Longer than any name above: a longer value is no name.
constexpr DWORD NameCapacity = 32;

} // namespace

ImportEncoding StoredImportEncoding() {
    wchar_t name[NameCapacity] = {};
    DWORD size = sizeof name;
    if (::RegGetValueW(HKEY_CURRENT_USER, SettingsKey, ImportEncodingValue, RRF_RT_REG_SZ, nullptr,
                       name, &size) != ERROR_SUCCESS) {
        return ImportEncoding::FewestInk;
    }
    for (const EncodingName& known : EncodingNames) {
        if (std::wcscmp(name, known.Name) == 0) {
            return known.Encoding;
        }
    }
    return ImportEncoding::FewestInk;
}

bool StoreImportEncoding(ImportEncoding encoding) {
    for (const EncodingName& known : EncodingNames) {
        if (known.Encoding == encoding) {
            const auto bytes = static_cast<DWORD>((std::wcslen(known.Name) + 1) * sizeof(wchar_t));
            return ::RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, ImportEncodingValue, REG_SZ,
                                     known.Name, bytes) == ERROR_SUCCESS;
        }
    }
    return false;
}

} // namespace inkswap
