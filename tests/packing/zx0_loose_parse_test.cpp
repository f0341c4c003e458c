// The packer's parse with looser matching (care masks, bytes that may
// match inverted): where the looseness is the same for every byte it is
// exact matching of the data with the free bits cleared, or of each byte
// or its inverse, whichever is smaller; where it differs, its blocks copy
// only bytes that match and cost what it says.

#include "packing/random_bytes.h"
#include "packing/zx0_packer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace inkswap;
using Bytes = std::vector<std::uint8_t>;

bool LooselyEqual(const Bytes& data, const Bytes& masks, const Bytes& invertible, std::size_t from,
                  std::size_t at) {
    const int cared = masks[from] & masks[at];
    const int differ = data[from] ^ data[at];
    return (differ & cared) == 0 || (invertible[at] != 0 && (~differ & cared) == 0);
}

TEST(Zx0LooseParse, OneMaskForEveryByteIsExactMatchingOfTheCaredBits) {
    std::mt19937 random(33);
    Zx0Parser parser;
    for (const std::uint8_t mask : {0xFF, 0xF0, 0x07, 0x00}) {
        const Bytes data = RandomBytes(random, 900, 256);
        Bytes cared = data;
        for (std::uint8_t& value : cared) {
            value &= mask;
        }
        const Bytes masks(data.size(), mask);
        EXPECT_EQ(parser.PackedSize(data, {masks, {}}), Zx0PackedSize(cared)) << int{mask};
    }
}

TEST(Zx0LooseParse, EveryByteInvertibleIsExactMatchingOfByteOrInverse) {
    std::mt19937 random(34);
    Zx0Parser parser;
    const std::uint8_t pairs[] = {0x00, 0xFF, 0x3C, 0xC3, 0x81, 0x7E};
    Bytes data = RandomBytes(random, 900, 6);
    for (std::uint8_t& value : data) {
        value = pairs[value];
    }
    Bytes either = data;
    for (std::uint8_t& value : either) {
        value = std::min(value, static_cast<std::uint8_t>(~value));
    }
    const Bytes all(data.size(), 1);
    EXPECT_EQ(parser.PackedSize(data, {{}, all}), Zx0PackedSize(either));
    EXPECT_LT(Zx0PackedSize(either), Zx0PackedSize(data));
}

TEST(Zx0LooseParse, AFreeByteJoinsTheRunAroundIt) {
    Bytes data(40, 0x41);
    data[20] = 0x42;
    Bytes masks(data.size(), 0xFF);
    EXPECT_GT(Zx0PackedSize(data), Zx0PackedSize(Bytes(40, 0x41)));
    masks[20] = 0;
    Zx0Parser parser;
    EXPECT_EQ(parser.PackedSize(data, {masks, {}}), Zx0PackedSize(Bytes(40, 0x41)));
}

// Masks and inverting that differ from byte to byte: the blocks copy only
// bytes that match loosely, cover the data, and cost the size given.
TEST(Zx0LooseParse, BlocksCopyOnlyMatchingBytesAndCostTheSizeGiven) {
    std::mt19937 random(35);
    Zx0Parser parser;
    for (int trial = 0; trial < 20; ++trial) {
        const Bytes data = RandomBytes(random, 300 + 50 * static_cast<std::size_t>(trial), 8);
        Bytes masks = RandomBytes(random, data.size(), 8);
        for (std::uint8_t& mask : masks) {
            mask = static_cast<std::uint8_t>(mask == 0 ? 0 : mask == 1 ? 0x03 : 0x07);
        }
        const Bytes invertible = RandomBytes(random, data.size(), 2);
        const std::vector<Zx0Block> blocks = parser.ShortestBlocks(data, {masks, invertible});
        std::size_t at = 0;
        for (const Zx0Block& block : blocks) {
            for (int i = 0; block.Kind != Zx0BlockKind::Literals && i < block.Length; ++i) {
                const std::size_t from = at + static_cast<std::size_t>(i - block.Offset);
                ASSERT_TRUE(LooselyEqual(data, masks, invertible, from, at + i)) << at + i;
            }
            at += static_cast<std::size_t>(block.Length);
        }
        EXPECT_EQ(at, data.size());
        EXPECT_EQ(WriteZx0(data, blocks).size(), parser.PackedSize(data, {masks, invertible}));
        EXPECT_LE(parser.PackedSize(data, {masks, invertible}), Zx0PackedSize(data));
    }
}

} // namespace
