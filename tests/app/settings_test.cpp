// What the program remembers between runs, read back from the registry
// where another run of it (or a user with regedit) finds it; the value the
// test prefix had is put back afterwards.

#include "app/settings.h"

#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace inkswap;

// The registry value as it was before the test, put back at the end.
class KeptValue {
public:
    KeptValue() {
        DWORD size = 0;
        had_ = ::RegGetValueW(HKEY_CURRENT_USER, SettingsKey, ImportEncodingValue, RRF_RT_ANY,
                              &type_, nullptr, &size) == ERROR_SUCCESS;
        bytes_.resize(size);
        if (had_ && ::RegGetValueW(HKEY_CURRENT_USER, SettingsKey, ImportEncodingValue, RRF_RT_ANY,
                                   &type_, bytes_.data(), &size) != ERROR_SUCCESS) {
            had_ = false;
        }
    }
    ~KeptValue() {
        if (had_) {
            ::RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, ImportEncodingValue, type_,
                              bytes_.data(), static_cast<DWORD>(bytes_.size()));
        } else {
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, SettingsKey, ImportEncodingValue);
        }
    }
    KeptValue(const KeptValue&) = delete;
    KeptValue& operator=(const KeptValue&) = delete;

private:
    bool had_ = false;
    DWORD type_ = REG_NONE;
    std::vector<BYTE> bytes_;
};

std::wstring StoredText() {
    wchar_t text[64] = {};
    DWORD size = sizeof text;
    if (::RegGetValueW(HKEY_CURRENT_USER, SettingsKey, ImportEncodingValue, RRF_RT_REG_SZ, nullptr,
                       text, &size) != ERROR_SUCCESS) {
        return L"(none)";
    }
    return text;
}

void SetRaw(DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(
        ::RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, ImportEncodingValue, type, data, size),
        ERROR_SUCCESS);
}

TEST(Settings, TheImportEncodingIsStoredByTheNamesTheCommandLineToolTakes) {
    const KeptValue kept;
    struct Case {
        ImportEncoding Encoding;
        const wchar_t* Stored;
    };
    const Case cases[] = {
        {ImportEncoding::Keep, L"keep"},
        {ImportEncoding::DarkerPaper, L"darker-paper"},
        {ImportEncoding::FewestInk, L"fewest-ink"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(StoreImportEncoding(c.Encoding));
        EXPECT_EQ(StoredText(), c.Stored);
        EXPECT_EQ(StoredImportEncoding(), c.Encoding) << static_cast<int>(c.Encoding);
    }
}

TEST(Settings, AMissingOrUnreadableValueGivesFewestInkPixels) {
    const KeptValue kept;
    ASSERT_TRUE(StoreImportEncoding(ImportEncoding::Keep));
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, SettingsKey, ImportEncodingValue);
    EXPECT_EQ(StoredImportEncoding(), ImportEncoding::FewestInk) << "missing";

    const wchar_t unknown[] = L"sideways";
    SetRaw(REG_SZ, unknown, sizeof unknown);
    EXPECT_EQ(StoredImportEncoding(), ImportEncoding::FewestInk) << "an unknown name";

    const wchar_t prefixed[] = L"keeping";
    SetRaw(REG_SZ, prefixed, sizeof prefixed);
    EXPECT_EQ(StoredImportEncoding(), ImportEncoding::FewestInk) << "a name that begins as one";

    const std::wstring tooLong(200, L'k');
    SetRaw(REG_SZ, tooLong.c_str(), static_cast<DWORD>((tooLong.size() + 1) * sizeof(wchar_t)));
    EXPECT_EQ(StoredImportEncoding(), ImportEncoding::FewestInk) << "longer than any name";

    const DWORD number = 2;
    SetRaw(REG_DWORD, &number, sizeof number);
    EXPECT_EQ(StoredImportEncoding(), ImportEncoding::FewestInk) << "a number";
}

} // namespace
