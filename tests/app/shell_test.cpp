// The application's own handlers in-process under Wine: the real window,
// drops and menu commands posted as the platform posts them, the real
// event loop, and the error boxes read and closed from a timer inside
// their modal loop.

#include "app/cell_keys.h"
#include "app/cell_marks.h"
#include "app/file_commands.h"
#include "app/file_dialogs.h"
#include "app/import_commands.h"
#include "app/operations.h"
#include "app/packed_size_worker.h"
#include "app/progress_window.h"
#include "app/recent_files.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/size_correction_command.h"
#include "app/view_menu.h"
#include "app/window_layout.h"
#include "gadget/canvas.h"
#include "gadget/gadget.h"
#include "packing/screen_packer.h"
#include "packing/size_correction.h"
#include "runtime/toolkit_heap.h"
#include "screen/count_text.h"
#include "screen/display_palette.h"
#include "screen/picture_import.h"
#include "screen/screen_image.h"
#include "screen/screen_renderer.h"
#include "screen_fixtures.h"
#include "snapshot_fixtures.h"
#include "support/memory_output.h"
#include "support/picture_bytes.h"
#include "support/temp_directory.h"
#include "support/test_data_object.h"
#include "tape_fixtures.h"
#include "window/drop_record.h"
#include "window/event_state.h"
#include "window/window.h"
#include "window/window_procedure.h"
#include "window/window_timer.h"

#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>
#include <psapi.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace inkswap;
using testsupport::Bytes;
using testsupport::TempDirectory;

// One shell for the whole program, started by ShellEnvironment and shared by every test, so each
// test must leave it in a state the next one can start from (the SetUp below, ZoomTest's TearDown
// and the settings the tests put back).
ShellState shell{};

// The text of the error box a handler showed, read and the box closed
// from a timer running inside the box's own loop; likewise the question
// "Save changes to ...?", answered with questionAnswer.
// The box of a file of no kind Inkswap reads: what every refusal says, then
// why.
constexpr char NotAKindBox[] =
    "this is not ZX Spectrum picture!\nNot a kind of file Inkswap reads.";

// A broken ZIP archive of exactly a 48K SNA snapshot's size: a local
// header, its stored data and the end of a central directory that claims
// an entry it does not hold.
Bytes ZipOfSnaSize() {
    // The local header's four signature bytes, followed by filler up to the end record.
    Bytes zip = {'P', 'K', 3, 4};
    // The filler brings the vector to 49157 bytes; the 22-byte end record appended below makes
    // 49179, the size of a 48K SNA.
    zip.resize(49179 - 22, 0x55);
    // The 22-byte end record of a central directory; its fields make the archive claim an entry
    // the file does not hold.
    const Bytes end = {'P', 'K', 5, 6, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0};
    zip.insert(zip.end(), end.begin(), end.end());
    return zip;
}

// What CloseErrorBox saw of the last error box, the question and the file dialog. HandleUntil
// clears these records first, so each covers only what came during one call.
std::string boxText;
bool boxSeen = false;
std::string questionText;
int questionsAsked = 0;
// The button posted to the "Save changes?" question; SetUp and the tests set it before every
// action that may ask.
int questionAnswer = IDNO;

// What the open or the export dialog is answered with: a name typed into
// it and OK, or Cancel when empty; and what was seen of it.
std::wstring dialogChoice;
// File dialogs answered during the current HandleUntil. Only the first is answered, and a later
// tick that still finds a dialog open waits for it to close.
int dialogsSeen = 0;
HWND dialogOwner = nullptr;
std::wstring dialogFolder; // the folder the dialog started in
std::wstring dialogName;   // the name it proposed

// Reads the message box's text from its control with id 0xFFFF; at most 255 characters are kept.
std::string BoxText(HWND box) {
    char text[256] = {};
    ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    return text;
}

// Records the dialog's owner, the folder it opened in and the name it proposed, all through the
// CDM_ messages of the common file dialogs, then answers it. The answers are posted, not sent, so
// the dialog handles them in its own loop once the timer callback has returned.
void AnswerFileDialog(HWND dialog) {
    ++dialogsSeen;
    dialogOwner = ::GetWindow(dialog, GW_OWNER);
    wchar_t folder[MAX_PATH] = {};
    ::SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
    dialogFolder = folder;
    wchar_t name[MAX_PATH] = {};
    ::SendMessageW(dialog, CDM_GETSPEC, MAX_PATH, reinterpret_cast<LPARAM>(name));
    dialogName = name;
    // An empty dialogChoice means Cancel, and the name boxes are left untouched.
    if (dialogChoice.empty()) {
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // The name box is a combo box or an edit, by the dialog's version.
    for (int box : {cmb13, edt1}) {
        ::SetDlgItemTextW(dialog, box, dialogChoice.c_str());
    }
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

// Runs every 30 ms while any message loop on this thread dispatches, the modal loops of dialogs
// and message boxes included. Each tick handles at most one window, in this order: a file dialog,
// the question, the error box. "#32770" is the window class of dialogs and message boxes.
void CALLBACK CloseErrorBox(HWND, UINT, UINT_PTR, DWORD) {
    for (const char* title : {"Open", "Save As", ImportDialogTitle}) {
        if (HWND dialog = ::FindWindowA("#32770", title); dialog != nullptr) {
            // A dialog already answered in this HandleUntil is still closing, and is left alone.
            if (dialogsSeen == 0) {
                AnswerFileDialog(dialog);
            }
            return;
        }
    }
    // The question is taken before the error box, because a Yes whose save fails shows the error
    // box only after the question is gone.
    if (HWND question = ::FindWindowA("#32770", QuestionTitle); question != nullptr) {
        // The question comes before any error box of a failed save.
        questionText = BoxText(question);
        ++questionsAsked;
        ::PostMessageA(question, WM_COMMAND, questionAnswer, 0);
        return;
    }
    // When no box is open, the tick does nothing and the next one looks again.
    HWND box = ::FindWindowA("#32770", "Error");
    if (box == nullptr) {
        return;
    }
    boxText = BoxText(box);
    boxSeen = true;
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// Runs the event loop until the shell has handled an event with the code.
void HandleUntil(std::int32_t code) {
    // Every record is cleared first, so the checks after a call only see what happened during that
    // call.
    boxSeen = false;
    boxText.clear();
    questionText.clear();
    questionsAsked = 0;
    dialogsSeen = 0;
    dialogOwner = nullptr;
    dialogFolder.clear();
    dialogName.clear();
    // A thread timer with no window: its WM_TIMER reaches CloseErrorBox through whichever loop is
    // running, the event loop here or the modal loop of a box the shell has opened.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, CloseErrorBox);
    // At most 200 events are handled; if the code never comes, the loop stops there instead of
    // waiting for ever.
    for (int i = 0; i < 200; ++i) {
        shell.EventCode = rook::WaitWindowEvent();
        // The code is taken before HandleEvent, which can change shell.EventCode: after a Cancel
        // the tests expect it to be 0.
        const std::int32_t handled = shell.EventCode;
        // A posted WM_CLOSE comes as the bare message first, then as the
        // queued close event, the one that counts.
        const bool bare =
            rook::GetEventState().Current.QueuedCode == 0 && handled == rook::EventCloseWindow;
        HandleEvent(shell);
        if (handled == code && !bare) {
            break;
        }
    }
    ::KillTimer(nullptr, timer);
}

// Builds a drop as the toolkit's drop handling would: a zeroed DropRecord in the toolkit heap
// whose data is the CF_HDROP file list of the names. It is posted to the main window as a drop on
// the colour canvas, and the loop runs until the drop event has been handled.
void DropFiles(const std::vector<std::string>& names) {
    const Bytes block = testsupport::FileListBlock(names);
    auto* record = static_cast<rook::DropRecord*>(
        rook::ToolkitAllocate(sizeof(rook::DropRecord), rook::os::Fill::Zero));
    record->Format = CF_HDROP;
    record->Data = rook::ToolkitAllocate(block.size(), rook::os::Fill::Zero);
    std::memcpy(record->Data, block.data(), block.size());
    record->DataSize = static_cast<std::int32_t>(block.size());
    // The record is handed over before it is posted. If that fails, the ASSERT returns from
    // DropFiles and nothing is posted.
    ASSERT_TRUE(rook::HandOverDropRecord(record));
    ::PostMessageA(rook::WindowID(MainWindow), rook::GadgetDropMessage, ColourCanvas,
                   reinterpret_cast<LPARAM>(record));
    HandleUntil(rook::EventGadgetDrop);
}

// Posts the WM_COMMAND a menu choice sends. Item 99 belongs to no menu item and serves to run only
// the updates that follow every event.
void ChooseMenuItem(std::int32_t item) {
    ::PostMessageA(rook::WindowID(MainWindow), WM_COMMAND, MAKEWPARAM(item, 0), 0);
    HandleUntil(rook::EventMenuAction);
}

// A copy of the shell's ScreenFileSize bytes, taken at the moment of the call.
Bytes Screen() {
    return Bytes(shell.Screen, shell.Screen + ScreenFileSize);
}

Bytes ScreenBytes(const fixtures::Screen& screen) {
    return Bytes(screen.begin(), screen.end());
}

std::string StatusLineText() {
    char text[StatusTextCapacity] = {};
    ::GetWindowTextA(::GetDlgItem(rook::WindowID(MainWindow), StatusLine), text, sizeof text);
    return text;
}

// Matches the status line's packed-size part, such as " | ZX0 3,412 bytes" or " | RCS+ZX0 3,412
// bytes"; the '+' of RCS+ZX0 is escaped.
const std::regex PackedSizePart(R"( \| (ZX0|RCS\+ZX0) [0-9,]+ bytes)");

// The status line without its packed size, which follows the screen's
// bytes a moment later: the tests of the other parts leave it aside.
std::string StatusShown() {
    return std::regex_replace(StatusLineText(), PackedSizePart, "");
}

// The packed size the status line shows ("ZX0 3,412 bytes"), or "".
std::string PackedSizeShown() {
    const std::string text = StatusLineText();
    std::smatch found;
    if (!std::regex_search(text, found, PackedSizePart)) {
        return "";
    }
    // The match begins with the separator, so dropping its length leaves "ZX0 3,412 bytes". This
    // relies on StatusSeparator being the same " | " the pattern starts with.
    return found.str().substr(std::strlen(StatusSeparator));
}

// What the status line shows of the screen's bytes as they are now,
// packed with the packer.
std::string PackedSizeText(const Bytes& screen, Packer packer) {
    // Builds the expected text from the packer itself, using the label and the thousands
    // separators the status line uses.
    return std::string(InfoOf(packer).Label) + " " +
           WithThousands(PackedScreenSize(screen, packer)) + " bytes";
}

// Runs the event loop until the status line shows the size the worker
// finds for the screen as it is now, or a few seconds have passed.
void WaitForPackedSize(const std::string& expected) {
    // At most ten waits for the worker's message, each up to 200 events. If the size never shows,
    // it returns quietly and the caller's EXPECT reports the difference.
    for (int i = 0; i < 10 && PackedSizeShown() != expected; ++i) {
        HandleUntil(PackedSizeMessage);
    }
}

std::string TitleShown() {
    char title[256] = {};
    ::GetWindowTextA(rook::WindowID(MainWindow), title, sizeof title);
    return title;
}

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end()); // the test's names are ASCII
}

std::string PathShown() {
    // A null path, a picture that belongs to no file, reads as "".
    return shell.Path != nullptr ? shell.Path : "";
}

class ShellTest : public ::testing::Test {
protected:
    // Every test starts from a fresh temporary folder holding start.scr with the attribute sweep,
    // dropped onto the shell, so the screen, the save path and the undo history are the same at
    // the start of each test.
    void SetUp() override {
        questionAnswer = IDNO;   // a picture left modified by a test is dropped
        shell.CellKnown = false; // no pointer cell in the status line
        // Every test starts with the sweep picture loaded from its folder.
        directory_.Write("start.scr", ScreenBytes(fixtures::AttributeSweep()));
        // The drop also makes start.scr the save path, which the ASSERT checks before the test
        // goes on.
        DropFiles({directory_.PathOf("start.scr")});
        ASSERT_EQ(PathShown(), directory_.PathOf("start.scr"));
    }

    TempDirectory directory_;
};

TEST_F(ShellTest, AScreenFileIsLoadedShownAndBecomesTheSavePath) {
    const fixtures::Screen noise = fixtures::Noise(5);
    directory_.Write("noise.scr", ScreenBytes(noise));
    DropFiles({directory_.PathOf("noise.scr")});
    EXPECT_FALSE(boxSeen);
    EXPECT_EQ(Screen(), ScreenBytes(noise));
    EXPECT_EQ(PathShown(), directory_.PathOf("noise.scr"));
}

// The drop names two files, and only the first is loaded and becomes the save path.
TEST_F(ShellTest, OnlyTheFirstOfSeveralFilesIsLoaded) {
    directory_.Write("one.scr", ScreenBytes(fixtures::Noise(1)));
    directory_.Write("two.scr", ScreenBytes(fixtures::Noise(2)));
    DropFiles({directory_.PathOf("one.scr"), directory_.PathOf("two.scr")});
    EXPECT_EQ(Screen(), ScreenBytes(fixtures::Noise(1)));
    EXPECT_EQ(PathShown(), directory_.PathOf("one.scr"));
}

TEST_F(ShellTest, FilesThatHoldNoScreenAreRefused) {
    const Bytes before = Screen();
    const std::string path = PathShown();
    // One byte short of and one byte over the 6912 bytes of a screen (6144 bitmap bytes and 768
    // attribute bytes).
    directory_.Write("short.scr", testsupport::PatternBytes(6911));
    directory_.Write("long.scr", testsupport::PatternBytes(6913));
    // A TAP holding only a screen block; with its last byte cut, the block runs past the end of
    // the file.
    Bytes broken = fixtures::TapFile({fixtures::ScreenBlock(fixtures::Noise(1))});
    broken.pop_back(); // its block runs past the end
    directory_.Write("broken.tap", broken);
    // A folder whose name looks like a screen file's.
    std::filesystem::create_directory(directory_.Root() / "folder.scr");
    directory_.Write("archive.sna", ZipOfSnaSize());
    // The box's first line says what every refusal says, its second why.
    const std::string notAKind = NotAKindBox;
    const std::string missing =
        std::string(NotAScreenMessage) + "\nThere is no such file, or it is a folder.";
    const std::pair<const char*, std::string> cases[] = {
        {"short.scr", notAKind},
        {"long.scr", notAKind},
        {"broken.tap", notAKind}, // not even its first block is whole
        {"folder.scr", missing},
        {"missing.scr", missing},
        // Read as the archive it is, never as a snapshot: its damage is the reason.
        {"archive.sna", std::string(NotAScreenMessage) +
                            "\nDamaged: the central directory holds 0 entries, not 1."},
    };
    // Every refusal shows its box and leaves both the screen and the save path as they were.
    for (const auto& [name, text] : cases) {
        DropFiles({directory_.PathOf(name)});
        EXPECT_TRUE(boxSeen) << name;
        EXPECT_EQ(boxText, text) << name;
        EXPECT_EQ(Screen(), before) << name;
        EXPECT_EQ(PathShown(), path) << name;
    }
}

TEST_F(ShellTest, AFileThatCannotBeReadChangesNothing) {
    const Bytes before = Screen();
    const std::string path = PathShown();
    directory_.Write("held.scr", ScreenBytes(fixtures::Noise(9)));
    const std::string held = directory_.PathOf("held.scr");
    // Opened with share mode 0, so the shell's own open fails on a sharing violation while the
    // drop is handled; the handle is closed only afterwards.
    HANDLE holder = ::CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    DropFiles({held});
    ::CloseHandle(holder);
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(boxText, UnreadableMessage);
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(PathShown(), path) << "a later Save must not write over the unread file";
}

// CorrectCell is applied straight to the shell's bytes, past the undo history. A second correction
// of the same cells gives back the original, which the second save shows by writing the sweep
// again.
TEST_F(ShellTest, SaveWritesCorrectionsAndCorrectingBackGivesTheOriginal) {
    const std::string path = PathShown();
    CorrectCell(shell.Screen, 0, 0);
    CorrectCell(shell.Screen, 31, 23);
    ChooseMenuItem(SaveItem);
    EXPECT_FALSE(boxSeen);
    EXPECT_EQ(directory_.Read("start.scr"), Screen());
    EXPECT_NE(directory_.Read("start.scr"), ScreenBytes(fixtures::AttributeSweep()));
    CorrectCell(shell.Screen, 0, 0);
    CorrectCell(shell.Screen, 31, 23);
    ChooseMenuItem(SaveItem);
    EXPECT_EQ(directory_.Read("start.scr"), ScreenBytes(fixtures::AttributeSweep()));
}

TEST_F(ShellTest, SaveOfAPictureFromNoFileAsksForAName) {
    // The loaded path is set aside and freed at the end, since the save below gives the shell a
    // path string of its own.
    rook::StringVariable loaded = shell.Path;
    shell.Path = nullptr;
    // dialogChoice is empty, so the dialog is cancelled, and the path stays empty.
    ChooseMenuItem(SaveItem); // Cancel
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_EQ(dialogName, L"screen.scr");
    EXPECT_EQ(PathShown(), "");
    // The name is typed without an extension, and the save adds ".scr".
    dialogChoice = Wide(directory_.PathOf("new"));
    ChooseMenuItem(SaveItem);
    dialogChoice.clear();
    EXPECT_FALSE(boxSeen);
    EXPECT_EQ(directory_.Read("new.scr"), Screen());
    EXPECT_EQ(PathShown(), directory_.PathOf("new.scr"));
    rook::FreeString(loaded);
}

TEST_F(ShellTest, ASaveThatFailsSaysSoAndKeepsThePicture) {
    TempDirectory elsewhere;
    elsewhere.Write("gone.scr", ScreenBytes(fixtures::Noise(3)));
    DropFiles({elsewhere.PathOf("gone.scr")});
    const Bytes loaded = Screen();
    // The folder of the loaded file is removed, so the save cannot write there.
    std::filesystem::remove_all(elsewhere.Root());
    ChooseMenuItem(SaveItem);
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(boxText, UnsavedMessage);
    EXPECT_EQ(Screen(), loaded) << "still there to save again";
}

TEST_F(ShellTest, OpenLoadsTheChosenFileAsADropDoes) {
    directory_.Write("noise.scr", ScreenBytes(fixtures::Noise(6)));
    directory_.Write("short.scr", testsupport::PatternBytes(6911));
    struct Case {
        const char* Chosen; // nullptr: Cancel
        const char* Box;    // the error box's text, or nullptr for none
        const char* Path;   // the save path afterwards
        const char* Status;
    };
    // One case per outcome: Cancel loads nothing; a file that is no screen shows the refusal and
    // keeps start.scr; a screen loads and becomes the path. The status line shows only the file's
    // name in each case.
    const Case cases[] = {
        {nullptr, nullptr, "start.scr", "start.scr"},
        {"short.scr", NotAKindBox, "start.scr", "start.scr"},
        {"noise.scr", nullptr, "noise.scr", "noise.scr"},
    };
    for (const Case& c : cases) {
        const Bytes before = Screen();
        // nullptr in the table becomes an empty choice, which Cancels the dialog.
        dialogChoice = c.Chosen != nullptr ? Wide(directory_.PathOf(c.Chosen)) : L"";
        ChooseMenuItem(OpenItem);
        EXPECT_EQ(dialogsSeen, 1) << "the dialog came: " << (c.Chosen ? c.Chosen : "Cancel");
        EXPECT_EQ(dialogOwner, rook::WindowID(MainWindow)) << "owned by the main window";
        EXPECT_TRUE(std::filesystem::equivalent(dialogFolder, directory_.Root()))
            << "it starts in the current file's folder";
        // With no box expected, "" is compared with "".
        EXPECT_EQ(boxSeen ? boxText : "", c.Box != nullptr ? c.Box : "");
        EXPECT_EQ(PathShown(), directory_.PathOf(c.Path));
        const bool loads = std::string(c.Path) != "start.scr";
        EXPECT_EQ(Screen(), loads ? ScreenBytes(fixtures::Noise(6)) : before);
        EXPECT_EQ(StatusShown(), c.Status);
    }
    dialogChoice.clear();
}

TEST_F(ShellTest, TheStatusLineMarksAModifiedPictureUntilItIsSaved) {
    EXPECT_EQ(StatusShown(), "start.scr");
    CorrectCell(shell.Screen, 4, 5);
    // The direct CorrectCell makes no event of its own, so item 99 lets the status line follow.
    ChooseMenuItem(99); // an event that changes nothing else
    EXPECT_EQ(StatusShown(), "start.scr *");
    ChooseMenuItem(SaveItem);
    EXPECT_EQ(StatusShown(), "start.scr");
}

TEST_F(ShellTest, QuitEndsTheLoop) {
    ChooseMenuItem(QuitItem);
    // Nothing was modified, so no question comes and the close event is the last one handled; the
    // test's own loop is not the shell's and goes on.
    EXPECT_EQ(shell.EventCode, rook::EventCloseWindow) << "the loop ends after this event";
}

TEST_F(ShellTest, AMalformedFileListIsRefusedLikeAnyOtherBadDrop) {
    auto* record = static_cast<rook::DropRecord*>(
        rook::ToolkitAllocate(sizeof(rook::DropRecord), rook::os::Fill::Zero));
    record->Format = CF_HDROP;
    // Eight zero bytes, too short for any file list. It is posted with wParam 0 instead of the
    // canvas's number.
    record->Data = rook::ToolkitAllocate(8, rook::os::Fill::Zero);
    record->DataSize = 8;
    ASSERT_TRUE(rook::HandOverDropRecord(record));
    ::PostMessageA(rook::WindowID(MainWindow), rook::GadgetDropMessage, 0,
                   reinterpret_cast<LPARAM>(record));
    HandleUntil(rook::EventGadgetDrop);
    EXPECT_EQ(boxText,
              std::string(NotAScreenMessage) + "\nThere is no such file, or it is a folder.");
}

// The EX structure is passed through the base type's pointer; with cb set to its full size,
// PrivateUsage is filled in as well.
std::size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    ::GetProcessMemoryInfo(::GetCurrentProcess(),
                           reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters.PrivateUsage;
}

// Each round drops two names, of which only the first is loaded, alternating between a.scr and
// b.scr, and then saves. One hundred rounds run before the first measure; the thousand measured
// rounds after them must add less than 64 KiB of private bytes.
TEST_F(ShellTest, AThousandDropsAndSavesTakeNoMoreMemory) {
    directory_.Write("a.scr", ScreenBytes(fixtures::Noise(11)));
    directory_.Write("b.scr", ScreenBytes(fixtures::Noise(12)));
    const auto round = [&](int i) {
        DropFiles(
            {directory_.PathOf((i & 1) != 0 ? "a.scr" : "b.scr"), directory_.PathOf("b.scr")});
        ChooseMenuItem(SaveItem);
    };
    for (int i = 0; i < 100; ++i) {
        round(i);
    }
    const std::size_t before = PrivateBytes();
    for (int i = 0; i < 1000; ++i) {
        round(i);
    }
    const std::size_t after = PrivateBytes();
    EXPECT_LT(after, before + 64 * 1024) << "grew by " << (after - before) << " bytes";
}

// What a modified picture comes to when it would be thrown away, by what
// would throw it away and the answer to "Save changes to start.scr?".
enum class Trigger { QuitItem, CloseRequest, Drop };

// One case of a modified picture about to be thrown away: what throws it away, the button posted
// to the question, and what should follow.
struct Discard {
    Trigger By;
    int Answer;
    bool Saved; // start.scr holds the corrected picture
    bool Stays; // the program goes on with the corrected picture
};

// Throws the picture away in one of three ways: the Quit item, a WM_CLOSE as the close box or
// Alt+F4 sends it, or a drop of other.scr.
void Throw(Trigger by, const TempDirectory& directory) {
    switch (by) {
    case Trigger::QuitItem:
        ChooseMenuItem(QuitItem);
        break;
    case Trigger::CloseRequest: // the close box, Alt+F4, a task list
        ::PostMessageA(rook::WindowID(MainWindow), WM_CLOSE, 0, 0);
        HandleUntil(rook::EventCloseWindow);
        break;
    case Trigger::Drop:
        DropFiles({directory.PathOf("other.scr")});
        break;
    }
}

TEST_F(ShellTest, AModifiedPictureIsNeverThrownAwayWithoutAsking) {
    const Discard cases[] = {
        {Trigger::QuitItem, IDYES, true, false},     {Trigger::QuitItem, IDNO, false, false},
        {Trigger::QuitItem, IDCANCEL, false, true},  {Trigger::CloseRequest, IDYES, true, false},
        {Trigger::CloseRequest, IDNO, false, false}, {Trigger::CloseRequest, IDCANCEL, false, true},
        {Trigger::Drop, IDYES, true, false},         {Trigger::Drop, IDNO, false, false},
        {Trigger::Drop, IDCANCEL, false, true},
    };
    const Bytes start = ScreenBytes(fixtures::AttributeSweep());
    const Bytes other = ScreenBytes(fixtures::Noise(21));
    directory_.Write("other.scr", other);
    for (const Discard& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "trigger " << static_cast<int>(c.By) << ", answer " << c.Answer);
        // Written anew every round, because a Yes in the round before saved the corrected picture
        // into it.
        directory_.Write("start.scr", start);
        // A Cancel in the round before left a modified picture, and this No lets the fresh drop
        // replace it.
        questionAnswer = IDNO;
        DropFiles({directory_.PathOf("start.scr")});
        CorrectCell(shell.Screen, 4, 5);
        const Bytes corrected = Screen();
        questionAnswer = c.Answer;
        Throw(c.By, directory_);
        EXPECT_EQ(questionText, "Save changes to start.scr?");
        // Exactly one question, whatever the trigger: a Yes leads to a save and asks nothing more.
        EXPECT_EQ(questionsAsked, 1);
        EXPECT_FALSE(boxSeen);
        EXPECT_EQ(directory_.Read("start.scr"), c.Saved ? corrected : start);
        if (c.By == Trigger::Drop) {
            EXPECT_EQ(Screen(), c.Stays ? corrected : other);
            EXPECT_EQ(PathShown(), directory_.PathOf(c.Stays ? "start.scr" : "other.scr"));
        } else {
            // A Cancel leaves the event code 0 and the program running; Yes and No let the close
            // event end the loop.
            EXPECT_EQ(shell.EventCode, c.Stays ? 0 : rook::EventCloseWindow)
                << "the loop ends unless the answer was Cancel";
            EXPECT_EQ(Screen(), corrected);
        }
    }
}

