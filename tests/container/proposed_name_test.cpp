// The name a new file of a screen is offered under.

#include "container/proposed_name.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace inkswap;

// Builds a two-screen file of the given kind whose second screen carries secondName; snprintf cuts
// a name longer than ScreenNameCapacity - 1 characters and always ends it with a terminator, so
// the proposed name never reads past the array.
ScreenFile Tape(ScreenFileKind kind, const char* secondName) {
    ScreenFile tape{};
    tape.Kind = kind;
    tape.Screens.resize(2);
    std::snprintf(tape.Screens[1].Name.data(), ScreenNameCapacity, "%s", secondName);
    return tape;
}

// The cases show how the name is made: only the last extension after the last separator goes, so
// the dot in "games.old" stays. A screen with a name adds that name, and an unnamed one adds
// "screen" and its count from one. Slash, colon, star and question mark become underscores. Banks
// and Timex displays are named, and a lone 48K screen adds nothing. Trailing dots of the stem are
// dropped, and no path gives "screen".
TEST(ProposedName, TheFilesNameWithTheScreensAndTheExtension) {
    ScreenFile raw{};
    raw.Screens.resize(1);
    ScreenFile plus3 = raw;
    plus3.Kind = ScreenFileKind::Plus3Dos;
    const ScreenFile tap = Tape(ScreenFileKind::Tap, "loading");
    const ScreenFile tzx = Tape(ScreenFileKind::Tzx, "a/b:c*?.");
    ScreenFile snapshot128 = Tape(ScreenFileKind::Z80, "");
    snapshot128.Screens[0].Bank = 7;
    snapshot128.Screens[1].Bank = 5;
    ScreenFile snapshot48 = raw;
    snapshot48.Kind = ScreenFileKind::Szx;
    ScreenFile timex = Tape(ScreenFileKind::Z80, "");
    timex.Machine = SnapshotMachine::Ts2068;
    timex.Screens[1].ScreenAt = SecondDisplayOffset;
    struct Case {
        const char* Path;
        const ScreenFile* File;
        std::size_t Index;
        const char* Extension;
        const char* Expected;
    };
    const Case cases[] = {
        {"D:\\games\\title.scr", &raw, 0, ".png", "D:\\games\\title.png"},
        {"D:\\games\\title", &raw, 0, ".png", "D:\\games\\title.png"},
        {"D:\\games.old\\title", &plus3, 0, ".scr", "D:\\games.old\\title.scr"},
        {"D:\\games\\game.tap", &tap, 1, ".scr", "D:\\games\\game loading.scr"},
        {"D:\\games\\game.tap", &tap, 0, ".scr", "D:\\games\\game screen 1.scr"},
        {"/home/me/game.v2.tzx", &tzx, 1, ".scr", "/home/me/game.v2 a_b_c__.scr"},
        {"D:\\games\\game.z80", &snapshot128, 0, ".scr", "D:\\games\\game bank 7.scr"},
        {"D:\\games\\game.z80", &snapshot128, 1, ".png", "D:\\games\\game bank 5.png"},
        {"D:\\games\\game.szx", &snapshot48, 0, ".scr", "D:\\games\\game.scr"},
        {"D:\\games\\timex.z80", &timex, 0, ".scr", "D:\\games\\timex display 1.scr"},
        {"D:\\games\\timex.z80", &timex, 1, ".gif", "D:\\games\\timex display 2.gif"},
        {"C:\\dots...tap", &raw, 0, ".scr", "C:\\dots.scr"},
        {nullptr, &raw, 0, ".scr", "screen.scr"},
        {"", &raw, 0, ".png", "screen.png"},
    };
    for (const Case& c : cases) {
        char name[64];
        // ASSERT rather than EXPECT, so that a refused proposal stops the case before name, never
        // written, is read.
        ASSERT_TRUE(ProposeFileName(c.Path, *c.File, c.Index, c.Extension, name, sizeof name));
        EXPECT_EQ(std::string(name), c.Expected);
    }
}

// "C:\a\title.png" is 14 characters and needs 15 bytes with its terminator, so 14 is refused and
// 15 is enough.
TEST(ProposedName, ANameThatDoesNotFitIsNotProposed) {
    ScreenFile raw{};
    raw.Screens.resize(1);
    // Filled beforehand, so that the next check shows a refusal empties the buffer rather than
    // leaving old text in it.
    char name[16] = "unchanged";
    EXPECT_FALSE(ProposeFileName("C:\\a\\title.scr", raw, 0, ".png", name, 14));
    EXPECT_EQ(name[0], '\0');
    EXPECT_TRUE(ProposeFileName("C:\\a\\title.scr", raw, 0, ".png", name, 15));
}

} // namespace
