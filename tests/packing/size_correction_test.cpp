// Correct for Size on generated screens: the picture stays the same in
// both FLASH phases (by a model of the Spectrum's display written here),
// the packed size never grows and is reported as the packer gives it,
// hidden cells keep their bitmap unless cleaning is asked for, and an
// obvious saving is found.

#include "packing/screen_packer.h"
#include "packing/size_correction.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <span>
#include <vector>

namespace {

using namespace inkswap;
using Bytes = std::vector<std::uint8_t>;

constexpr int Width = 256;
constexpr int Height = 192;
constexpr int Attributes = 6144;

int BitmapAddress(int x, int y) {
    return ((y & 0xC0) << 5) | ((y & 0x07) << 8) | ((y & 0x38) << 2) | (x >> 3);
}

int AttributeAddress(int column, int row) {
    return Attributes + row * 32 + column;
}

// Colour 0..15 of every pixel in a phase (1: flashing cells swapped);
// black is black whether bright or not.
std::vector<int> Look(const Bytes& screen, int phase) {
    std::vector<int> colours;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const int attribute = screen[static_cast<std::size_t>(AttributeAddress(x / 8, y / 8))];
            bool set =
                (screen[static_cast<std::size_t>(BitmapAddress(x, y))] >> (7 - x % 8) & 1) != 0;
            if (phase == 1 && (attribute & 0x80) != 0) {
                set = !set;
            }
            const int number = set ? attribute & 7 : attribute >> 3 & 7;
            colours.push_back(number == 0 ? 0 : number + ((attribute & 0x40) != 0 ? 8 : 0));
        }
    }
    return colours;
}

constexpr int Shapes[] = {0x00, 0x18, 0x3C, 0x7E, 0xF0, 0x81};

enum class Kind { Random, Blank, BlankFlashing, AllInk, BlackBright, Hidden, Flashing };

// A screen of cells of the kinds, in runs along the rows as pictures
// have them, the bits nobody sees at random.
Bytes Generated(const std::vector<Kind>& kinds, unsigned seed) {
    std::mt19937 random(seed);
    const auto draw = [&](int below) {
        return static_cast<int>(random() % static_cast<unsigned>(below));
    };
    Bytes screen(6912);
    Kind kind = kinds[0];
    for (int cell = 0; cell < 768; ++cell) {
        if (draw(4) == 0) {
            kind = kinds[static_cast<std::size_t>(draw(static_cast<int>(kinds.size())))];
        }
        const int ink = draw(8);
        int paper = draw(8);
        int attribute = draw(2) << 6 | paper << 3 | ink;
        int pattern = -1; // a random line of a few shapes
        switch (kind) {
        case Kind::Random:
            break;
        case Kind::Blank:
            pattern = 0;
            break;
        case Kind::BlankFlashing:
            pattern = 0, attribute |= 0x80;
            break;
        case Kind::AllInk:
            pattern = 0xFF;
            break;
        case Kind::BlackBright:
            pattern = draw(2) == 0 ? 0 : 0xFF, attribute = 0x40 | draw(64);
            break;
        case Kind::Hidden:
            attribute = (attribute & 0xC7) | ink << 3;
            break;
        case Kind::Flashing:
            attribute |= 0x80;
            break;
        }
        if (kind == Kind::BlackBright) {
            attribute = (attribute & ~(pattern == 0 ? 0x38 : 0x07)); // the shown colour black
        }
        const int column = cell % 32;
        const int row = cell / 32;
        screen[static_cast<std::size_t>(AttributeAddress(column, row))] =
            static_cast<std::uint8_t>(attribute);
        for (int line = 0; line < 8; ++line) {
            const int value = pattern >= 0 ? pattern : Shapes[draw(6)];
            screen[static_cast<std::size_t>(BitmapAddress(column * 8, row * 8 + line))] =
                static_cast<std::uint8_t>(value);
        }
    }
    return screen;
}

bool CellHidden(const Bytes& screen, int column, int row) {
    const int attribute = screen[static_cast<std::size_t>(AttributeAddress(column, row))];
    return (attribute & 7) == (attribute >> 3 & 7);
}

bool SameBitmap(const Bytes& a, const Bytes& b, int column, int row) {
    for (int line = 0; line < 8; ++line) {
        const auto at = static_cast<std::size_t>(BitmapAddress(column * 8, row * 8 + line));
        if (a[at] != b[at]) {
            return false;
        }
    }
    return true;
}

bool SameCell(const Bytes& a, const Bytes& b, int column, int row) {
    const auto attribute = static_cast<std::size_t>(AttributeAddress(column, row));
    return SameBitmap(a, b, column, row) && a[attribute] == b[attribute];
}

SizeCorrection Corrected(const Bytes& screen, Packer packer, bool cleanHidden) {
    return CorrectForSize(std::span<const std::uint8_t, 6912>(screen.data(), 6912), packer,
                          cleanHidden);
}