TEST_F(ShellTest, UnchangedOrNeverLoadedPicturesAreNotAskedAbout) {
    CorrectCell(shell.Screen, 7, 7);
    // The second correction of the same cell gives back the loaded bytes, so nothing counts as
    // changed.
    CorrectCell(shell.Screen, 7, 7); // corrected back: no change
    ChooseMenuItem(QuitItem);
    EXPECT_EQ(questionText, "");
    EXPECT_EQ(shell.EventCode, rook::EventCloseWindow);

    CorrectCell(shell.Screen, 7, 7);
    ChooseMenuItem(SaveItem);
    ChooseMenuItem(QuitItem);
    EXPECT_EQ(questionText, "") << "saved: no change";

    CorrectCell(shell.Screen, 8, 8);
    rook::StringVariable loaded = shell.Path;
    // With no path the picture came from no file, and a correction of it is not asked about.
    shell.Path = nullptr;
    ChooseMenuItem(QuitItem);
    EXPECT_EQ(questionText, "") << "never loaded from a file";
    shell.Path = loaded;
}

TEST_F(ShellTest, AFailedSaveAfterYesShowsTheErrorAndNothingElseHappens) {
    TempDirectory elsewhere;
    elsewhere.Write("gone.scr", ScreenBytes(fixtures::Noise(3)));
    DropFiles({elsewhere.PathOf("gone.scr")});
    CorrectCell(shell.Screen, 1, 1);
    const Bytes corrected = Screen();
    std::filesystem::remove_all(elsewhere.Root());
    // The folder is gone, so the save the Yes asks for fails.
    questionAnswer = IDYES;
    ChooseMenuItem(QuitItem);
    EXPECT_EQ(questionText, "Save changes to gone.scr?");
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(boxText, UnsavedMessage);
    EXPECT_EQ(shell.EventCode, 0) << "the program stays";

    // questionAnswer is still Yes, so the drop's question is answered Yes, its save fails again
    // with the same box, and the dropped file is not loaded.
    directory_.Write("next.scr", ScreenBytes(fixtures::Noise(4)));
    DropFiles({directory_.PathOf("next.scr")});
    EXPECT_EQ(boxText, UnsavedMessage);
    EXPECT_EQ(Screen(), corrected) << "the dropped file is not loaded";
    EXPECT_EQ(PathShown(), elsewhere.PathOf("gone.scr"));
}

// Whether the Operations item is greyed in the main window's menu.
bool Greyed(std::int32_t item) {
    return (::GetMenuState(::GetMenu(rook::WindowID(MainWindow)), static_cast<UINT>(item),
                           MF_BYCOMMAND) &
            MF_GRAYED) != 0;
}

// A click on cell (x, y) as the canvas handler makes it, then an event for
// the status line and the menu to follow.
void Click(std::int32_t x, std::int32_t y) {
    // Corrects the cell as a click would, with an undo step, without any window message; item 99
    // then brings the status line and the menu up to date.
    CorrectClickedCell(shell, x, y);
    ChooseMenuItem(99);
}

TEST_F(ShellTest, UndoAndRedoTakeClicksBackAndDoThemAgain) {
    const Bytes loaded = Screen();
    EXPECT_TRUE(Greyed(UndoItem));
    EXPECT_TRUE(Greyed(RedoItem));
    // Two steps, with the screen recorded after each, so every undo and redo below can be checked
    // against a known screen.
    Click(3, 4);
    const Bytes once = Screen();
    Click(31, 23);
    const Bytes twice = Screen();
    EXPECT_FALSE(Greyed(UndoItem));
    EXPECT_TRUE(Greyed(RedoItem));
    ChooseMenuItem(UndoItem);
    EXPECT_EQ(Screen(), once);
    ChooseMenuItem(UndoItem);
    EXPECT_EQ(Screen(), loaded);
    EXPECT_EQ(StatusShown(), "start.scr") << "back to the saved bytes: not modified";
    EXPECT_TRUE(Greyed(UndoItem));
    EXPECT_FALSE(Greyed(RedoItem));
    ChooseMenuItem(UndoItem); // nothing left to take back
    EXPECT_EQ(Screen(), loaded);
    ChooseMenuItem(RedoItem);
    ChooseMenuItem(RedoItem);
    EXPECT_EQ(Screen(), twice);
    EXPECT_EQ(StatusShown(), "start.scr *");
    ChooseMenuItem(UndoItem);
    // A new step after an undo drops what could have been redone, so the Redo below changes
    // nothing and the screen is the first click plus cell (0, 0).
    Click(0, 0); // a new step: what could be redone is gone
    EXPECT_TRUE(Greyed(RedoItem));
    ChooseMenuItem(RedoItem);
    Bytes expected = once;
    CorrectCell(expected.data(), 0, 0);
    EXPECT_EQ(Screen(), expected);
}

TEST_F(ShellTest, LoadingAPictureForgetsTheCorrectionsOfTheOldOne) {
    Click(5, 5);
    ChooseMenuItem(SaveItem);
    directory_.Write("next.scr", ScreenBytes(fixtures::Noise(8)));
    // Loading another file empties the undo history, so Undo changes nothing afterwards.
    DropFiles({directory_.PathOf("next.scr")});
    EXPECT_TRUE(Greyed(UndoItem));
    ChooseMenuItem(UndoItem);
    EXPECT_EQ(Screen(), ScreenBytes(fixtures::Noise(8)));
}

// Correct All Cells worked out apart: a cell with more than 32 set pixels
// has its bytes inverted and its ink and paper swapped.
Bytes CorrectedAll(Bytes screen) {
    for (std::int32_t y = 0; y < ScreenRows; ++y) {
        for (std::int32_t x = 0; x < ScreenColumns; ++x) {
            int set = 0;
            for (std::int32_t line = 0; line < 8; ++line) {
                set += std::popcount(screen[(y / 8) * 2048 + line * 256 + (y % 8) * 32 + x]);
            }
            if (set > 32) {
                CorrectCell(screen.data(), x, y);
            }
        }
    }
    return screen;
}

