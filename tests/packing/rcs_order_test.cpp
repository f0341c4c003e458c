// RCS order: every bitmap byte lands where the order says (within its
// third, column by column, down the cells, a cell's eight rows together)
// and comes back; the attributes stay.

#include "packing/rcs_order.h"

#include "screen_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace inkswap;
using Bytes = std::vector<std::uint8_t>;

// The display file's address of pixel row y (0..191), column x (0..31).
int DisplayOffset(int x, int y) {
    return (y & 0xC0) << 5 | (y & 0x07) << 8 | (y & 0x38) << 2 | x;
}

// Where RCS puts it: thirds of 2,048 bytes, 64 bytes a column, 8 a cell.
int RcsOffset(int x, int y) {
    return y / 64 * 2048 + x * 64 + y / 8 % 8 * 8 + y % 8;
}

// Two screens whose bitmap bytes spell their own offset (low and high
// byte), so that where each byte went can be read off after the order.
TEST(RcsOrder, EveryBitmapByteGoesToItsPlaceAndBack) {
    Bytes low(6912);
    Bytes high(6912);
    for (std::size_t at = 0; at < low.size(); ++at) {
        low[at] = static_cast<std::uint8_t>(at);
        high[at] = static_cast<std::uint8_t>(at >> 8);
    }
    const Bytes lowOrdered = ToRcsOrder(low);
    const Bytes highOrdered = ToRcsOrder(high);
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 32; ++x) {
            const auto at = static_cast<std::size_t>(RcsOffset(x, y));
            ASSERT_EQ(lowOrdered[at] | highOrdered[at] << 8, DisplayOffset(x, y))
                << "column " << x << ", row " << y;
            ASSERT_EQ(RcsPosition(DisplayOffset(x, y)), RcsOffset(x, y));
            ASSERT_EQ(BitmapOffsetOf(RcsOffset(x, y)), DisplayOffset(x, y));
        }
    }
    for (std::size_t at = 6144; at < 6912; ++at) {
        EXPECT_EQ(lowOrdered[at], low[at]);
        EXPECT_EQ(highOrdered[at], high[at]);
    }
    EXPECT_EQ(FromRcsOrder(lowOrdered), low);
    EXPECT_EQ(FromRcsOrder(highOrdered), high);
}

TEST(RcsOrder, ABitmapWithoutAttributesIsOrderedTooAndOtherSizesAreLeft) {
    const fixtures::Screen scene = fixtures::Scene();
    const Bytes screen(scene.begin(), scene.end());
    const Bytes bitmap(scene.begin(), scene.begin() + 6144);
    const Bytes ordered = ToRcsOrder(screen);
    EXPECT_EQ(ToRcsOrder(bitmap), Bytes(ordered.begin(), ordered.begin() + 6144));
    EXPECT_EQ(FromRcsOrder(ToRcsOrder(bitmap)), bitmap);
    const Bytes other(100, 3);
    EXPECT_EQ(ToRcsOrder(other), other);
}

} // namespace
