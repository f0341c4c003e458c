/*
 * Checks that WithThousands writes counts with a comma before each group of three digits, from
 * zero upward.
 */
#include "screen/count_text.h"

#include <gtest/gtest.h>

namespace {

using inkswap::WithThousands;

TEST(CountText, CountsAreWrittenWithThousandsSeparators) {
    EXPECT_EQ(WithThousands(0), "0");
    EXPECT_EQ(WithThousands(999), "999");
    EXPECT_EQ(WithThousands(1000), "1,000");
    EXPECT_EQ(WithThousands(49179), "49,179");
    EXPECT_EQ(WithThousands(1234567), "1,234,567");
}

} // namespace