TEST_F(ShellTest, CorrectAllCellsIsOneStepAndDoesNothingTheSecondTime) {
    directory_.Write("noise.scr", ScreenBytes(fixtures::Noise(5)));
    DropFiles({directory_.PathOf("noise.scr")});
    const Bytes loaded = Screen();
    ChooseMenuItem(CorrectAllItem);
    const Bytes corrected = Screen();
    EXPECT_EQ(corrected, CorrectedAll(loaded));
    EXPECT_NE(corrected, loaded);
    EXPECT_EQ(StatusShown(), "noise.scr *");
    // A corrected cell had more than 32 set pixels and now has fewer than 32, so none qualifies
    // again and no step is added.
    ChooseMenuItem(CorrectAllItem); // nothing qualifies: no step
    EXPECT_EQ(Screen(), corrected);
    ChooseMenuItem(UndoItem);
    EXPECT_EQ(Screen(), loaded) << "one undo takes the whole step back";
    EXPECT_TRUE(Greyed(UndoItem));
}

TEST_F(ShellTest, CorrectAllAndExportAreGreyedBeforeAnythingIsLoaded) {
    EXPECT_FALSE(Greyed(CorrectAllItem));
    EXPECT_FALSE(Greyed(CorrectForSizeItem));
    EXPECT_FALSE(Greyed(ExportPngItem));
    EXPECT_FALSE(Greyed(ExportPackedItem));
    rook::StringVariable loaded = shell.Path;
    // With no path the picture counts as never loaded, and item 99 greys the items that need one.
    shell.Path = nullptr;
    ChooseMenuItem(99);
    EXPECT_TRUE(Greyed(CorrectAllItem));
    EXPECT_TRUE(Greyed(CorrectForSizeItem));
    EXPECT_TRUE(Greyed(ExportPngItem));
    EXPECT_TRUE(Greyed(ExportPackedItem));
    EXPECT_TRUE(Greyed(ImportPictureItem));
    const Bytes before = Screen();
    // A WM_COMMAND for a greyed item is still posted and handled, and must change nothing.
    ChooseMenuItem(CorrectAllItem); // as from another program: refused all the same
    EXPECT_EQ(Screen(), before);
    ChooseMenuItem(CorrectForSizeItem);
    EXPECT_FALSE(IsCorrectingForSize(shell));
    // The path is put back, so the items are enabled again.
    shell.Path = loaded;
    ChooseMenuItem(99);
    EXPECT_FALSE(Greyed(ExportPngItem));
    EXPECT_FALSE(Greyed(ExportPackedItem));
}

TEST_F(ShellTest, ExportWritesAPngWhereTheDialogSaysAndChangesNothingElse) {
    Click(2, 2);
    dialogChoice = Wide(directory_.PathOf("out"));
    ChooseMenuItem(ExportPngItem);
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_EQ(dialogOwner, rook::WindowID(MainWindow));
    EXPECT_TRUE(std::filesystem::equivalent(dialogFolder, directory_.Root()));
    EXPECT_EQ(dialogName, L"start.png") << "the screen's name with .png";
    EXPECT_FALSE(boxSeen) << boxText;
    const Bytes png = directory_.Read("out.png");
    // The eight signature bytes every PNG file begins with.
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(png.size(), signature.size());
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    EXPECT_EQ(StatusShown(), "start.scr *") << "still modified";

    TempDirectory gone;
    dialogChoice = Wide(gone.PathOf("lost.png"));
    // The folder is removed after its name is taken, so the export cannot write there.
    std::filesystem::remove_all(gone.Root());
    ChooseMenuItem(ExportPngItem);
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(boxText, UnexportedMessage);

    dialogChoice.clear(); // Cancel
    ChooseMenuItem(ExportPngItem);
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_FALSE(boxSeen);
}

// Two screens between the other blocks of a game's tape: the first named
// by its header, the second not.
const fixtures::Screen TapeScreens[] = {fixtures::Noise(31), fixtures::Noise(32)};

// Builds the blocks of a game's tape: the block at index 3 becomes the first screen's data block,
// with a wrong checksum if asked, and the second screen is appended after all the others.
std::vector<Bytes> TapeBlocksWith(const fixtures::Screen& first, const fixtures::Screen& second,
                                  bool firstChecksumWrong = false) {
    std::vector<Bytes> blocks = fixtures::GameTapeBlocks(first, "loading");
    blocks[3] = fixtures::ScreenBlock(first, firstChecksumWrong);
    blocks.push_back(fixtures::ScreenBlock(second));
    return blocks;
}

Bytes Tape(const fixtures::Screen& first, const fixtures::Screen& second) {
    return fixtures::TapFile(TapeBlocksWith(first, second));
}

fixtures::Screen Corrected(fixtures::Screen screen, std::int32_t x, std::int32_t y) {
    CorrectCell(screen.data(), x, y);
    return screen;
}

// Runs on top of ShellTest's start.scr and then loads game.tap, so each test starts on the tape's
// first screen.
class TapeTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        directory_.Write("game.tap", Tape(TapeScreens[0], TapeScreens[1]));
        DropFiles({directory_.PathOf("game.tap")});
        ASSERT_EQ(PathShown(), directory_.PathOf("game.tap"));
    }
};

TEST_F(TapeTest, ATapesScreensAreShownOneAfterTheOther) {
    EXPECT_EQ(Screen(), ScreenBytes(TapeScreens[0]));
    EXPECT_EQ(StatusShown(), "game.tap: screen 1 of 2 \"loading\"");
    EXPECT_TRUE(Greyed(PreviousScreenItem));
    EXPECT_FALSE(Greyed(NextScreenItem));
    ChooseMenuItem(NextScreenItem);
    EXPECT_EQ(Screen(), ScreenBytes(TapeScreens[1]));
    EXPECT_EQ(StatusShown(), "game.tap: screen 2 of 2");
    EXPECT_FALSE(Greyed(PreviousScreenItem));
    EXPECT_TRUE(Greyed(NextScreenItem));
    ChooseMenuItem(NextScreenItem); // as from another program: there is none
    EXPECT_EQ(Screen(), ScreenBytes(TapeScreens[1]));
    ChooseMenuItem(PreviousScreenItem);
    EXPECT_EQ(Screen(), ScreenBytes(TapeScreens[0]));
    // Moving between screens of an unmodified tape never asks.
    EXPECT_EQ(questionsAsked, 0);
}

TEST_F(TapeTest, SaveWritesTheScreenBackIntoItsTapeAndNothingElse) {
    ChooseMenuItem(NextScreenItem);
    Click(0, 0);
    EXPECT_EQ(StatusShown(), "game.tap: screen 2 of 2 *");
    ChooseMenuItem(SaveItem);
    EXPECT_FALSE(boxSeen);
    // The whole tape file is compared with one rebuilt from the two screens, so any other block
    // changed by the save shows as a difference.
    EXPECT_EQ(directory_.Read("game.tap"), Tape(TapeScreens[0], Corrected(TapeScreens[1], 0, 0)));
    EXPECT_EQ(StatusShown(), "game.tap: screen 2 of 2");
    ChooseMenuItem(PreviousScreenItem);
    EXPECT_EQ(questionsAsked, 0) << "saved: nothing to ask";
}

TEST_F(TapeTest, ChangingScreenAsksAboutAModifiedOneAsANewFileWould) {
    struct Case {
        int Answer;
        std::size_t Shown; // the screen shown afterwards
        bool Saved;
    };
    // A Cancel stays on the corrected first screen; No and Yes move on to the second, and only Yes
    // writes the correction into the tape.
    const Case cases[] = {{IDCANCEL, 0, false}, {IDNO, 1, false}, {IDYES, 1, true}};
    const Bytes original = Tape(TapeScreens[0], TapeScreens[1]);
    const fixtures::Screen corrected = Corrected(TapeScreens[0], 9, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.Answer);
        // The tape is rewritten and reloaded every round, since a Yes saves into it.
        directory_.Write("game.tap", original);
        questionAnswer = IDNO;
        DropFiles({directory_.PathOf("game.tap")});
        Click(9, 9);
        questionAnswer = c.Answer;
        ChooseMenuItem(NextScreenItem);
        EXPECT_EQ(questionText, "Save changes to game.tap?");
        EXPECT_EQ(shell.ScreenIndex, c.Shown);
        EXPECT_EQ(Screen(), ScreenBytes(c.Shown == 0 ? corrected : TapeScreens[1]));
        EXPECT_EQ(directory_.Read("game.tap"),
                  c.Saved ? Tape(corrected, TapeScreens[1]) : original);
    }
    // The last case saved the corrected first screen into the tape, so going back loads it from
    // there.
    questionAnswer = IDNO;
    ChooseMenuItem(PreviousScreenItem);
    EXPECT_EQ(Screen(), ScreenBytes(corrected)) << "what was saved is what comes back";
}

TEST_F(TapeTest, AScreenWhoseChecksumWasWrongIsShownAndSaveMendsIt) {
    directory_.Write("bad.tap",
                     fixtures::TapFile(TapeBlocksWith(TapeScreens[0], TapeScreens[1], true)));
    DropFiles({directory_.PathOf("bad.tap")});
    EXPECT_FALSE(boxSeen);
    EXPECT_EQ(Screen(), ScreenBytes(TapeScreens[0]));
    EXPECT_EQ(StatusShown(), "bad.tap: screen 1 of 2 \"loading\" (checksum wrong)");
    ChooseMenuItem(SaveItem);
    // The save rewrites the block with a correct checksum, so the file equals a good tape of the
    // same screens.
    EXPECT_EQ(directory_.Read("bad.tap"), Tape(TapeScreens[0], TapeScreens[1]));
    EXPECT_EQ(StatusShown(), "bad.tap: screen 1 of 2 \"loading\"");
}

TEST_F(TapeTest, SaveAsWritesAPlainScreenThatSaveThenGoesTo) {
    Click(4, 4);
    dialogChoice = Wide(directory_.PathOf("copy"));
    ChooseMenuItem(SaveAsItem);
    dialogChoice.clear();
    EXPECT_EQ(dialogOwner, rook::WindowID(MainWindow));
    EXPECT_TRUE(std::filesystem::equivalent(dialogFolder, directory_.Root()));
    // The proposed name joins the tape's file name and the screen's header name.
    EXPECT_EQ(dialogName, L"game loading.scr");
    EXPECT_FALSE(boxSeen);
    EXPECT_EQ(directory_.Read("copy.scr"), ScreenBytes(Corrected(TapeScreens[0], 4, 4)));
    EXPECT_EQ(PathShown(), directory_.PathOf("copy.scr"));
    EXPECT_EQ(StatusShown(), "copy.scr");
    // After Save As the path is a plain .scr, which holds one screen, so Next Screen is greyed.
    EXPECT_TRUE(Greyed(NextScreenItem)) << "a plain screen has no other";
    Click(5, 5);
    ChooseMenuItem(SaveItem);
    EXPECT_EQ(directory_.Read("copy.scr"),
              ScreenBytes(Corrected(Corrected(TapeScreens[0], 4, 4), 5, 5)));
    // The tape itself is never written by the Save As or by the Save after it.
    EXPECT_EQ(directory_.Read("game.tap"), Tape(TapeScreens[0], TapeScreens[1]));

    TempDirectory gone;
    dialogChoice = Wide(gone.PathOf("lost.scr"));
    std::filesystem::remove_all(gone.Root());
    ChooseMenuItem(SaveAsItem);
    dialogChoice.clear();
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(boxText, UnsavedMessage);
    EXPECT_EQ(PathShown(), directory_.PathOf("copy.scr"));
}

// The canvas's client size, its buffer's size and the window's client size.
struct Sizes {
    SIZE Canvas;
    SIZE Buffer;
    SIZE Client;
    // Equal only when all six numbers are equal: the canvas's and the buffer's width and height
    // and the window's client width and height.
    bool operator==(const Sizes& other) const {
        return Canvas.cx == other.Canvas.cx && Canvas.cy == other.Canvas.cy &&
               Buffer.cx == other.Buffer.cx && Buffer.cy == other.Buffer.cy &&
               Client.cx == other.Client.cx && Client.cy == other.Client.cy;
    }
};

std::ostream& operator<<(std::ostream& out, const Sizes& sizes) {
    return out << "canvas " << sizes.Canvas.cx << "x" << sizes.Canvas.cy << ", buffer "
               << sizes.Buffer.cx << "x" << sizes.Buffer.cy << ", client " << sizes.Client.cx << "x"
               << sizes.Client.cy;
}

// A client rectangle starts at (0, 0), so its right and bottom edges are its width and height.
SIZE ClientOf(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    return {client.right, client.bottom};
}

// The canvas window's client size, its back buffer bitmap's size as GetObject reports it, and the
// main window's client size.
Sizes SizesShown(std::int32_t canvas) {
    const auto buffer = reinterpret_cast<HBITMAP>(
        static_cast<std::intptr_t>(rook::GetGadgetAttribute(canvas, rook::CanvasAttrImage)));
    BITMAP bitmap{};
    ::GetObjectA(buffer, sizeof bitmap, &bitmap);
    return {ClientOf(rook::FindGadget(canvas)->Handle),
            {bitmap.bmWidth, bitmap.bmHeight},
            ClientOf(rook::WindowID(MainWindow))};
}

LONG MenuBarHeight() {
    MENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    ::GetMenuBarInfo(rook::WindowID(MainWindow), OBJID_MENU, 0, &bar);
    return bar.rcBar.bottom - bar.rcBar.top;
}

bool RadioChecked(std::int32_t item) {
    return (::GetMenuState(::GetMenu(rook::WindowID(MainWindow)), static_cast<UINT>(item),
                           MF_BYCOMMAND) &
            MF_CHECKED) != 0;
}

// The pointer's cell once it rests on canvas pixel (x, y) of the colour
// view, the cell it is expected in; movements of the real cursor that come
// late under load may arrive before the one of the spot, and are let pass.
POINT CellAtPixel(std::int32_t x, std::int32_t y, POINT expected) {
    // Moves the real cursor to the canvas pixel and waits until GetCursorPos reports it there, at
    // most 100 tries of 5 ms each. Then it posts WM_MOUSEMOVE, up to ten times, until the shell's
    // cell is the one expected, and returns whatever cell the shell has then, so the caller's
    // check reports any difference.
    HWND canvas = rook::FindGadget(ColourCanvas)->Handle;
    POINT at{x, y};
    ::ClientToScreen(canvas, &at);
    // The platform may take a moment over the placing: until it shows.
    POINT now{};
    for (int i = 0; i < 100 && !(now.x == at.x && now.y == at.y); ++i) {
        ::SetCursorPos(at.x, at.y);
        ::Sleep(5);
        ::GetCursorPos(&now);
    }
    for (int i = 0; i < 10 && !(shell.X == expected.x && shell.Y == expected.y); ++i) {
        ::PostMessageA(canvas, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        HandleUntil(rook::EventGadgetAction);
    }
    return {shell.X, shell.Y};
}

class ZoomTest : public ShellTest {
protected:
    // Every zoom test ends at 2x, the zoom the other tests' pixel numbers assume.
    void TearDown() override {
        ChooseMenuItem(ZoomItem1 + 1); // back to 2x for the other tests
        ShellTest::TearDown();
    }
};

// At every zoom and DPI the client area ends below the status line by its
// inset from the left, the menu bar's height added; the status line lies
// below both pictures and their borders.
TEST(WindowLayoutTest, TheClientAreaFitsThePicturesAndTheStatusLine) {
    for (const std::int32_t dpi : {96, 120, 144, 192}) {
        for (std::int32_t zoom = 1; zoom <= 4; ++zoom) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", " << dpi << " DPI");
            // The border grows with the DPI: 2 pixels at 96 and 120 DPI, 3 at 144, 4 at 192.
            const std::int32_t border = dpi / 48;
            for (const std::int32_t menuBar : {0, 19, 38}) {
                const WindowLayout layout = LayoutFor(zoom, dpi, border, menuBar);
                const Placement& status = layout.StatusLine;
                // The client height is the status line's bottom, plus its left inset below it,
                // plus the menu bar.
                EXPECT_EQ(layout.ClientHeight, status.Y + status.Height + status.X + menuBar);
                for (const Placement& canvas : {layout.BitmapCanvas, layout.ColourCanvas}) {
                    EXPECT_EQ(canvas.Height, 192 * zoom);
                    // The status line starts below each canvas and both of its borders.
                    EXPECT_GE(status.Y, canvas.Y + canvas.Height + 2 * border);
                }
            }
        }
    }
}

