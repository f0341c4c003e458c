// What the program remembers between runs, read back from the registry
// where another run of it (or a user with regedit) finds it; the value the
// test prefix had is put back afterwards.

#include "app/settings.h"

#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace inkswap;

// The registry value as it was before the test, put back at the end.
class KeptValue {
public:
    // Takes a snapshot of one registry value under SettingsKey, the import encoding's unless
    // another name is given, so that a test can change it freely and the destructor can put it
    // back as it was.
    explicit KeptValue(const wchar_t* name = ImportEncodingValue) : name_(name) {
        DWORD size = 0;
        // The first call passes no buffer, so it only fills in the size in bytes and the type;
        // had_ becomes true only when the value exists at all.
        had_ = ::RegGetValueW(HKEY_CURRENT_USER, SettingsKey, name_, RRF_RT_ANY, &type_, nullptr,
                              &size) == ERROR_SUCCESS;
        // When the value is missing, size stays 0 and bytes_ stays empty.
        bytes_.resize(size);
        // The second call reads the bytes. If it fails although the first call succeeded, the
        // value counts as absent, so the destructor deletes whatever is there.
        if (had_ && ::RegGetValueW(HKEY_CURRENT_USER, SettingsKey, name_, RRF_RT_ANY, &type_,
                                   bytes_.data(), &size) != ERROR_SUCCESS) {
            had_ = false;
        }
    }
    // Puts back the exact bytes under the type they had, or deletes the value when there was none,
    // so each test leaves the registry as it found it.
    ~KeptValue() {
        if (had_) {
            ::RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, name_, type_, bytes_.data(),
                              static_cast<DWORD>(bytes_.size()));
        } else {
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, SettingsKey, name_);
        }
    }
    // Copying is disabled so that only one object restores a given value when it is destroyed.
    KeptValue(const KeptValue&) = delete;
    KeptValue& operator=(const KeptValue&) = delete;

private:
    // Not owned: the name must outlive the object, as the settings constants used in this file do.
    const wchar_t* name_;
    bool had_ = false;
    DWORD type_ = REG_NONE;
    std::vector<BYTE> bytes_;
};

// Reads the encoding's raw text. Any failure gives "(none)": a missing value, a value that is not
// REG_SZ (RRF_RT_REG_SZ refuses other types) or one longer than the 64-character buffer.
std::wstring StoredEncodingText() {
    wchar_t text[64] = {};
    // RegGetValueW takes the size in bytes, here 128, not in characters.
    DWORD size = sizeof text;
    if (::RegGetValueW(HKEY_CURRENT_USER, SettingsKey, ImportEncodingValue, RRF_RT_REG_SZ, nullptr,
                       text, &size) != ERROR_SUCCESS) {
        return L"(none)";
    }
    return text;
}

// Writes any type and bytes straight to the registry, past the program's own store functions, so
// the tests can plant values the program would never write. An ASSERT inside a void helper only
// returns from the helper, and the test goes on.
void SetRaw(DWORD type, const void* data, DWORD size, const wchar_t* name = ImportEncodingValue) {
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, name, type, data, size),
              ERROR_SUCCESS);
}

// Each encoding must be written as its exact text and read back as the same encoding.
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
        EXPECT_EQ(StoredEncodingText(), c.Stored);
        EXPECT_EQ(StoredImportEncoding(), c.Encoding) << static_cast<int>(c.Encoding);
    }
}

// Storing first leaves the settings key in place, so the deletion below takes away only the value.
TEST(Settings, AMissingOrUnreadableValueGivesFewestInkPixels) {
    const KeptValue kept;
    ASSERT_TRUE(StoreImportEncoding(ImportEncoding::Keep));
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, SettingsKey, ImportEncodingValue);
    EXPECT_EQ(StoredImportEncoding(), ImportEncoding::FewestInk) << "missing";

    const wchar_t unknown[] = L"sideways";
    // sizeof covers the terminator as well: 9 characters, 18 bytes.
    SetRaw(REG_SZ, unknown, sizeof unknown);
    EXPECT_EQ(StoredImportEncoding(), ImportEncoding::FewestInk) << "an unknown name";

    // "keeping" starts with "keep": the name must match whole, not as a prefix.
    const wchar_t prefixed[] = L"keeping";
    SetRaw(REG_SZ, prefixed, sizeof prefixed);
    EXPECT_EQ(StoredImportEncoding(), ImportEncoding::FewestInk) << "a name that begins as one";

    // 200 characters plus a terminator, 402 bytes: longer than any encoding's name.
    const std::wstring tooLong(200, L'k');
    SetRaw(REG_SZ, tooLong.c_str(), static_cast<DWORD>((tooLong.size() + 1) * sizeof(wchar_t)));
    EXPECT_EQ(StoredImportEncoding(), ImportEncoding::FewestInk) << "longer than any name";

    // A REG_DWORD is refused whatever number it holds: only the text names count.
    const DWORD number = 2;
    SetRaw(REG_DWORD, &number, sizeof number);
    EXPECT_EQ(StoredImportEncoding(), ImportEncoding::FewestInk) << "a number";
}