// What every result must be, whatever the screen.
void ExpectSound(const Bytes& screen, const SizeCorrection& result, Packer packer,
                 bool cleanHidden) {
    ASSERT_EQ(result.Screen.size(), screen.size());
    EXPECT_EQ(Look(result.Screen, 0), Look(screen, 0));
    EXPECT_EQ(Look(result.Screen, 1), Look(screen, 1));
    EXPECT_EQ(result.SizeBefore, PackedScreenSize(screen, packer));
    EXPECT_EQ(result.SizeAfter, PackedScreenSize(result.Screen, packer));
    EXPECT_LE(result.SizeAfter, result.SizeBefore);
    EXPECT_FALSE(result.Cancelled);
    std::vector<std::uint16_t> changed;
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 32; ++column) {
            const int attribute = AttributeAddress(column, row);
            EXPECT_EQ(result.Screen[static_cast<std::size_t>(attribute)] & 0x80,
                      screen[static_cast<std::size_t>(attribute)] & 0x80);
            if (!cleanHidden && CellHidden(screen, column, row)) {
                EXPECT_TRUE(SameBitmap(screen, result.Screen, column, row))
                    << column << ", " << row;
            }
            if (!SameCell(screen, result.Screen, column, row)) {
                changed.push_back(static_cast<std::uint16_t>(row * 32 + column));
            }
        }
    }
    EXPECT_EQ(result.Cells, changed);
}

const std::vector<Kind> EveryKind = {Kind::Random,  Kind::Blank,  Kind::BlankFlashing,
                                     Kind::AllInk,  Kind::Hidden, Kind::BlackBright,
                                     Kind::Flashing};
const std::vector<Kind> FlatAreas = {Kind::Blank, Kind::AllInk, Kind::BlackBright, Kind::Hidden};

struct Case {
    const char* Name;
    const std::vector<Kind>& Kinds;
    Packer With;
    bool Clean;
};

// Few cases: each search packs the screen a dozen times, slowly under the
// sanitizers.
const Case Cases[] = {
    {"every kind, ZX0", EveryKind, Packer::Zx0, false},
    {"flat areas, RCS+ZX0, cleaning", FlatAreas, Packer::RcsZx0, true},
};

TEST(SizeCorrection, LooksTheSameInBothPhasesAndNeverPacksLarger) {
    for (const Case& test : Cases) {
        SCOPED_TRACE(test.Name);
        const Bytes screen = Generated(test.Kinds, 7);
        const SizeCorrection result = Corrected(screen, test.With, test.Clean);
        ExpectSound(screen, result, test.With, test.Clean);
        EXPECT_LT(result.SizeAfter, result.SizeBefore); // free bits abound
    }
}

// Blank cells on black paper whose inks differ: every attribute may be
// the same, at least as small as with the inks all black; the progress
// reported on the way.
TEST(SizeCorrection, FreeInksJoinARun) {
    Bytes screen = Generated({Kind::Blank}, 8);
    Bytes black = screen;
    for (int at = Attributes; at < 6912; ++at) {
        screen[static_cast<std::size_t>(at)] &= 0x07;
        black[static_cast<std::size_t>(at)] = 0;
    }
    std::vector<std::array<int, 2>> calls;
    const SizeCorrection result =
        CorrectForSize(std::span<const std::uint8_t, 6912>(screen.data(), 6912), Packer::Zx0, false,
                       [&](int done, int total) {
                           calls.push_back({done, total});
                           return true;
                       });
    ExpectSound(screen, result, Packer::Zx0, false);
    EXPECT_LE(result.SizeAfter, PackedScreenSize(black, Packer::Zx0));
    // The progress counts up to its total.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back()[0], calls.back()[1]);
    for (std::size_t i = 1; i < calls.size(); ++i) {
        EXPECT_GE(calls[i][0], calls[i - 1][0]);
        EXPECT_EQ(calls[i][1], calls[0][1]);
    }
}

// Hidden cells with busy bitmaps (kept where not asked: see above), when
// cleaned, pack at least as small as blank cells of their colours.
TEST(SizeCorrection, CleanedHiddenCellsPackAsBlankOnes) {
    const Bytes screen = Generated({Kind::Hidden}, 9);
    Bytes blank = screen;
    std::fill(blank.begin(), blank.begin() + Attributes, 0);
    const SizeCorrection cleaned = Corrected(screen, Packer::RcsZx0, true);
    ExpectSound(screen, cleaned, Packer::RcsZx0, true);
    EXPECT_LE(cleaned.SizeAfter, PackedScreenSize(blank, Packer::RcsZx0));
}

TEST(SizeCorrection, AScreenWithNothingSmallerIsLeftAsItIs) {
    const Bytes screen(6912, 0);
    const SizeCorrection result = Corrected(screen, Packer::RcsZx0, true);
    EXPECT_EQ(result.Screen, screen);
    EXPECT_EQ(result.SizeAfter, result.SizeBefore);
    EXPECT_TRUE(result.Cells.empty());
}

TEST(SizeCorrection, CancelLeavesTheScreen) {
    const Bytes screen = Generated(FlatAreas, 10);
    for (const int stopAt : {0, 2}) {
        int seen = 0;
        const SizeCorrection cancelled =
            CorrectForSize(std::span<const std::uint8_t, 6912>(screen.data(), 6912), Packer::Zx0,
                           false, [&](int, int) { return seen++ < stopAt; });
        EXPECT_TRUE(cancelled.Cancelled) << stopAt;
        EXPECT_EQ(cancelled.Screen, screen);
        EXPECT_EQ(cancelled.SizeAfter, cancelled.SizeBefore);
        EXPECT_TRUE(cancelled.Cells.empty());
    }
}

} // namespace