// Every zoom that fits gives the sizes of the layout: canvases and buffers
// exactly the picture's, the window's client area fitting both; the
// pointer's cell is the canvas pixel divided by 8 zoom.
TEST_F(ZoomTest, EachZoomGivesTheSizesOfTheLayoutAndItsPointerCells) {
    const std::int32_t dpi = shell.Dpi;
    ASSERT_EQ(dpi, 96) << "the test prefix's DPI";
    // The order ends at 2x, the size the window opened with, which the check after the loop needs.
    for (std::int32_t zoom : {1, 3, 2}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        ASSERT_TRUE(ZoomFits(shell, zoom));
        ChooseMenuItem(ZoomItem1 + zoom - 1);
        EXPECT_EQ(shell.Zoom, zoom);
        // At 96 DPI the border is 96 / 48 = 2.
        const WindowLayout layout = LayoutFor(zoom, dpi, 2, MenuBarHeight());
        const SIZE picture{256 * zoom, 192 * zoom};
        // GetClientRect leaves out the menu bar, which the layout's client height includes, so it
        // is taken off here.
        const Sizes expected{
            picture, picture, {layout.ClientWidth, layout.ClientHeight - MenuBarHeight()}};
        RECT status{};
        HWND window = rook::WindowID(MainWindow);
        ::GetWindowRect(rook::FindGadget(StatusLine)->Handle, &status);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&status), 2);
        // Mapped into the main window's client area, the status line's left edge is its inset, and
        // the space below it must equal that inset.
        EXPECT_EQ(ClientOf(window).cy, status.bottom + status.left)
            << "below the status line as much room as left of it, no more";
        for (std::int32_t canvas : {BitmapCanvas, ColourCanvas}) {
            EXPECT_EQ(SizesShown(canvas), expected) << "canvas " << canvas;
        }
        for (std::int32_t item = ZoomItem1; item <= ZoomItem4; ++item) {
            EXPECT_EQ(RadioChecked(item), item == ZoomItem1 + zoom - 1) << item;
        }
        shell.X = shell.Y = -99;
        // A pixel just inside cell column 5 on the last pixel row of cell row 3. At 3x that is
        // (123, 95); 123 / 24 = 5 and 95 / 24 = 3.
        const POINT cell = CellAtPixel(8 * zoom * 5 + zoom, 8 * zoom * 3 + 8 * zoom - 1, {5, 3});
        EXPECT_EQ(cell.x, 5);
        EXPECT_EQ(cell.y, 3);
    }
    EXPECT_EQ(SizesShown(BitmapCanvas).Client.cx, MainWindowPlacement.Width)
        << "at 2x the window has the size it opened with";
}

TEST_F(ZoomTest, ZoomInAndOutStepAndStopAtTheEnds) {
    // Zoom Out is greyed at 1x, and choosing it anyway leaves the zoom at 1.
    ChooseMenuItem(ZoomItem1);
    EXPECT_TRUE(Greyed(ZoomOutItem));
    ChooseMenuItem(ZoomOutItem);
    EXPECT_EQ(shell.Zoom, 1);
    ChooseMenuItem(ZoomInItem);
    EXPECT_EQ(shell.Zoom, 2);
    ChooseMenuItem(ZoomInItem);
    EXPECT_EQ(shell.Zoom, 3);
    // 4x does not fit the test's 1600 x 1200 desktop.
    EXPECT_TRUE(Greyed(ZoomItem4));
    EXPECT_TRUE(Greyed(ZoomInItem));
    // At 3x both Zoom In and the 4x item are refused even when chosen.
    ChooseMenuItem(ZoomInItem);
    ChooseMenuItem(ZoomItem4); // as from another program: refused all the same
    EXPECT_EQ(shell.Zoom, 3);
}

TEST_F(ZoomTest, ZoomsWhoseWindowWouldNotFitTheWorkAreaAreGreyed) {
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    RECT small{0, 0, 900, 700};
    // A work area of 900 x 700, narrower than the 2x window.
    ASSERT_TRUE(::SystemParametersInfoA(SPI_SETWORKAREA, 0, &small, 0));
    ChooseMenuItem(ZoomItem1);
    HWND window = rook::WindowID(MainWindow);
    ::SetWindowPos(window, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER); // it moved
    HandleUntil(rook::EventWindowMoved);
    ChooseMenuItem(99);
    // The state is read before the work area and the position are put back, and checked only
    // afterwards, so a failure does not leave the desktop shrunk for the other tests.
    const bool narrowed = Greyed(ZoomItem1 + 1);
    ::SystemParametersInfoA(SPI_SETWORKAREA, 0, &work, 0);
    ::SetWindowPos(window, nullptr, MainWindowPlacement.X, MainWindowPlacement.Y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
    HandleUntil(rook::EventWindowMoved);
    ChooseMenuItem(99);
    EXPECT_TRUE(narrowed) << "2x is 1073 pixels wide";
    EXPECT_FALSE(Greyed(ZoomItem1 + 1)) << "and fits again";
}

// On a monitor of another DPI the window takes the rectangle Windows
// suggests; the check boxes and the status line follow the DPI, the
// pictures keep their zoom.
TEST_F(ZoomTest, AnotherDpiMovesTheGadgetsAndKeepsTheZoom) {
    HWND window = rook::WindowID(MainWindow);
    RECT before{};
    ::GetWindowRect(window, &before);
    // 144 DPI first, then back to 96, the DPI the other tests expect. The suggested rectangle is
    // the window's present one.
    for (const UINT dpi : {144u, 96u}) {
        RECT suggested = before;
        ::SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                       reinterpret_cast<LPARAM>(&suggested));
        HandleUntil(rook::EventWindowDpiChanged);
        EXPECT_EQ(shell.Dpi, static_cast<std::int32_t>(dpi));
        EXPECT_EQ(shell.Zoom, 2);
        // Only the grid box's width and height are compared with this layout.
        const WindowLayout layout = LayoutFor(2, static_cast<std::int32_t>(dpi), 2, 0);
        RECT box{};
        ::GetWindowRect(rook::FindGadget(GridBox)->Handle, &box);
        EXPECT_EQ(box.bottom - box.top, layout.GridBox.Height) << dpi;
        EXPECT_EQ(box.right - box.left, layout.GridBox.Width) << dpi;
        EXPECT_EQ(SizesShown(ColourCanvas).Canvas.cx, 512) << "the zoom stays";
    }
}

// Flash runs a timer only while it is on and the picture has FLASH cells;
// each tick swaps the phase; off, the picture is back in the plain phase.
TEST_F(ShellTest, FlashBlinksOnlyPicturesWithFlashingCells) {
    fixtures::Screen still = fixtures::Noise(40);
    // Clears the FLASH bit of each of the 768 attributes, so no cell flashes.
    for (std::size_t cell = 0; cell < 768; ++cell) {
        still[6144 + cell] &= 0x7F;
    }
    directory_.Write("still.scr", ScreenBytes(still));
    DropFiles({directory_.PathOf("still.scr")});
    ChooseMenuItem(FlashItem);
    EXPECT_TRUE(shell.Flash);
    EXPECT_TRUE(RadioChecked(FlashItem)) << "checked in the menu";
    EXPECT_FALSE(shell.FlashTimerRuns);
    MSG tick;
    ::Sleep(2 * FlashInterval);
    EXPECT_FALSE(::PeekMessageA(&tick, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE))
        << "no timer wakes the program";

    directory_.Write("flash.scr", ScreenBytes(fixtures::Noise(41)));
    DropFiles({directory_.PathOf("flash.scr")});
    EXPECT_TRUE(shell.FlashTimerRuns);
    std::vector<FlashPhase> phases;
    for (int i = 0; i < 3; ++i) {
        HandleUntil(rook::EventWindowTimer);
        phases.push_back(shell.Phase);
    }
    // Each tick swaps the phase, starting from Plain.
    EXPECT_EQ(phases, (std::vector<FlashPhase>{FlashPhase::Swapped, FlashPhase::Plain,
                                               FlashPhase::Swapped}));
    ChooseMenuItem(FlashItem);
    EXPECT_FALSE(shell.FlashTimerRuns);
    EXPECT_EQ(shell.Phase, FlashPhase::Plain);
    EXPECT_FALSE(RadioChecked(FlashItem));
}

TEST_F(ShellTest, ArrowKeysMoveTheHighlightAndEnterCorrectsItAsAClick) {
    shell.CellKnown = false;
    // With no cell known, the first move to the right gives cell (1, 0).
    ChooseMenuItem(CellRightItem);
    EXPECT_EQ(shell.X, 1);
    EXPECT_EQ(shell.Y, 0);
    ChooseMenuItem(CellDownItem);
    ChooseMenuItem(CellDownItem);
    ChooseMenuItem(CellLeftItem);
    // The second move left at column 0 changes nothing.
    ChooseMenuItem(CellLeftItem); // stops at the edge
    EXPECT_EQ(shell.X, 0);
    EXPECT_EQ(shell.Y, 2);
    char title[64] = {};
    ::GetWindowTextA(rook::WindowID(MainWindow), title, sizeof title);
    EXPECT_STREQ(title, "x:0 y:2 - start.scr - Inkswap");
    // The first 17 characters cover the file part and the start of the cell.
    EXPECT_EQ(StatusShown().substr(0, 17), "start.scr | x:0 y");
    const Bytes before = Screen();
    ChooseMenuItem(CorrectCellItem);
    Bytes expected = before;
    CorrectCell(expected.data(), 0, 2);
    EXPECT_EQ(Screen(), expected);
    ChooseMenuItem(UndoItem);
    EXPECT_EQ(Screen(), before) << "one step, like a click";
    // A column past the last one, 31, is brought back into the screen by the next arrow key.
    shell.X = 40; // a pointer cell off the screen, from a captured drag
    ChooseMenuItem(CellUpItem);
    EXPECT_EQ(shell.X, 31);
    EXPECT_EQ(shell.Y, 1);
}

// Copy Picture puts the colour picture on the clipboard as a DIB at the
// zoom, without highlight or grid; another process would read it alike.
// Unticked, Correct Mode leaves a click and Enter only choosing the cell;
// the Operations menu still corrects; ticked again, they correct.
TEST_F(ShellTest, CorrectModeOffOnlyChoosesTheCell) {
    directory_.Write("noise.scr", ScreenBytes(fixtures::Noise(5)));
    DropFiles({directory_.PathOf("noise.scr")});
    EXPECT_TRUE(IsCorrectMode()) << "ticked at the start";
    HWND box = rook::FindGadget(CorrectModeBox)->Handle;
    HWND canvas = rook::FindGadget(ColourCanvas)->Handle;
    // Moves the pointer into cell (x, y) at 2x, where a cell is 16 pixels, asserts that the shell
    // has the cell, then posts a left button down and up there. An ASSERT failure returns only
    // from the lambda.
    const auto click = [canvas](std::int32_t x, std::int32_t y) {
        ASSERT_EQ(CellAtPixel(x * 16 + 5, y * 16 + 5, {x, y}).x, x);
        ::PostMessageA(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x * 16 + 5, y * 16 + 5));
        ::PostMessageA(canvas, WM_LBUTTONUP, 0, MAKELPARAM(x * 16 + 5, y * 16 + 5));
        HandleUntil(rook::EventGadgetAction);
    };
    // The box starts ticked, so the first click unticks it and the second ticks it again.
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "ticked" : "unticked");
        ::PostMessageA(box, BM_CLICK, 0, 0);
        HandleUntil(rook::EventGadgetAction);
        ASSERT_EQ(IsCorrectMode(), ticked);
        const Bytes before = Screen();
        click(3, 2);
        EXPECT_EQ(shell.X, 3) << "the click chose the cell";
        // Only a ticked box makes the click a correction, and only then does the title mark the
        // picture as modified.
        EXPECT_EQ(TitleShown(),
                  ticked ? "x:3 y:2 - *noise.scr - Inkswap" : "x:3 y:2 - noise.scr - Inkswap");
        // Enter on cell (4, 2) corrects it only when the box is ticked, as the expected bytes
        // show.
        ChooseMenuItem(CellRightItem);
        ChooseMenuItem(CorrectCellItem);
        Bytes expected = before;
        if (ticked) {
            CorrectCell(expected.data(), 3, 2);
            CorrectCell(expected.data(), 4, 2);
        }
        EXPECT_EQ(Screen(), expected);
        ChooseMenuItem(CorrectAllItem);
        // Correct All Cells from the menu corrects whatever the box says.
        EXPECT_EQ(Screen(), CorrectedAll(expected)) << "the menu corrects all the same";
    }
}

TEST_F(ShellTest, CopyPutsTheColourPictureOnTheClipboard) {
    Click(4, 4);
    ::SendMessageA(rook::FindGadget(GridBox)->Handle, BM_SETCHECK, BST_CHECKED, 0);
    ChooseMenuItem(CopyPictureItem);
    ::SendMessageA(rook::FindGadget(GridBox)->Handle, BM_SETCHECK, 0, 0);
    EXPECT_FALSE(boxSeen) << boxText;
    ASSERT_TRUE(::OpenClipboard(nullptr));
    HANDLE data = ::GetClipboardData(CF_DIB);
    ASSERT_NE(data, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(data));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, 512);
    EXPECT_EQ(header->biHeight, 384);
    EXPECT_EQ(header->biBitCount, 24);
    std::vector<rook::Colour> picture(256 * 192);
    ColourPicture(shell.Screen, picture.data());
    const auto* rows = reinterpret_cast<const std::uint8_t*>(header + 1);
    std::int32_t wrong = 0;
    for (std::int32_t y = 0; y < 384; ++y) {
        // A DIB with a positive height stores its rows bottom-up, each 512 * 3 = 1536 bytes, which
        // is already a multiple of four, and each pixel as blue, green, red.
        const std::uint8_t* row = rows + (383 - y) * 1536;
        for (std::int32_t x = 0; x < 512; ++x) {
            // At 2x each Spectrum pixel covers 2 x 2 pixels of the copy.
            const rook::Colour colour = picture[(y / 2) * 256 + x / 2];
            const rook::Colour shown = row[x * 3 + 2] | row[x * 3 + 1] << 8 | row[x * 3] << 16;
            wrong += shown != colour ? 1 : 0;
        }
    }
    ::GlobalUnlock(data);
    ::CloseClipboard();
    EXPECT_EQ(wrong, 0) << "pixels unlike the colour picture";
}

TEST_F(ShellTest, ExportGifWritesWhereTheDialogSays) {
    dialogChoice = Wide(directory_.PathOf("out"));
    ChooseMenuItem(ExportGifItem);
    dialogChoice.clear();
    EXPECT_EQ(dialogName, L"start.gif");
    EXPECT_FALSE(boxSeen) << boxText;
    const Bytes gif = directory_.Read("out.gif");
    // "GIF89a" is the six-byte header of the GIF format.
    ASSERT_GE(gif.size(), 6u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
}

// Pictures opened and imported. Each picture is a BMP written in the test
// from the colour picture of a screen (Inkswap's own colours), each
// Spectrum pixel scale x scale, in a border of whole Spectrum pixels.
struct PictureOfScreen {
    std::int32_t Width;
    std::int32_t Height;
    testsupport::PictureColours Pixels;
};

// The picture is (256 + 2 * border) * scale pixels wide and as much high with 192; each of its
// pixels goes back to a Spectrum pixel through x / scale - border. At scale 2 and border 24 it is
// 608 x 480: pixel 48 gives 0, the screen's first column, and pixel 47 gives 23 - 24 = -1, the
// border.
PictureOfScreen PictureOf(const fixtures::Screen& screen, std::int32_t scale = 1,
                          std::int32_t border = 0, rook::Colour borderColour = 0) {
    std::vector<rook::Colour> colours(ScreenWidth * ScreenHeight);
    ColourPicture(screen.data(), colours.data());
    PictureOfScreen picture{
        (ScreenWidth + 2 * border) * scale, (ScreenHeight + 2 * border) * scale, {}};
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        for (std::int32_t x = 0; x < picture.Width; ++x) {
            const std::int32_t sx = x / scale - border;
            const std::int32_t sy = y / scale - border;
            const bool inside = sx >= 0 && sx < ScreenWidth && sy >= 0 && sy < ScreenHeight;
            picture.Pixels.push_back(
                inside ? colours[static_cast<std::size_t>(sy * ScreenWidth + sx)] : borderColour);
        }
    }
    return picture;
}

