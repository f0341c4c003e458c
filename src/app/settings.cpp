/*
 * Reads and writes the program's settings under SettingsKey in HKEY_CURRENT_USER with RegGetValueW
 * and RegSetKeyValueW. Every reader asks the registry for one value type (RRF_RT_...) and then
 * checks the name or range, so a missing, mistyped or odd value gives the fallback rather than an
 * error. Every writer returns false when the value is refused. Text is converted between UTF-8 and
 * wide characters, at most MAX_PATH of them.
 */
#include "app/settings.h"

#include "platform/win32/win32.h"

#include <cstddef>
#include <cwchar>

namespace inkswap {

namespace {

// Both encoding functions scan this table: an encoding without a row here reads as FewestInk and
// cannot be stored.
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

// Room for a list of names, each a path of up to MAX_PATH characters, and
// more: a longer value is no list the program wrote.
constexpr std::size_t ListCapacity = 16 * MAX_PATH;

} // namespace

ImportEncoding StoredImportEncoding() {
    wchar_t name[NameCapacity] = {};
    // The size is in bytes, not characters; a value too long for the buffer makes RegGetValueW
    // fail, and the fallback is taken.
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
    // A string that names no encoding, such as a hand edit, is treated like a missing value.
    return ImportEncoding::FewestInk;
}

bool StoreImportEncoding(ImportEncoding encoding) {
    for (const EncodingName& known : EncodingNames) {
        if (known.Encoding == encoding) {
            // REG_SZ sizes count bytes including the terminator: "keep" is 5 wide characters, so
            // 10 bytes.
            const auto bytes = static_cast<DWORD>((std::wcslen(known.Name) + 1) * sizeof(wchar_t));
            return ::RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, ImportEncodingValue, REG_SZ,
                                     known.Name, bytes) == ERROR_SUCCESS;
        }
    }
    return false;
}

std::int32_t StoredNumber(const NumberSetting& setting, std::int32_t fallback) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, SettingsKey, setting.Name, RRF_RT_REG_DWORD, nullptr,
                       &value, &size) != ERROR_SUCCESS) {
        return fallback;
    }
    // The DWORD is read back as signed, so a stored 0xFFFFFF9C gives -100, as a window left of the
    // primary monitor needs.
    const auto number = static_cast<std::int32_t>(value);
    return number >= setting.Smallest && number <= setting.Largest ? number : fallback;
}

bool StoreNumber(const NumberSetting& setting, std::int32_t value) {
    if (value < setting.Smallest || value > setting.Largest) {
        return false;
    }
    const auto stored = static_cast<DWORD>(value);
    return ::RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, setting.Name, REG_DWORD, &stored,
                             sizeof stored) == ERROR_SUCCESS;
}

bool StoredText(const wchar_t* name, Utf8Name& text) {
    text[0] = '\0';
    wchar_t wide[MAX_PATH] = {};
    DWORD size = sizeof wide;
    if (::RegGetValueW(HKEY_CURRENT_USER, SettingsKey, name, RRF_RT_REG_SZ, nullptr, wide, &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    // A stored empty string counts as no text.
    return ToUtf8(wide, text) && text[0] != '\0';
}

bool StoreText(const wchar_t* name, const char* text) {
    wchar_t wide[MAX_PATH] = {};
    if (!ToWide(text, wide, MAX_PATH)) {
        return false;
    }
    const auto bytes = static_cast<DWORD>((std::wcslen(wide) + 1) * sizeof(wchar_t));
    return ::RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, name, REG_SZ, wide, bytes) ==
           ERROR_SUCCESS;
}

std::vector<std::string> StoredTextList(const wchar_t* name) {
    // Two zeros beyond what the registry may fill end the list in any case.
    std::vector<wchar_t> wide(ListCapacity + 2, L'\0');
    // The two extra zeros lie outside the size given to the registry, so the walk below ends even
    // on a value without its final terminator.
    DWORD size = static_cast<DWORD>(ListCapacity * sizeof(wchar_t));
    std::vector<std::string> texts;
    if (::RegGetValueW(HKEY_CURRENT_USER, SettingsKey, name, RRF_RT_REG_MULTI_SZ, nullptr,
                       wide.data(), &size) != ERROR_SUCCESS) {
        return texts;
    }
    // Steps from string to string past each terminator and stops at the first empty one.
    for (const wchar_t* at = wide.data(); *at != L'\0'; at += std::wcslen(at) + 1) {
        Utf8Name text{};
        if (!ToUtf8(at, text)) {
            return {}; // damaged: no list rather than a part of one
        }
        texts.emplace_back(text.data());
    }
    return texts;
}

bool StoreTextList(const wchar_t* name, const std::vector<std::string>& texts) {
    std::vector<wchar_t> list;
    for (const std::string& text : texts) {
        wchar_t wide[MAX_PATH] = {};
        // An empty name is refused, because when read back it would end the list early.
        if (text.empty() || !ToWide(text.c_str(), wide, MAX_PATH)) {
            return false;
        }
        list.insert(list.end(), wide, wide + std::wcslen(wide) + 1);
    }
    // The list's closing terminator; with no names that leaves a single zero, so a second one is
    // added.
    list.push_back(L'\0');
    if (list.size() == 1) {
        list.push_back(L'\0'); // an empty list is two terminators
    }
    const auto bytes = static_cast<DWORD>(list.size() * sizeof(wchar_t));
    return ::RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, name, REG_MULTI_SZ, list.data(),
                             bytes) == ERROR_SUCCESS;
}

} // namespace inkswap