TEST(Settings, NumbersAreKeptWithinTheirRangesAndAnythingElseGivesTheFallback) {
    struct Case {
        NumberSetting Setting;
        std::int32_t Value;
        bool Stored;
    };
    const Case cases[] = {
        {ZoomSetting, 1, true},           {ZoomSetting, 4, true},
        {ZoomSetting, 0, false},          {ZoomSetting, 5, false},
        {GridSetting, 1, true},           {GridSetting, 2, false},
        {FlashSetting, 0, true},          {CorrectModeSetting, -1, false},
        {WindowLeftSetting, -1600, true}, {WindowTopSetting, 100001, false},
    };
    // Each case keeps and restores its own value, so the cases do not see one another's values.
    for (const Case& c : cases) {
        const std::wstring name = c.Setting.Name;
        // The wide name is narrowed character by character for the trace message.
        SCOPED_TRACE(testing::Message() << std::string(name.begin(), name.end()) << " " << c.Value);
        const KeptValue kept(c.Setting.Name);
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, SettingsKey, c.Setting.Name);
        EXPECT_EQ(StoredNumber(c.Setting, 77), 77) << "missing";
        // StoreNumber reports whether it wrote the value; an out-of-range number is refused and
        // nothing is stored, so the read below still gives the fallback 77.
        EXPECT_EQ(StoreNumber(c.Setting, c.Value), c.Stored);
        EXPECT_EQ(StoredNumber(c.Setting, 77), c.Stored ? c.Value : 77);
        // The same number written by hand, past the range check of the store.
        const auto raw = static_cast<DWORD>(c.Value);
        SetRaw(REG_DWORD, &raw, sizeof raw, c.Setting.Name);
        EXPECT_EQ(StoredNumber(c.Setting, 77), c.Stored ? c.Value : 77) << "out of range";
        // The text "2" is refused even though it would be a number in range.
        const wchar_t text[] = L"2";
        SetRaw(REG_SZ, text, sizeof text, c.Setting.Name);
        EXPECT_EQ(StoredNumber(c.Setting, 77), 77) << "a string";
        // A QWORD is refused even when its number fits.
        const std::uint64_t wide = 1;
        SetRaw(REG_QWORD, &wide, sizeof wide, c.Setting.Name);
        EXPECT_EQ(StoredNumber(c.Setting, 77), 77) << "a QWORD";
    }
}

TEST(Settings, AFolderIsKeptAsTextAndOnlyAsText) {
    const KeptValue kept(OpenFolderValue);
    // The literal is split because a hex escape takes every hex digit after it, and the 'c' of
    // "cial" is one; without the split the escape would run on.
    const char folder[] = "C:\\games\\sp\xc3\xa9"
                          "cial"; // UTF-8, as the program's names
    ASSERT_TRUE(StoreText(OpenFolderValue, folder));
    Utf8Name text{};
    EXPECT_TRUE(StoredText(OpenFolderValue, text));
    EXPECT_STREQ(text.data(), folder);

    const DWORD number = 3;
    SetRaw(REG_DWORD, &number, sizeof number, OpenFolderValue);
    // A value of another type fails and, as the next check shows, leaves the text empty.
    EXPECT_FALSE(StoredText(OpenFolderValue, text)) << "a number";
    EXPECT_STREQ(text.data(), "");
    // 270 characters: more than MAX_PATH.
    const std::wstring tooLong(MAX_PATH + 10, L'a');
    SetRaw(REG_SZ, tooLong.c_str(), static_cast<DWORD>((tooLong.size() + 1) * sizeof(wchar_t)),
           OpenFolderValue);
    EXPECT_FALSE(StoredText(OpenFolderValue, text)) << "longer than a path";
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, SettingsKey, OpenFolderValue);
    EXPECT_FALSE(StoredText(OpenFolderValue, text)) << "missing";
}

TEST(Settings, AListOfNamesIsReadBackInOrderAndADamagedOneIsNone) {
    const KeptValue kept(RecentFilesValue);
    const std::vector<std::string> names = {"C:\\b.scr", "D:\\tapes\\game & more.tzx", "a.sna"};
    ASSERT_TRUE(StoreTextList(RecentFilesValue, names));
    EXPECT_EQ(StoredTextList(RecentFilesValue), names);
    // An empty list can be stored and reads back empty.
    ASSERT_TRUE(StoreTextList(RecentFilesValue, {}));
    EXPECT_TRUE(StoredTextList(RecentFilesValue).empty());
    // A REG_MULTI_SZ ends at an empty string, so an empty name could not be kept apart from the
    // end of the list; the store refuses it.
    EXPECT_FALSE(StoreTextList(RecentFilesValue, {"a.scr", ""})) << "an empty name";

    const wchar_t single[] = L"C:\\one.scr";
    SetRaw(REG_SZ, single, sizeof single, RecentFilesValue);
    EXPECT_TRUE(StoredTextList(RecentFilesValue).empty()) << "a string, not a list";
    // 10400 characters, far more than any list of paths the program keeps.
    const std::wstring huge(40 * MAX_PATH, L'x');
    SetRaw(REG_MULTI_SZ, huge.c_str(), static_cast<DWORD>((huge.size() + 1) * sizeof(wchar_t)),
           RecentFilesValue);
    EXPECT_TRUE(StoredTextList(RecentFilesValue).empty()) << "longer than any list kept";
    // No terminators at all: the list still ends within the value.
    const wchar_t unended[] = {L'a', L'.', L's', L'c', L'r'};
    SetRaw(REG_MULTI_SZ, unended, sizeof unended, RecentFilesValue);
    EXPECT_EQ(StoredTextList(RecentFilesValue), std::vector<std::string>{"a.scr"});
}

} // namespace