Bytes BmpOf(const PictureOfScreen& picture) {
    return testsupport::BmpOf(picture.Width, picture.Height, picture.Pixels);
}

// What the import makes of the picture, worked out without the program.
PictureImport Imported(const PictureOfScreen& picture, ImportEncoding encoding,
                       const Bytes* replaced = nullptr) {
    // Imports the same pixels with the program's own function, each made opaque, as the shell
    // would after decoding the BMP. A replaced screen gives the bytes the encoding may keep; a
    // failed import adds a failure with its reason.
    DecodedPicture decoded;
    decoded.Frames.push_back({picture.Width, picture.Height, {}});
    for (const std::uint32_t colour : picture.Pixels) {
        decoded.Frames[0].Pixels.push_back(colour | OpaquePixel);
    }
    PictureImport import;
    std::string reason;
    EXPECT_TRUE(ImportPicture(decoded, encoding, replaced != nullptr ? replaced->data() : nullptr,
                              import, reason))
        << reason;
    return import;
}

Bytes ScreenOf(const PictureImport& import) {
    return Bytes(import.Screen.begin(), import.Screen.end());
}

// A white screen with three colours in cells (3, 4) and (20, 10): both
// approximated.
fixtures::Screen Clashing() {
    fixtures::Screen screen{};
    // Every attribute is white paper with ink 0; the two cells get ink 2, and their first pixel
    // line is 0xF0.
    std::memset(screen.data() + AttributeStart, 7 << PaperShift, CellCount);
    for (const auto& [x, y] : {std::pair{3, 4}, std::pair{20, 10}}) {
        screen[static_cast<std::size_t>(CellAttributeOffset(x, y))] = 7 << PaperShift | 2;
        screen[static_cast<std::size_t>(CellBitmapOffset(x, y))] = 0xF0;
    }
    return screen;
}

// The clash: the screen's picture with a blue pixel in each of the two
// cells.
PictureOfScreen ClashingPicture() {
    PictureOfScreen picture = PictureOf(Clashing());
    for (const auto& [x, y] : {std::pair{3, 4}, std::pair{20, 10}}) {
        // The cell's bottom right pixel gets a colour its attribute cannot show. For cell (3, 4)
        // that is row 39, column 31, index 39 * 256 + 31 = 10015.
        picture.Pixels[static_cast<std::size_t>((y * 8 + 7) * ScreenWidth + x * 8 + 7)] =
            rook::RGB(0, 0, 0x7F);
    }
    return picture;
}

// The encoding stored in the registry before a test, put back after it.
class KeptEncoding {
public:
    // Holds the encoding stored before the test. The destructor stores it again and chooses its
    // radio item, FewestInkItem plus the enum's value, which relies on the items standing in the
    // enum's order.
    KeptEncoding() : stored_(StoredImportEncoding()) {}
    ~KeptEncoding() {
        StoreImportEncoding(stored_);
        ChooseMenuItem(FewestInkItem + static_cast<std::int32_t>(stored_));
    }
    KeptEncoding(const KeptEncoding&) = delete;
    KeptEncoding& operator=(const KeptEncoding&) = delete;

private:
    ImportEncoding stored_;
};

TEST_F(ShellTest, APictureOpenedIsANewScreenThatBelongsToNoFile) {
    const fixtures::Screen screen = fixtures::Noise(61);
    // At 2x with a 24-pixel border in blue: a 608 x 480 BMP.
    const PictureOfScreen picture = PictureOf(screen, 2, 24, rook::RGB(0, 0, 0x7F));
    directory_.Write("title.bmp", BmpOf(picture));
    DropFiles({directory_.PathOf("title.bmp")});
    EXPECT_FALSE(boxSeen) << boxText;
    const PictureImport expected = Imported(picture, ImportEncoding::FewestInk);
    EXPECT_EQ(Screen(), ScreenOf(expected));
    EXPECT_EQ(PathShown(), "") << "Save has no file to go to";
    EXPECT_EQ(StatusShown(),
              "title.bmp (picture, 2x, border blue) * | 0 cells approximated, 0 pixels recoloured")
        << "never saved: modified";
    for (std::int32_t item :
         {CorrectAllItem, ExportPngItem, ExportGifItem, CopyPictureItem, ImportPictureItem}) {
        EXPECT_FALSE(Greyed(item)) << "a screen to work on: item " << item;
    }
    // Nothing to undo, one screen only, and no approximated cells to mark.
    for (std::int32_t item : {UndoItem, NextScreenItem, PreviousScreenItem, MarkCellsItem}) {
        EXPECT_TRUE(Greyed(item)) << item;
    }

    // With no path, Save asks for a name, and the dialog is cancelled.
    ChooseMenuItem(SaveItem); // Cancel
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_EQ(dialogName, L"title.scr") << "the picture's name as a screen's";
    EXPECT_TRUE(std::filesystem::equivalent(dialogFolder, directory_.Root()));
    ChooseMenuItem(ExportPngItem); // Cancel
    EXPECT_EQ(dialogName, L"title.png");
    EXPECT_EQ(PathShown(), "");

    dialogChoice = Wide(directory_.PathOf("title"));
    ChooseMenuItem(SaveItem);
    dialogChoice.clear();
    EXPECT_FALSE(boxSeen) << boxText;
    EXPECT_EQ(directory_.Read("title.scr"), ScreenOf(expected));
    EXPECT_EQ(PathShown(), directory_.PathOf("title.scr"));
    EXPECT_EQ(StatusShown(), "title.scr | title.bmp imported (2x, border blue): 0 cells "
                             "approximated, 0 pixels recoloured");
    // The saved screen matches its file, so Quit asks nothing.
    ChooseMenuItem(QuitItem);
    EXPECT_EQ(questionsAsked, 0) << "saved";
}

// The title after each step, as the window shows it: the file's name, "*"
// while the screen differs from the file, the cell once one is chosen.
TEST_F(ShellTest, TheTitleSaysWhatIsOpenAndWhetherItIsSaved) {
    directory_.Write("noise.scr", ScreenBytes(fixtures::Noise(5)));
    directory_.Write("title.bmp", BmpOf(PictureOf(fixtures::Noise(61))));
    // Both start null. The first step sets the loaded path aside in fileKept, and the second puts
    // it back before its drop.
    rook::StringVariable noFile = nullptr;
    rook::StringVariable fileKept = nullptr;
    struct Step {
        const char* What;
        std::function<void()> Do;
        const char* Title;
    };
    const Step steps[] = {
        {"no file",
         [&] {
             fileKept = shell.Path;
             shell.Path = noFile;
             ChooseMenuItem(99); // no item: only the updates after every event
         },
         "Inkswap"},
        {"a file",
         [&] {
             shell.Path = fileKept;
             DropFiles({directory_.PathOf("noise.scr")});
         },
         "noise.scr - Inkswap"},
        {"unsaved", [] { ChooseMenuItem(CorrectAllItem); }, "*noise.scr - Inkswap"},
        {"undone to the saved bytes", [] { ChooseMenuItem(UndoItem); }, "noise.scr - Inkswap"},
        {"redone", [] { ChooseMenuItem(RedoItem); }, "*noise.scr - Inkswap"},
        {"saved", [] { ChooseMenuItem(SaveItem); }, "noise.scr - Inkswap"},
        {"undone after the save", [] { ChooseMenuItem(UndoItem); }, "*noise.scr - Inkswap"},
        {"a cell chosen", [] { ChooseMenuItem(CellRightItem); }, "x:1 y:0 - *noise.scr - Inkswap"},
        {"another cell", [] { ChooseMenuItem(CellDownItem); }, "x:1 y:1 - *noise.scr - Inkswap"},
        {"a picture opened", [&] { DropFiles({directory_.PathOf("title.bmp")}); },
         "x:1 y:1 - *title.bmp - Inkswap"},
    };
    for (const Step& step : steps) {
        step.Do();
        EXPECT_EQ(TitleShown(), step.Title) << step.What;
        // The shell's own record of the title must be what the window shows.
        EXPECT_EQ(shell.Title, TitleShown()) << step.What;
    }
}

TEST_F(ShellTest, AnOpenedPictureIsNeverThrownAwayWithoutAsking) {
    const PictureOfScreen picture = PictureOf(fixtures::Noise(62));
    directory_.Write("title.bmp", BmpOf(picture));
    directory_.Write("other.scr", ScreenBytes(fixtures::Noise(63)));
    const Bytes imported = ScreenOf(Imported(picture, ImportEncoding::FewestInk));
    const Discard cases[] = {
        {Trigger::QuitItem, IDCANCEL, false, true},
        {Trigger::QuitItem, IDNO, false, false},
        {Trigger::CloseRequest, IDCANCEL, false, true},
        {Trigger::Drop, IDCANCEL, false, true},
        {Trigger::Drop, IDNO, false, false},
        {Trigger::Drop, IDYES, true, false},
    };
    for (const Discard& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "trigger " << static_cast<int>(c.By) << ", answer " << c.Answer);
        // The file is removed every round, so its existence shows whether this round's answer
        // saved it.
        std::filesystem::remove(directory_.Root() / "title.scr");
        questionAnswer = IDNO;
        DropFiles({directory_.PathOf("title.bmp")});
        ASSERT_EQ(Screen(), imported);
        questionAnswer = c.Answer;
        // Only the Yes case types a name; an empty choice cancels the save dialog.
        dialogChoice = c.Saved ? Wide(directory_.PathOf("title")) : L"";
        Throw(c.By, directory_);
        dialogChoice.clear();
        EXPECT_EQ(questionText, "Save the screen made of title.bmp?");
        EXPECT_EQ(questionsAsked, 1);
        EXPECT_EQ(std::filesystem::exists(directory_.Root() / "title.scr"), c.Saved);
        if (c.By == Trigger::Drop) {
            EXPECT_EQ(Screen(), c.Stays ? imported : ScreenBytes(fixtures::Noise(63)));
        } else {
            EXPECT_EQ(shell.EventCode, c.Stays ? 0 : rook::EventCloseWindow);
        }
    }
}

TEST_F(TapeTest, APictureImportedIntoTheSecondScreenIsOneStepAndSavedIntoTheTape) {
    ChooseMenuItem(NextScreenItem);
    const PictureOfScreen picture = PictureOf(fixtures::Noise(64));
    directory_.Write("edited.bmp", BmpOf(picture));
    const Bytes shown = ScreenBytes(TapeScreens[1]);
    // The expected import starts from the second screen's bytes, the screen it replaces.
    const Bytes imported = ScreenOf(Imported(picture, ImportEncoding::FewestInk, &shown));
    ASSERT_NE(imported, shown);
    dialogChoice = Wide(directory_.PathOf("edited.bmp"));
    ChooseMenuItem(ImportPictureItem);
    dialogChoice.clear();
    EXPECT_EQ(dialogsSeen, 1) << "the Import Picture dialog came";
    EXPECT_EQ(dialogOwner, rook::WindowID(MainWindow));
    EXPECT_TRUE(std::filesystem::equivalent(dialogFolder, directory_.Root()));
    EXPECT_FALSE(boxSeen) << boxText;
    EXPECT_EQ(Screen(), imported);
    EXPECT_EQ(PathShown(), directory_.PathOf("game.tap")) << "the screen's file stays";
    EXPECT_EQ(shell.ScreenIndex, 1u);
    EXPECT_EQ(StatusShown(), "game.tap: screen 2 of 2 * | edited.bmp imported (1x, no border): 0 "
                             "cells approximated, 0 pixels recoloured");
    ChooseMenuItem(UndoItem);
    EXPECT_EQ(Screen(), shown) << "one step takes it back";
    EXPECT_TRUE(Greyed(UndoItem));
    EXPECT_EQ(StatusShown().substr(0, 24), "game.tap: screen 2 of 2 ") << StatusShown();
    ChooseMenuItem(RedoItem);
    EXPECT_EQ(Screen(), imported);
    ChooseMenuItem(SaveItem);
    EXPECT_FALSE(boxSeen) << boxText;
    fixtures::Screen saved{};
    // Copied into a fixture screen so that the expected tape can be built from it.
    std::memcpy(saved.data(), imported.data(), saved.size());
    EXPECT_EQ(directory_.Read("game.tap"), Tape(TapeScreens[0], saved));
    ChooseMenuItem(PreviousScreenItem);
    EXPECT_EQ(StatusShown(), "game.tap: screen 1 of 2 \"loading\"") << "another screen: no note";
}

TEST_F(ShellTest, ARefusedPictureChangesNothing) {
    // The click gives an undo step of its own; each refusal below must leave it the last step.
    Click(1, 1);
    const Bytes before = Screen();
    const std::string status = StatusShown();
    directory_.Write("odd.bmp",
                     testsupport::BmpOf(301, 200, testsupport::PictureColours(60200, 0)));
    directory_.Write("screen.scr", ScreenBytes(fixtures::Noise(65)));
    Bytes broken = testsupport::BmpOf(256, 192, testsupport::PictureColours(256 * 192, 0));
    // 100 bytes, cut off inside its pixel data.
    broken.resize(100); // cut in its pixels
    directory_.Write("broken.bmp", broken);
    const std::string refused = std::string(NotAScreenMessage) + "\n";
    const std::pair<const char*, std::string> cases[] = {
        {"odd.bmp", refused + "A BMP picture of 301 x 200 pixels: 256 x 192, a whole multiple "
                              "of it, or either with a border, expected."},
        {"screen.scr", refused + "Not a picture: PNG, GIF and BMP pictures are imported."},
        {"broken.bmp", refused + "A BMP picture that cannot be decoded: "},
    };
    // The box's text begins so: a codec's own cause follows.
    for (const auto& [name, box] : cases) {
        // Only the start of the box's text is compared; the decoder's own cause follows it.
        dialogChoice = Wide(directory_.PathOf(name));
        ChooseMenuItem(ImportPictureItem);
        EXPECT_EQ(boxText.substr(0, box.size()), box) << name;
        EXPECT_EQ(Screen(), before) << name;
        EXPECT_EQ(StatusShown(), status) << name;
        // Undo takes back the click, proving that the refusal added no step, and Redo brings the
        // click back for the next case.
        ChooseMenuItem(UndoItem);
        EXPECT_NE(Screen(), before) << name << ": the click is still the last step";
        ChooseMenuItem(RedoItem);
    }
    dialogChoice.clear(); // Cancel
    ChooseMenuItem(ImportPictureItem);
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_EQ(Screen(), before);
}

TEST_F(ShellTest, ImportPictureIsGreyedWithoutAScreenWithAttributes) {
    EXPECT_FALSE(Greyed(ImportPictureItem));
    // 6144 bytes: a bitmap with no attributes.
    directory_.Write("bitmap.scr", testsupport::PatternBytes(6144));
    DropFiles({directory_.PathOf("bitmap.scr")});
    EXPECT_TRUE(Greyed(ImportPictureItem)) << "no attributes to put colours in";
    EXPECT_TRUE(Greyed(CorrectForSizeItem));
    ChooseMenuItem(CorrectForSizeItem);
    EXPECT_FALSE(IsCorrectingForSize(shell)) << "a bitmap alone is never corrected";
    rook::StringVariable loaded = shell.Path;
    shell.Path = nullptr;
    // The file is reset as well as the path, so nothing counts as loaded.
    shell.File = ScreenFile{};
    ChooseMenuItem(99);
    EXPECT_TRUE(Greyed(ImportPictureItem)) << "nothing loaded";
    ChooseMenuItem(ImportPictureItem); // as from another program: refused all the same
    EXPECT_EQ(dialogsSeen, 0);
    shell.Path = loaded;
    // The path and start.scr are back, as the other tests expect them.
    DropFiles({directory_.PathOf("start.scr")});
}

bool Checked(std::int32_t item) {
    return (::GetMenuState(::GetMenu(rook::WindowID(MainWindow)), static_cast<UINT>(item),
                           MF_BYCOMMAND) &
            MF_CHECKED) != 0;
}

TEST_F(ShellTest, TheImportEncodingIsARadioChoiceRememberedForTheNextRun) {
    const KeptEncoding storedBefore;
    // A screen whose every cell is the opposite of the fewest ink rule's.
    fixtures::Screen screen = fixtures::Noise(66);
    for (std::size_t at = 0; at < BitmapOnlySize; ++at) {
        // Each byte has seven of its eight bits set, so every cell has 56 of 64 pixels set, the
        // opposite of what the fewest ink rule makes.
        screen[at] = (at & 1) != 0 ? 0xFE : 0xF7;
    }
    directory_.Write("busy.scr", ScreenBytes(screen));
    DropFiles({directory_.PathOf("busy.scr")});
    const Bytes shown = Screen();
    fixtures::Screen changed = screen; // cell (0, 0) all white
    for (std::int32_t line = 0; line < 8; ++line) {
        // Pixel lines of a cell lie PixelLineStride apart, so these eight bytes are the whole of
        // cell (0, 0).
        changed[static_cast<std::size_t>(CellBitmapOffset(0, 0) + line * PixelLineStride)] = 0;
    }
    changed[static_cast<std::size_t>(CellAttributeOffset(0, 0))] = 7 << PaperShift;
    const PictureOfScreen picture = PictureOf(changed);
    directory_.Write("edited.bmp", BmpOf(picture));
    struct Case {
        std::int32_t Item;
        ImportEncoding Encoding;
    };
    for (const Case& c : {Case{KeepEncodingItem, ImportEncoding::Keep},
                          Case{DarkerPaperItem, ImportEncoding::DarkerPaper},
                          Case{FewestInkItem, ImportEncoding::FewestInk}}) {
        SCOPED_TRACE(testing::Message() << "item " << c.Item);
        ChooseMenuItem(c.Item);
        EXPECT_EQ(shell.Encoding, c.Encoding);
        EXPECT_EQ(StoredImportEncoding(), c.Encoding) << "remembered for the next run";
        // The three items are radio items: only the one chosen is checked.
        for (std::int32_t item = FewestInkItem; item <= KeepEncodingItem; ++item) {
            EXPECT_EQ(Checked(item), item == c.Item) << item;
        }
        dialogChoice = Wide(directory_.PathOf("edited.bmp"));
        ChooseMenuItem(ImportPictureItem);
        dialogChoice.clear();
        EXPECT_EQ(Screen(), ScreenOf(Imported(picture, c.Encoding, &shown)));
        // The undo takes the import back, so each case imports into the same shown bytes.
        ChooseMenuItem(UndoItem);
    }
    // Under Keep every cell but the changed one kept its bytes.
    ChooseMenuItem(KeepEncodingItem);
    dialogChoice = Wide(directory_.PathOf("edited.bmp"));
    ChooseMenuItem(ImportPictureItem);
    dialogChoice.clear();
    const Bytes kept = Screen();
    // Compares each cell's attribute and its eight bitmap bytes with the bytes shown before the
    // import.
    for (std::int32_t cell = 0; cell < CellCount; ++cell) {
        const std::int32_t x = cell % ScreenColumns;
        const std::int32_t y = cell / ScreenColumns;
        bool same = kept[static_cast<std::size_t>(CellAttributeOffset(x, y))] ==
                    shown[static_cast<std::size_t>(CellAttributeOffset(x, y))];
        for (std::int32_t line = 0; line < 8; ++line) {
            const auto at =
                static_cast<std::size_t>(CellBitmapOffset(x, y) + line * PixelLineStride);
            same = same && kept[at] == shown[at];
        }
        EXPECT_EQ(same, cell != 0) << "cell " << x << ", " << y;
    }
    // A new screen has no encoding to keep: the fewest ink rule's.
    DropFiles({directory_.PathOf("edited.bmp")});
    EXPECT_EQ(Screen(), ScreenOf(Imported(picture, ImportEncoding::FewestInk)));
}

// The view and the check boxes are kept as soon as they change, for the
// next run to start with; the open dialog without a file starts in the
// folder it was last used in.
TEST_F(ZoomTest, TheViewTheBoxesAndTheOpenFolderAreKeptForTheNextRun) {
    ChooseMenuItem(ZoomItem1 + 2);
    EXPECT_EQ(StoredNumber(ZoomSetting, 0), 3);
    ChooseMenuItem(FlashItem);
    // The stored flag follows the shell's flag after each of the two toggles, on and then off
    // again.
    EXPECT_EQ(StoredNumber(FlashSetting, -1), shell.Flash ? 1 : 0);
    ChooseMenuItem(FlashItem);
    EXPECT_EQ(StoredNumber(FlashSetting, -1), shell.Flash ? 1 : 0);
    for (const std::int32_t box : {GridBox, CorrectModeBox}) {
        const NumberSetting& setting = box == GridBox ? GridSetting : CorrectModeSetting;
        // Two clicks on each box: the stored number follows its state both ways.
        for (int click = 0; click < 2; ++click) {
            ::PostMessageA(rook::FindGadget(box)->Handle, BM_CLICK, 0, 0);
            HandleUntil(rook::EventGadgetAction);
            EXPECT_EQ(StoredNumber(setting, -1), rook::GetGadgetState(box) != 0 ? 1 : 0) << box;
        }
    }
    TempDirectory elsewhere;
    elsewhere.Write("other.scr", ScreenBytes(fixtures::Noise(3)));
    dialogChoice = Wide(elsewhere.PathOf("other.scr"));
    ChooseMenuItem(OpenItem);
    dialogChoice.clear();
    Utf8Name folder{};
    ASSERT_TRUE(StoredText(OpenFolderValue, folder));
    EXPECT_EQ(std::filesystem::path(folder.data()), elsewhere.Root());
    // With no path the dialog has no file's folder to start in, so it starts in the stored one;
    // the empty choice cancels it.
    shell.Path = nullptr; // no file: the kept folder
    ChooseMenuItem(OpenItem);
    EXPECT_EQ(std::filesystem::path(dialogFolder), elsewhere.Root());
}

// The pointer off the window, so that no movement moves the highlight;
// both pictures drawn again without one.
void ParkPointer() {
    ::SetCursorPos(0, 0);
    // Setting the cursor alone moves nothing; the redraw takes the highlight off both pictures.
    RedrawScreen(shell, NoHighlight, NoHighlight);
}

// The canvas's back buffer holds what a whole render of its view gives in
// the look with cell (x, y) highlighted, the marked cells framed in the
// colour view.
::testing::AssertionResult CanvasShows(std::int32_t canvas, const ViewLook& look, std::int32_t x,
                                       std::int32_t y, const CellMarks& marks = {}) {
    // Renders the whole view in memory at the framed size for the look's zoom and border, with the
    // marks only in the colour view. A buffer of another size fails before its bytes are compared.
    testsupport::MemoryOutput output(FramedWidth(look.Zoom, look.Border),
                                     FramedHeight(look.Zoom, look.Border));
    {
        testsupport::ScopedDrawing drawing(output);
        RenderScreenView(shell.Screen, Pictures[canvas].View, x, y, look);
        if (Pictures[canvas].View == ColourView) {
            DrawCellMarks(marks, look);
        }
    }
    const auto buffer = reinterpret_cast<HBITMAP>(
        static_cast<std::intptr_t>(rook::GetGadgetAttribute(canvas, rook::CanvasAttrImage)));
    DIBSECTION section{};
    ::GetObjectA(buffer, sizeof section, &section);
    if (section.dsBm.bmWidth != output.Width() || section.dsBm.bmHeight != output.Height()) {
        return ::testing::AssertionFailure()
               << "canvas " << canvas << " is " << section.dsBm.bmWidth << "x"
               << section.dsBm.bmHeight << ", not " << output.Width() << "x" << output.Height();
    }
    if (std::memcmp(output.Pixels(), section.dsBm.bmBits, output.PixelBytes()) != 0) {
        return ::testing::AssertionFailure() << "canvas " << canvas << " differs from a render";
    }
    return ::testing::AssertionSuccess();
}

ViewLook LookWith(DisplayPalette palette, std::int32_t border) {
    // The look the shell shows now, with the zoom and grid taken from the shell and the palette
    // and border given.
    return {shell.Zoom, rook::GetGadgetState(GridBox) != 0, FlashPhase::Plain, palette, border};
}

// Each palette is a radio item that colours both views at once and is kept
// for the next run; the screen's bytes never change.
TEST_F(ShellTest, ThePaletteColoursBothViewsAndIsKeptButNeverTheBytes) {
    ParkPointer();
    EXPECT_TRUE(RadioChecked(PaletteItem0)) << "Inkswap's own at the start";
    const Bytes before = Screen();
    // The order ends with Inkswap's own palette, the one the other tests expect.
    for (const DisplayPalette palette :
         {DisplayPalette::CD, DisplayPalette::Grey, DisplayPalette::C0, DisplayPalette::D7,
          DisplayPalette::Inkswap}) {
        const auto number = static_cast<std::int32_t>(palette);
        SCOPED_TRACE(DisplayPaletteKey(palette));
        ChooseMenuItem(PaletteItem0 + number);
        EXPECT_EQ(shell.Palette, palette);
        for (std::int32_t item = PaletteItem0; item <= PaletteItemLast; ++item) {
            EXPECT_EQ(RadioChecked(item), item == PaletteItem0 + number) << item;
        }
        Utf8Name kept{};
        // The palette is stored as its key text, not as a number.
        ASSERT_TRUE(StoredText(PaletteValue, kept));
        EXPECT_STREQ(kept.data(), DisplayPaletteKey(palette));
        for (const std::int32_t canvas : {BitmapCanvas, ColourCanvas}) {
            EXPECT_TRUE(
                CanvasShows(canvas, LookWith(palette, Borderless), NoHighlight, NoHighlight));
        }
        EXPECT_EQ(Screen(), before);
    }
}

// A 48K SNA snapshot of the screen whose header gives the border colour.
Bytes SnaWithBorder(const fixtures::Screen& screen, std::uint8_t border) {
    Bytes sna = fixtures::Sna48(fixtures::Memory48(7, screen));
    // Offset 26, the last of the 27 header bytes, holds the border colour.
    sna[26] = border;
    return sna;
}

// The border takes the colour the file gives its screen; a screen whose
// file gives none takes the one chosen in View > Border Colour. The status
// line names it while the border is shown; the highlight, the grid and
// the marked cells land on their cells inside it.
TEST_F(ShellTest, TheBorderIsTheFilesColourElseTheChosenOne) {
    ChooseMenuItem(BorderItem);
    ASSERT_TRUE(shell.Border);
    EXPECT_TRUE(RadioChecked(BorderItem));
    EXPECT_EQ(StoredNumber(BorderSetting, -1), 1);
    EXPECT_TRUE(RadioChecked(BorderColourItem0)) << "black at the start";
    // Colour 4, which the status line calls green.
    ChooseMenuItem(BorderColourItem0 + 4);
    for (std::int32_t item = BorderColourItem0; item <= BorderColourItem7; ++item) {
        EXPECT_EQ(RadioChecked(item), item == BorderColourItem0 + 4) << item;
    }
    EXPECT_EQ(StoredNumber(BorderColourSetting, -1), 4);
    ParkPointer();
    EXPECT_EQ(StatusShown(), "start.scr | border green");
    for (const std::int32_t canvas : {BitmapCanvas, ColourCanvas}) {
        EXPECT_TRUE(
            CanvasShows(canvas, LookWith(DisplayPalette::Inkswap, 4), NoHighlight, NoHighlight));
    }

    const fixtures::Screen screen = fixtures::Noise(44);
    directory_.Write("game.sna", SnaWithBorder(screen, 2));
    DropFiles({directory_.PathOf("game.sna")});
    ASSERT_EQ(Screen(), ScreenBytes(screen));
    EXPECT_NE(StatusShown().find(" | border red"), std::string::npos) << StatusShown();
    ParkPointer();
    ::SendMessageA(rook::FindGadget(GridBox)->Handle, BM_SETCHECK, BST_CHECKED, 0);
    shell.Picture.Known = true; // cells marked as a picture's import would
    shell.Picture.Import.ApproximatedCells = {0, 3 * 32 + 5, 767};
    shell.MarkCells = true;
    CellMarks marks;
    for (const std::size_t cell : {0, 3 * 32 + 5, 767}) {
        marks.set(cell);
    }
    // At 2x the picture starts at (64, 48): a movement across cells moves
    // the highlight there, in the file's red.
    shell.X = shell.Y = -99;
    // (211, 99) lies in cell (9, 3), since (211 - 64) / 16 = 9. The second point, (208, 96), is
    // the last pixel column of cell 5 on the first pixel row of row 3.
    EXPECT_EQ(CellAtPixel(64 + 16 * 9 + 3, 48 + 16 * 3 + 3, {9, 3}).x, 9);
    EXPECT_EQ(CellAtPixel(64 + 16 * 5 + 15, 48 + 16 * 3, {5, 3}).x, 5);
    EXPECT_TRUE(shell.CellKnown);
    for (const std::int32_t canvas : {BitmapCanvas, ColourCanvas}) {
        EXPECT_TRUE(CanvasShows(canvas, LookWith(DisplayPalette::Inkswap, 2), 5, 3, marks));
    }
    ::SendMessageA(rook::FindGadget(GridBox)->Handle, BM_SETCHECK, 0, 0);
    // The import facts, the marks and the grid are cleared, as the other tests expect.
    shell.Picture = PictureFacts{};
    shell.MarkCells = false;

    ChooseMenuItem(BorderItem);
    EXPECT_FALSE(shell.Border);
    EXPECT_EQ(StoredNumber(BorderSetting, -1), 0);
    EXPECT_EQ(StatusShown().find("border"), std::string::npos) << StatusShown();
    // The border colour goes back to black.
    ChooseMenuItem(BorderColourItem0);
}

// The border widens both canvases and the window by 64 x 48 Spectrum
// pixels at every zoom; a zoom whose window would then not fit gives way.
// The pointer's cell counts from the picture's corner, and a point on the
// border is no cell.
TEST_F(ZoomTest, TheBorderWidensTheCanvasesAndTheWindowAndKeepsThePointersCell) {
    ChooseMenuItem(ZoomItem1 + 2);
    ASSERT_EQ(shell.Zoom, 3);
    ChooseMenuItem(BorderItem);
    // Turning the border on at 3x drops the zoom to 2x and stores 2.
    EXPECT_EQ(shell.Zoom, 2) << "3x inside the border is wider than the test's desktop";
    EXPECT_EQ(StoredNumber(ZoomSetting, 0), 2);
    EXPECT_TRUE(Greyed(ZoomItem1 + 2));
    const std::int32_t dpi = shell.Dpi;
    for (const std::int32_t zoom : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        ChooseMenuItem(ZoomItem1 + zoom - 1);
        ASSERT_EQ(shell.Zoom, zoom);
        const WindowLayout layout = LayoutFor(zoom, dpi, 2, MenuBarHeight(), true);
        // 256 + 64 by 192 + 48 Spectrum pixels: 320 x 240 at the zoom.
        const SIZE framed{320 * zoom, 240 * zoom};
        const Sizes expected{
            framed, framed, {layout.ClientWidth, layout.ClientHeight - MenuBarHeight()}};
        for (const std::int32_t canvas : {BitmapCanvas, ColourCanvas}) {
            EXPECT_EQ(SizesShown(canvas), expected) << "canvas " << canvas;
        }
        const std::int32_t cell = 8 * zoom;
        shell.X = shell.Y = -99;
        // The left border is 32 * zoom pixels and the top one 24 * zoom, so the pixel lies in cell
        // column 5 on the last pixel row of cell row 3.
        const POINT inside =
            CellAtPixel(32 * zoom + cell * 5 + zoom, 24 * zoom + cell * 3 + cell - 1, {5, 3});
        EXPECT_EQ(inside.x, 5);
        EXPECT_EQ(inside.y, 3);
        EXPECT_TRUE(shell.CellKnown);
        // Left of the picture, in the border.
        shell.X = shell.Y = -99;
        // One pixel left of the picture, on the border: the column is -1, no cell is known and the
        // title shows none.
        EXPECT_EQ(CellAtPixel(32 * zoom - 1, 24 * zoom + cell * 3, {-1, 3}).x, -1);
        EXPECT_FALSE(shell.CellKnown) << "no cell on the border";
        EXPECT_EQ(TitleShown(), "start.scr - Inkswap");
    }
    ChooseMenuItem(BorderItem);
    const SIZE picture{512, 384};
    EXPECT_EQ(SizesShown(ColourCanvas).Canvas.cx, picture.cx);
    EXPECT_EQ(SizesShown(ColourCanvas).Canvas.cy, picture.cy);
    EXPECT_EQ(SizesShown(BitmapCanvas).Client.cx, MainWindowPlacement.Width);
}

// Copy and the exports take the border and the palette shown: the copy at
// the zoom, the exported picture at 1x, 320 x 240.
TEST_F(ShellTest, CopyAndExportTakeTheBorderAndThePaletteShown) {
    ChooseMenuItem(BorderItem);
    // Border colour 3 with the CD palette; the choices are undone once the copy and the export are
    // made.
    ChooseMenuItem(BorderColourItem0 + 3);
    ChooseMenuItem(PaletteItem0 + static_cast<std::int32_t>(DisplayPalette::CD));
    ChooseMenuItem(CopyPictureItem);
    dialogChoice = Wide(directory_.PathOf("framed"));
    ChooseMenuItem(ExportPngItem);
    dialogChoice.clear();
    ChooseMenuItem(PaletteItem0);
    ChooseMenuItem(BorderColourItem0);
    ChooseMenuItem(BorderItem);
    EXPECT_FALSE(boxSeen) << boxText;

    const Bytes png = directory_.Read("framed.png");
    ASSERT_GE(png.size(), 24u);
    // Reads four bytes as a big-endian number. In a PNG the IHDR width is at byte 16 and the
    // height at byte 20, after the 8-byte signature and the chunk's length and type.
    const auto number = [&png](std::size_t at) {
        return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    };
    EXPECT_EQ(number(16), 320) << "the width in the PNG's header";
    EXPECT_EQ(number(20), 240) << "the height";

    ASSERT_TRUE(::OpenClipboard(nullptr));
    HANDLE data = ::GetClipboardData(CF_DIB);
    ASSERT_NE(data, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(data));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, 640);
    EXPECT_EQ(header->biHeight, 480);
    std::vector<rook::Colour> picture(256 * 192);
    ColourPicture(shell.Screen, picture.data(), FlashPhase::Plain, DisplayPalette::CD);
    const rook::Colour border = PaletteColour(DisplayPalette::CD, 3, false);
    const auto* rows = reinterpret_cast<const std::uint8_t*>(header + 1);
    std::int32_t wrong = 0;
    // The width test keeps the loop from reading rows of a bitmap of another size, whose wrong
    // width the EXPECT above has already reported.
    for (std::int32_t y = 0; y < 480 && header->biWidth == 640; ++y) {
        const std::uint8_t* row = rows + (479 - y) * 1920;
        for (std::int32_t x = 0; x < 640; ++x) {
            // At 2x with a border of 32 x 24 Spectrum pixels: copy pixel (64, 48) gives Spectrum
            // pixel (0, 0), and anything before it is border.
            const std::int32_t px = x / 2 - 32;
            const std::int32_t py = y / 2 - 24;
            const bool inside = px >= 0 && px < 256 && py >= 0 && py < 192;
            const rook::Colour colour = inside ? picture[py * 256 + px] : border;
            const rook::Colour shown = row[x * 3 + 2] | row[x * 3 + 1] << 8 | row[x * 3] << 16;
            wrong += shown != colour ? 1 : 0;
        }
    }
    ::GlobalUnlock(data);
    ::CloseClipboard();
    EXPECT_EQ(wrong, 0) << "pixels unlike the framed picture in 0xCD";
}

// What the next run starts with: the palette, the border and its colour
// as kept; a value missing, of another type or out of range gives the
// default.
TEST(ViewSettingsTest, ThePaletteAndTheBorderAreReadBackAndDamageGivesTheDefaults) {
    const auto setNumber = [](const wchar_t* name, DWORD value) {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, name, REG_DWORD, &value, sizeof value);
    };
    const auto setText = [](const wchar_t* name, const wchar_t* text) {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, name, REG_SZ, text,
                          static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t)));
    };
    struct Case {
        const char* Name;
        std::function<void()> Keep;
        DisplayPalette Palette;
        bool Border;
        std::int32_t Colour;
    };
    // The cases run in order on the same registry: "another palette" changes only the palette and
    // keeps the border values that "kept" wrote.
    const Case cases[] = {
        {"kept",
         [&] {
             setText(PaletteValue, L"grey");
             setNumber(BorderSetting.Name, 1);
             setNumber(BorderColourSetting.Name, 5);
         },
         DisplayPalette::Grey, true, 5},
        {"another palette", [&] { setText(PaletteValue, L"d7"); }, DisplayPalette::D7, true, 5},
        {"unknown names and numbers out of range",
         [&] {
             setText(PaletteValue, L"sepia");
             setNumber(BorderSetting.Name, 2);
             setNumber(BorderColourSetting.Name, 8);
         },
         DisplayPalette::Inkswap, false, 0},
        {"values of other types",
         [&] {
             setNumber(PaletteValue, 1);
             setText(BorderSetting.Name, L"1");
             setText(BorderColourSetting.Name, L"5");
         },
         DisplayPalette::Inkswap, false, 0},
        {"missing",
         [] {
             for (const wchar_t* name :
                  {PaletteValue, BorderSetting.Name, BorderColourSetting.Name}) {
                 ::RegDeleteKeyValueW(HKEY_CURRENT_USER, SettingsKey, name);
             }
         },
         DisplayPalette::Inkswap, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Keep();
        // Starts from values a start must replace, so a value that was not read shows as a
        // difference.
        ShellState next{};
        next.Palette = DisplayPalette::CD; // what a start must not leave
        next.Border = true;
        next.BorderColour = 7;
        TakeStoredLook(next);
        EXPECT_EQ(next.Palette, c.Palette);
        EXPECT_EQ(next.Border, c.Border);
        EXPECT_EQ(next.BorderColour, c.Colour);
    }
}

TEST_F(ShellTest, ApproximatedCellsAreMarkedUntilAnotherScreenIsLoaded) {
    shell.MarkCells = false;
    // With marking off first, the menu is brought up to date so that the import is what turns
    // marking on.
    MarkViewItems(shell);
    directory_.Write("clash.bmp", BmpOf(ClashingPicture()));
    dialogChoice = Wide(directory_.PathOf("clash.bmp"));
    ChooseMenuItem(ImportPictureItem);
    dialogChoice.clear();
    EXPECT_EQ(StatusShown(), "start.scr * | clash.bmp imported (1x, no border): 2 cells "
                             "approximated, 0 pixels recoloured");
    EXPECT_TRUE(shell.MarkCells) << "on after an import that approximated cells";
    EXPECT_TRUE(Checked(MarkCellsItem));
    EXPECT_FALSE(Greyed(MarkCellsItem));
    // Cell (3, 4) is 131 and cell (20, 10) is 340, in row order.
    EXPECT_EQ(shell.Picture.Import.ApproximatedCells,
              (std::vector<std::uint16_t>{4 * 32 + 3, 10 * 32 + 20}));
    ChooseMenuItem(MarkCellsItem);
    EXPECT_FALSE(shell.MarkCells);
    EXPECT_FALSE(Checked(MarkCellsItem));
    ChooseMenuItem(MarkCellsItem);
    // The click corrects a cell, and the marks and the note stay.
    Click(0, 0); // a correction keeps them
    EXPECT_FALSE(Greyed(MarkCellsItem));
    EXPECT_NE(StatusShown().find("2 cells approximated"), std::string::npos);

    // The picture is modified, and SetUp's No answers the question, so start.scr loads.
    DropFiles({directory_.PathOf("start.scr")}); // answered No
    EXPECT_TRUE(Greyed(MarkCellsItem)) << "another load: nothing to mark";
    EXPECT_EQ(StatusShown(), "start.scr");
    ChooseMenuItem(MarkCellsItem); // as from another program: refused all the same
    EXPECT_TRUE(shell.MarkCells) << "the choice stays for the next import";
}

// The list keeps the newest first, each file once (named in any case, as
// Windows names files), at most nine.
TEST(RecentFilesTest, TheNewestComeFirstOnceEachAndTheOldestGoPastNine) {
    std::vector<std::string> names;
    for (const char* name : {"a.scr", "b.tap", "c.sna"}) {
        // Each new name goes to the front.
        PutFirst(names, name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"c.sna", "b.tap", "a.scr"}));
    // The list matches names in any case, so "A.SCR" moves a.scr to the front and takes its
    // spelling.
    PutFirst(names, "A.SCR");
    EXPECT_EQ(names, (std::vector<std::string>{"A.SCR", "c.sna", "b.tap"})) << "moved, not doubled";
    TakeOff(names, "C.sna");
    EXPECT_EQ(names, (std::vector<std::string>{"A.SCR", "b.tap"}));
    // Twelve more names: only the nine newest stay, f11 down to f3.
    for (int n = 0; n < 12; ++n) {
        PutFirst(names, "f" + std::to_string(n) + ".scr");
    }
    ASSERT_EQ(names.size(), RecentFileLimit);
    EXPECT_EQ(names.front(), "f11.scr");
    EXPECT_EQ(names.back(), "f3.scr");
}

TEST(RecentFilesTest, ItemsAreNumberedForTheirDigitAndLongPathsShortened) {
    const std::string deep =
        "C:\\games\\spectrum\\collections\\from the eighties\\tapes\\ultimate\\knight lore.tzx";
    struct Case {
        std::size_t Index;
        std::string Name;
        std::string Text;
    };
    // Index 0 gets the access digit 1. An ampersand is doubled so that the menu shows it instead
    // of taking it as an access key. A deep path keeps its drive, first folder and file name; a
    // long name with no folders stays whole.
    const Case table[] = {
        {0, "C:\\a.scr", "&1 C:\\a.scr"},
        {8, "D:\\Tom & Jerry.tap", "&9 D:\\Tom && Jerry.tap"},
        {2, deep, "&3 C:\\games\\...\\knight lore.tzx"},
        {3, std::string(70, 'x') + ".scr", "&4 " + std::string(70, 'x') + ".scr"},
    };
    for (const Case& c : table) {
        EXPECT_EQ(RecentItemText(c.Index, c.Name), c.Text);
    }
}

// Finds the "Recent Files" submenu in the first menu by its text and lists its items, marking
// greyed ones.
std::vector<std::string> RecentItemsShown() {
    HMENU file = ::GetSubMenu(::GetMenu(rook::WindowID(MainWindow)), 0);
    std::vector<std::string> texts;
    for (int at = 0; at < ::GetMenuItemCount(file); ++at) {
        char title[64] = {};
        ::GetMenuStringA(file, static_cast<UINT>(at), title, sizeof title, MF_BYPOSITION);
        if (std::string(title) != "Recent Files") {
            continue;
        }
        HMENU recent = ::GetSubMenu(file, at);
        for (int item = 0; item < ::GetMenuItemCount(recent); ++item) {
            char text[300] = {};
            ::GetMenuStringA(recent, static_cast<UINT>(item), text, sizeof text, MF_BYPOSITION);
            const bool greyed =
                (::GetMenuState(recent, static_cast<UINT>(item), MF_BYPOSITION) & MF_GRAYED) != 0;
            texts.push_back(std::string(text) + (greyed ? " (greyed)" : ""));
        }
    }
    return texts;
}

// Files opened and saved go to the top of the submenu, which is kept in
// the registry; its items open their files as Open does, and one that no
// longer opens is taken off once its box is closed.
TEST_F(ShellTest, RecentFilesListsTheFilesOpenedAndSavedAndOpensThem) {
    // The list is emptied both in the shell and in the registry, so the submenu starts with its
    // greyed placeholder.
    shell.RecentFiles.clear();
    StoreTextList(RecentFilesValue, {});
    ChooseMenuItem(99);
    directory_.Write("one.scr", ScreenBytes(fixtures::Noise(1)));
    directory_.Write("two.scr", ScreenBytes(fixtures::Noise(2)));
    TakeStoredRecentFiles(shell);
    EXPECT_EQ(RecentItemsShown(), std::vector<std::string>{"No recent files (greyed)"});
    DropFiles({directory_.PathOf("one.scr")});
    DropFiles({directory_.PathOf("two.scr")});
    const std::string one = directory_.PathOf("one.scr");
    const std::string two = directory_.PathOf("two.scr");
    EXPECT_EQ(RecentItemsShown(),
              (std::vector<std::string>{RecentItemText(0, two), RecentItemText(1, one)}));
    dialogChoice = Wide(directory_.PathOf("three"));
    ChooseMenuItem(SaveAsItem);
    dialogChoice.clear();
    const std::string three = directory_.PathOf("three.scr");
    EXPECT_EQ(StoredTextList(RecentFilesValue), (std::vector<std::string>{three, two, one}))
        << "kept for the next run";

    // The third item is one.scr; opening it moves it to the front of the list.
    ChooseMenuItem(RecentFileItem1 + 2);
    EXPECT_FALSE(boxSeen);
    EXPECT_EQ(PathShown(), one);
    EXPECT_EQ(Screen(), ScreenBytes(fixtures::Noise(1)));
    EXPECT_EQ(shell.RecentFiles, (std::vector<std::string>{one, three, two}));

    CorrectCell(shell.Screen, 0, 0);
    // The third item is now two.scr; the modified picture is asked about first, and SetUp's No
    // lets it load.
    ChooseMenuItem(RecentFileItem1 + 2);
    EXPECT_EQ(questionsAsked, 1) << "the corrections are asked about first";
    EXPECT_EQ(PathShown(), two);

    EXPECT_EQ(shell.RecentFiles, (std::vector<std::string>{two, one, three}));
    std::filesystem::remove(directory_.Root() / "three.scr");
    // The third item is three.scr, removed just before: its box shows, the path stays, and the
    // name leaves both the list and the registry.
    ChooseMenuItem(RecentFileItem1 + 2);
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(PathShown(), two) << "nothing else changed";
    EXPECT_EQ(shell.RecentFiles, (std::vector<std::string>{two, one}));
    EXPECT_EQ(StoredTextList(RecentFilesValue), shell.RecentFiles);
    EXPECT_EQ(RecentItemsShown(),
              (std::vector<std::string>{RecentItemText(0, two), RecentItemText(1, one)}));
}

// The status line's packed size follows the screen's bytes and the packer
// chosen in View > Packer, found away from the event loop: it is waited
// for, up to a few seconds, after each change.
TEST_F(ShellTest, TheStatusLineShowsThePackedSizeOfTheScreenAsItIs) {
    ASSERT_EQ(shell.Packing, Packer::Zx0);
    const Bytes loaded = Screen();
    // The expected size comes from the packer itself, and the worker's answer is waited for.
    const std::string atLoad = PackedSizeText(loaded, Packer::Zx0);
    WaitForPackedSize(atLoad);
    EXPECT_EQ(PackedSizeShown(), atLoad);
    EXPECT_EQ(StatusLineText(), "start.scr | " + atLoad) << "after the file part";

    Click(2, 2);
    const std::string corrected = PackedSizeText(Screen(), Packer::Zx0);
    ASSERT_NE(corrected, atLoad) << "the fixture's correction changes the size";
    WaitForPackedSize(corrected);
    EXPECT_EQ(PackedSizeShown(), corrected);

    // The second packer item chooses RCS+ZX0.
    ChooseMenuItem(PackerItem0 + 1);
    ASSERT_EQ(shell.Packing, Packer::RcsZx0);
    const std::string reordered = PackedSizeText(Screen(), Packer::RcsZx0);
    WaitForPackedSize(reordered);
    EXPECT_EQ(PackedSizeShown(), reordered);

    ChooseMenuItem(UndoItem);
    WaitForPackedSize(PackedSizeText(loaded, Packer::RcsZx0));
    EXPECT_EQ(PackedSizeShown(), PackedSizeText(loaded, Packer::RcsZx0));
    // Back to ZX0, the packer the other tests start with.
    ChooseMenuItem(PackerItem0);
}

TEST_F(ShellTest, ThePackerIsARadioChoiceRememberedForTheNextRun) {
    for (std::int32_t chosen = PackerItem0; chosen <= PackerItemLast; ++chosen) {
        // The Packers table is indexed in the order of the items.
        const PackerInfo& packer = Packers[chosen - PackerItem0];
        SCOPED_TRACE(packer.Key);
        ChooseMenuItem(chosen);
        EXPECT_EQ(shell.Packing, packer.Kind);
        for (std::int32_t item = PackerItem0; item <= PackerItemLast; ++item) {
            EXPECT_EQ(RadioChecked(item), item == chosen) << item;
        }
        Utf8Name kept{};
        EXPECT_TRUE(StoredText(PackerValue, kept));
        EXPECT_STREQ(kept.data(), packer.Key);
    }
    ChooseMenuItem(PackerItem0);
}

// What the next run starts with: the packer kept; a value missing, of
// another type or naming no packer gives ZX0.
TEST(PackerSettingTest, ThePackerIsReadBackAndDamageGivesZx0) {
    const auto setText = [](const wchar_t* text) {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, PackerValue, REG_SZ, text,
                          static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t)));
    };
    struct Case {
        const char* Name;
        std::function<void()> Keep;
        Packer Expected;
    };
    const Case cases[] = {
        {"kept", [&] { setText(L"rcs+zx0"); }, Packer::RcsZx0},
        {"the other kept", [&] { setText(L"zx0"); }, Packer::Zx0},
        {"an unknown key", [&] { setText(L"RCS+ZX0"); }, Packer::Zx0},
        {"a number",
         [] {
             const DWORD value = 1;
             ::RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, PackerValue, REG_DWORD, &value,
                               sizeof value);
         },
         Packer::Zx0},
        {"missing", [] { ::RegDeleteKeyValueW(HKEY_CURRENT_USER, SettingsKey, PackerValue); },
         Packer::Zx0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Keep();
        ShellState next{};
        // Starts from the other packer, so a value that was not read shows as a difference.
        next.Packing = c.Expected == Packer::Zx0 ? Packer::RcsZx0 : Packer::Zx0;
        TakeStoredPacker(next);
        EXPECT_EQ(next.Packing, c.Expected);
    }
}

// Export Packed writes the screen packed with the chosen packer, proposed
// under the screen's name with the packer's extension.
TEST_F(ShellTest, ExportPackedWritesTheScreenThatUnpacksToItsBytes) {
    Click(2, 2);
    struct Case {
        std::int32_t PackerItem;
        Packer Packing;
        const wchar_t* Proposed;
        const char* Typed;
        const char* Written;
    };
    // A name typed without an extension gets the packer's extension; one that already ends in it
    // gets no second one.
    const Case cases[] = {
        {PackerItem0, Packer::Zx0, L"start.zx0", "out", "out.zx0"},
        {PackerItem0 + 1, Packer::RcsZx0, L"start.rcs.zx0", "out.rcs.zx0", "out.rcs.zx0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Written);
        ChooseMenuItem(c.PackerItem);
        dialogChoice = Wide(directory_.PathOf(c.Typed));
        ChooseMenuItem(ExportPackedItem);
        dialogChoice.clear();
        EXPECT_EQ(dialogsSeen, 1);
        EXPECT_EQ(dialogName, c.Proposed);
        EXPECT_FALSE(boxSeen) << boxText;
        std::vector<std::uint8_t> unpacked;
        std::string reason;
        // Unpacks the written file with the same packer; it must give exactly the screen's bytes.
        EXPECT_TRUE(UnpackScreen(directory_.Read(c.Written), c.Packing, unpacked, reason))
            << reason;
        EXPECT_EQ(unpacked, Screen());
    }
    ChooseMenuItem(PackerItem0);

    TempDirectory gone;
    dialogChoice = Wide(gone.PathOf("lost.zx0"));
    std::filesystem::remove_all(gone.Root());
    ChooseMenuItem(ExportPackedItem);
    dialogChoice.clear();
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(boxText, UnexportedMessage);
}

// Runs the event loop until Correct for Size has finished and the shell
// has taken its result, or many events later.
void WaitForSizeCorrection() {
    // Each round waits for the worker's message, at most 100 rounds, and stops once the shell has
    // taken the result.
    for (int i = 0; i < 100 && IsCorrectingForSize(shell); ++i) {
        HandleUntil(static_cast<std::int32_t>(SizeCorrectedMessage));
    }
}

// Blank cells in random colours, whose inks nobody sees, and on the last
// four rows cells whose ink equals their paper over a bitmap nobody sees.
Bytes FreeInkScreen() {
    // The first CellCount noise bytes give the attributes and the rest the bitmap. The upper rows
    // keep a zero bitmap, so their inks are never seen; on the last four rows ink equals paper, so
    // their bitmap is never seen. No BRIGHT or FLASH bit is set.
    Bytes screen(ScreenFileSize, 0);
    const std::vector<std::uint8_t> noise = fixtures::NoiseBytes(CellCount + BitmapSize, 9);
    for (std::int32_t y = 0; y < ScreenRows; ++y) {
        for (std::int32_t x = 0; x < ScreenColumns; ++x) {
            const std::uint8_t random = noise[static_cast<std::size_t>(y * ScreenColumns + x)];
            const bool hidden = y >= ScreenRows - 4;
            // Bits 3 to 5 of the noise byte give the paper, bits 0 to 2 the ink.
            const std::int32_t paper = (random >> 3) & 7;
            const std::int32_t ink = hidden ? paper : random & 7;
            screen[static_cast<std::size_t>(CellAttributeOffset(x, y))] =
                static_cast<std::uint8_t>(paper << 3 | ink);
            for (std::int32_t line = 0; hidden && line < 8; ++line) {
                const std::int32_t at = CellBitmapOffset(x, y) + line * PixelLineStride;
                screen[static_cast<std::size_t>(at)] = noise[CellCount + at];
            }
        }
    }
    return screen;
}

// The colour each pixel shows in a FLASH phase, worked out from the bytes:
// in the second phase a flashing cell shows its ink pixels in its paper
// colour; black is black bright or not.
std::vector<std::uint8_t> LookOf(const Bytes& screen, bool secondPhase) {
    std::vector<std::uint8_t> look;
    for (std::int32_t y = 0; y < 192; ++y) {
        for (std::int32_t x = 0; x < 256; ++x) {
            // The address of pixel row y in the screen's bitmap layout. Row 9 gives 0 | 1 << 8 | 8
            // << 2 = 288, and row 65 gives 64 << 5 | 1 << 8 = 2304.
            const std::int32_t row = ((y & 0xC0) << 5) | ((y & 7) << 8) | ((y & 0x38) << 2);
            const bool set =
                ((screen[static_cast<std::size_t>(row | x >> 3)] >> (7 - (x & 7))) & 1) != 0;
            const std::uint8_t attribute =
                screen[static_cast<std::size_t>(BitmapSize + (y / 8) * 32 + x / 8)];
            const bool flips = secondPhase && (attribute & 0x80) != 0;
            // A set pixel shows the ink and a clear one the paper; in the second phase a flashing
            // cell swaps them. Black stays 0 with or without BRIGHT, and any other colour gets 8
            // added when BRIGHT is set.
            const std::int32_t colour = set != flips ? attribute & 7 : (attribute >> 3) & 7;
            look.push_back(static_cast<std::uint8_t>(
                colour == 0 ? 0 : colour + ((attribute & 0x40) != 0 ? 8 : 0)));
        }
    }
    return look;
}

void SetCleanHidden(bool clean) {
    // The item toggles, so it is chosen only when the flag differs.
    if (shell.CleanHidden != clean) {
        ChooseMenuItem(CleanHiddenItem);
    }
}

// Correct for Size gives the search's own result for the packer and the
// choice on hidden cells, as one step; the window takes no command while
// it runs.
TEST_F(ShellTest, CorrectForSizeGivesTheSearchsScreenAsOneStepThatLooksTheSame) {
    struct Case {
        std::int32_t PackerItem;
        Packer Packing;
        bool CleanHidden;
    };
    const Case cases[] = {{PackerItem0, Packer::Zx0, false},
                          {PackerItem0 + 1, Packer::RcsZx0, true}};
    const Bytes loaded = FreeInkScreen();
    directory_.Write("free.scr", loaded);
    for (const Case& c : cases) {
        SCOPED_TRACE(InfoOf(c.Packing).Key);
        DropFiles({directory_.PathOf("free.scr")});
        ChooseMenuItem(c.PackerItem);
        SetCleanHidden(c.CleanHidden);
        // The expected result comes straight from the search, for the same bytes, packer and
        // choice on hidden cells.
        const SizeCorrection expected = CorrectForSize(
            std::span<const std::uint8_t, ScreenFileSize>(loaded.data(), ScreenFileSize), c.Packing,
            c.CleanHidden);
        ASSERT_FALSE(expected.Cells.empty()) << "the free inks can join runs";

        ChooseMenuItem(CorrectForSizeItem);
        EXPECT_TRUE(IsCorrectingForSize(shell));
        EXPECT_FALSE(::IsWindowEnabled(rook::WindowID(MainWindow)));
        directory_.Write("other.scr", ScreenBytes(fixtures::Noise(3)));
        // The drop and the close posted while the search runs must both be ignored.
        DropFiles({directory_.PathOf("other.scr")});
        ::PostMessageA(rook::WindowID(MainWindow), WM_CLOSE, 0, 0);
        HandleUntil(rook::EventCloseWindow);
        EXPECT_NE(shell.EventCode, rook::EventCloseWindow) << "the window stays";
        EXPECT_EQ(PathShown(), directory_.PathOf("free.scr")) << "no drop while it runs";
        EXPECT_EQ(Screen(), loaded);

        WaitForSizeCorrection();
        ASSERT_FALSE(IsCorrectingForSize(shell));
        EXPECT_TRUE(::IsWindowEnabled(rook::WindowID(MainWindow)));
        EXPECT_EQ(Screen(), Bytes(expected.Screen.begin(), expected.Screen.end()));
        for (const bool secondPhase : {false, true}) {
            // The corrected screen must look the same as the loaded one in both flash phases.
            EXPECT_EQ(LookOf(Screen(), secondPhase), LookOf(loaded, secondPhase));
        }
        const std::string label = InfoOf(c.Packing).Label;
        const std::string note =
            "Correct for Size: " + std::to_string(expected.Cells.size()) + " cells changed, " +
            WithThousands(expected.SizeBefore - expected.SizeAfter) + " bytes saved (" + label +
            " " + WithThousands(expected.SizeBefore) + " -> " + WithThousands(expected.SizeAfter) +
            " bytes)";
        EXPECT_EQ(StatusShown(), "free.scr * | " + note);
        const std::string size = label + " " + WithThousands(expected.SizeAfter) + " bytes";
        WaitForPackedSize(size);
        EXPECT_EQ(PackedSizeShown(), size) << "the sizes said are the packer's";
        // rfind at position 0 checks that the title starts with "*free.scr".
        EXPECT_EQ(TitleShown().rfind("*free.scr", 0), 0U) << TitleShown();

        ChooseMenuItem(UndoItem);
        EXPECT_EQ(Screen(), loaded) << "one undo gives every byte back";
        // After the undo the picture is unmodified again, but the note stays.
        EXPECT_EQ(StatusShown(), "free.scr | " + note);
        EXPECT_TRUE(Greyed(UndoItem));
        ChooseMenuItem(RedoItem);
        EXPECT_EQ(Screen(), Bytes(expected.Screen.begin(), expected.Screen.end()));
    }
    SetCleanHidden(false);
    ChooseMenuItem(PackerItem0);
}

TEST_F(ShellTest, CorrectForSizeSaysWhenItFindsNothingAndWhenItIsCancelled) {
    const Bytes blank(ScreenFileSize, 0);
    const SizeCorrection nothing =
        CorrectForSize(std::span<const std::uint8_t, ScreenFileSize>(blank.data(), ScreenFileSize),
                       Packer::Zx0, false);
    // The search finds nothing on a blank screen, so no step is made and no undo comes of it.
    ASSERT_TRUE(nothing.Cells.empty()) << "a blank screen packs as small as it can";
    directory_.Write("blank.scr", blank);
    DropFiles({directory_.PathOf("blank.scr")});
    ChooseMenuItem(CorrectForSizeItem);
    WaitForSizeCorrection();
    EXPECT_EQ(Screen(), blank);
    EXPECT_EQ(StatusShown(), "blank.scr | Correct for Size: no smaller encoding found (ZX0 " +
                                 WithThousands(nothing.SizeBefore) + " bytes)");
    EXPECT_TRUE(Greyed(UndoItem));

    const Bytes loaded = FreeInkScreen();
    directory_.Write("free.scr", loaded);
    DropFiles({directory_.PathOf("free.scr")});
    EXPECT_EQ(StatusShown(), "free.scr") << "another screen: no note";
    ChooseMenuItem(CorrectForSizeItem);
    // Cancels directly, as the progress window's Cancel would, before the search has finished.
    CancelSizeCorrection(shell); // as the progress window's Cancel does
    WaitForSizeCorrection();
    EXPECT_EQ(Screen(), loaded);
    EXPECT_EQ(StatusShown(), "free.scr | Correct for Size cancelled");
    EXPECT_TRUE(Greyed(UndoItem));
    EXPECT_TRUE(::IsWindowEnabled(rook::WindowID(MainWindow)));
}

TEST_F(ShellTest, CleanHiddenCellsIsACheckItemRememberedForTheNextRun) {
    EXPECT_FALSE(shell.CleanHidden) << "off at the first start";
    for (const bool clean : {true, false}) {
        ChooseMenuItem(CleanHiddenItem);
        EXPECT_EQ(shell.CleanHidden, clean);
        EXPECT_EQ(Checked(CleanHiddenItem), clean);
        EXPECT_EQ(StoredNumber(CleanHiddenSetting, -1), clean ? 1 : 0);
        // Reads the stored flag into a fresh state that starts with the opposite value, so a value
        // that was not read shows.
        ShellState next{};
        next.CleanHidden = !clean;
        TakeStoredCleanHidden(next);
        EXPECT_EQ(next.CleanHidden, clean);
    }
}

// The progress window over the main window: its bar, and Cancel, Escape
// and its closing each calling the function given, the window staying.
TEST_F(ShellTest, TheProgressWindowShowsItsBarAndCancelsByButtonEscapeOrClosing) {
    int cancels = 0;
    HWND main = rook::WindowID(MainWindow);
    // The window is owned by the main window, and the lambda counts the calls to cancel.
    ProgressWindow progress(main, SizeCorrectionTitle, [&cancels] { ++cancels; });
    ASSERT_NE(progress.Handle(), nullptr);
    char title[64] = {};
    ::GetWindowTextA(progress.Handle(), title, sizeof title);
    EXPECT_STREQ(title, "Correct for Size");
    EXPECT_EQ(::GetWindow(progress.Handle(), GW_OWNER), main);
    EXPECT_TRUE(::IsWindowVisible(progress.Handle()));
    // The bar's position follows the number given.
    progress.ShowProgress(250);
    EXPECT_EQ(::SendMessageA(progress.Bar(), PBM_GETPOS, 0, 0), 250);

    const std::function<void()> ways[] = {
        [&] { ::SendMessageA(progress.CancelButton(), BM_CLICK, 0, 0); },
        [&] { ::SendMessageA(progress.Handle(), WM_KEYDOWN, VK_ESCAPE, 0); },
        [&] { ::SendMessageA(progress.Handle(), WM_CLOSE, 0, 0); },
    };
    // Each way calls the cancel function once and leaves the window open.
    for (const auto& cancel : ways) {
        const int before = cancels;
        cancel();
        EXPECT_EQ(cancels, before + 1);
        EXPECT_TRUE(::IsWindow(progress.Handle()));
    }
}

class ShellEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A run starts as a new user's: nothing kept from other runs.
        ::RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey);
        ASSERT_EQ(StartShell(shell), StartResult::Started);
    }
    void TearDown() override { EndShell(shell); }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ShellEnvironment);
    return RUN_ALL_TESTS();
}
