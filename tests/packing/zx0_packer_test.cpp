// The ZX0 packer against an exhaustive search of every stream the format
// allows (on small inputs), its streams unpacked again, and streams
// written bit by bit from the format's description.

#include "packing/random_bytes.h"
#include "packing/zx0_packer.h"
#include "packing/zx0_unpacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace inkswap;
using Bytes = std::vector<std::uint8_t>;

constexpr int Unreachable = 1 << 28;

int EliasCodeBits(int value) {
    int bits = 1;
    for (; value > 1; value >>= 1) {
        bits += 2;
    }
    return bits;
}

// The shortest stream of some data, by trying every block the format
// allows from every state: the position, the last offset and whether
// literals came last (then literals may not follow; after a copy, a
// last-offset copy may not). Costs in bits; a new offset's low byte
// holds one bit of the length's code.
class ExhaustiveSearch {
public:
    explicit ExhaustiveSearch(const Bytes& data)
        : data_(data), size_(static_cast<int>(data.size())),
          memo_(static_cast<std::size_t>((size_ + 1) * (size_ + 1) * 2), -1) {}

    std::size_t ShortestBytes() {
        if (size_ == 0) {
            return 0;
        }
        int best = Unreachable;
        for (int length = 1; length <= size_; ++length) {
            best = std::min(best, EliasCodeBits(length) + 8 * length + From(length, 1, true));
        }
        return static_cast<std::size_t>(best + 7) / 8;
    }

private:
    bool Matches(int at, int offset) const {
        return at - offset >= 0 &&
               data_[static_cast<std::size_t>(at)] == data_[static_cast<std::size_t>(at - offset)];
    }

    int From(int at, int offset, bool afterLiterals) {
        int& memo = memo_[static_cast<std::size_t>((at * (size_ + 1) + offset) * 2 +
                                                   (afterLiterals ? 1 : 0))];
        if (memo >= 0) {
            return memo;
        }
        int best = Unreachable;
        if (at == size_) {
            best = 1 + EliasCodeBits(256);
        }
        if (!afterLiterals) {
            for (int length = 1; at + length <= size_; ++length) {
                best = std::min(best, 1 + EliasCodeBits(length) + 8 * length +
                                          From(at + length, offset, true));
            }
        } else {
            for (int length = 1; at + length <= size_ && Matches(at + length - 1, offset);
                 ++length) {
                best = std::min(best, 1 + EliasCodeBits(length) + From(at + length, offset, false));
            }
        }
        for (int next = 1; next <= std::min(at, Zx0LongestOffset); ++next) {
            for (int length = 1; at + length <= size_ && Matches(at + length - 1, next); ++length) {
                if (length >= 2) {
                    const int bits =
                        1 + EliasCodeBits((next - 1) / 128 + 1) + 8 + EliasCodeBits(length - 1) - 1;
                    best = std::min(best, bits + From(at + length, next, false));
                }
            }
        }
        memo = best;
        return best;
    }

    const Bytes& data_;
    int size_;
    std::vector<int> memo_;
};

Bytes Unpacked(const Bytes& stream, std::size_t limit = 1 << 20) {
    Bytes out;
    std::string reason;
    EXPECT_TRUE(UnpackZx0(stream, limit, out, reason)) << reason;
    return out;
}

// The packer's length equals the search's, the size without the stream
// equals the stream's, and the stream unpacks to the data.
void ExpectShortest(const Bytes& data) {
    const Bytes stream = PackZx0(data);
    ASSERT_EQ(stream.size(), ExhaustiveSearch(data).ShortestBytes())
        << "for " << data.size() << " bytes";
    ASSERT_EQ(Zx0PackedSize(data), stream.size());
    ASSERT_EQ(Unpacked(stream), data);
}

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// Bytes that repeat nowhere within the span asked for.
Bytes Distinct(std::size_t count, std::uint8_t first) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

TEST(Zx0Packer, EveryShortStringOfThreeSymbolsPacksAsShortAsTheFormatAllows) {
    Bytes data;
    for (std::size_t size = 1; size <= 7; ++size) {
        data.assign(size, 0);
        while (true) {
            ExpectShortest(data);
            std::size_t digit = 0;
            while (digit < size && ++data[digit] == 3) {
                data[digit++] = 0;
            }
            if (digit == size) {
                break;
            }
        }
    }
}

TEST(Zx0Packer, RandomInputsPackAsShortAsTheFormatAllows) {
    std::mt19937 random(33);
    for (int round = 0; round < 150; ++round) {
        const std::size_t size = 8 + static_cast<std::size_t>(round % 40);
        ExpectShortest(RandomBytes(random, size, 2 + round % 3));
    }
}

// Runs whose lengths sit on either side of where the Elias codes grow,
// between other bytes and repeated at other offsets.
TEST(Zx0Packer, RunsAroundTheCodesStepsPackAsShortAsTheFormatAllows) {
    for (const std::size_t run : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33}) {
        ExpectShortest(Joined({{9}, Bytes(run, 0), {7, 9}, Bytes(run, 0), {5}}));
        ExpectShortest(Joined({{1, 2, 3}, Bytes(run, 4), {1, 2, 3, 4}}));
    }
    for (const std::size_t run : {63, 64, 65}) {
        ExpectShortest(Joined({{1, 2}, Bytes(run, 4), {1, 2, 4}}));
    }
}

// A pattern repeated at offsets either side of where the high part of an
// offset steps (128 bytes), with copies from the last offset between.
TEST(Zx0Packer, OffsetsAroundTheHighPartsStepPackAsShortAsTheFormatAllows) {
    for (const std::size_t gap : {120, 123, 124, 125, 126, 127, 128, 129, 130}) {
        ExpectShortest(Joined({{1, 2, 3, 4}, Distinct(gap, 10), {1, 2, 3, 4, 6, 1, 2}}));
    }
}

TEST(Zx0Packer, EveryStreamUnpacksToItsData) {
    std::mt19937 random(6912);
    const Bytes block = RandomBytes(random, 40, 256);
    const std::vector<Bytes> cases = {
        {},
        {0x41},
        Bytes(300, 0),
        Bytes(1000, 0xFF),
        RandomBytes(random, 2000, 256),
        RandomBytes(random, 2000, 2),
        Joined({Distinct(255, 1), Distinct(255, 1), Distinct(200, 3)}),
        // A block repeated 300, 600 and 2,000 bytes back (high parts 2, 4, 15).
        Joined({block, RandomBytes(random, 260, 3), block, RandomBytes(random, 260, 5), block,
                RandomBytes(random, 1960, 256), block}),
    };
    for (const Bytes& data : cases) {
        const Bytes stream = PackZx0(data);
        EXPECT_EQ(Zx0PackedSize(data), stream.size());
        EXPECT_EQ(Unpacked(stream), data) << "for " << data.size() << " bytes";
    }
}

// The longest offset the format holds, written and read back.
TEST(Zx0Packer, TheLongestOffsetIsWrittenAndReadBack) {
    std::mt19937 random(32640);
    Bytes data = RandomBytes(random, Zx0LongestOffset, 256);
    data.insert(data.end(), {data[0], data[1], data[2]});
    const std::vector<Zx0Block> blocks = {{Zx0BlockKind::Literals, Zx0LongestOffset, 0},
                                          {Zx0BlockKind::NewOffsetCopy, 3, Zx0LongestOffset}};
    EXPECT_EQ(Unpacked(WriteZx0(data, blocks)), data);
}

// Streams as the format lays them out: the literals' length code in a
// byte of bits, the literals after it, then more bits in the next byte of
// bits; the end marker a set bit and the code of 256 with its data bits
// inverted.
struct HandMadeStream {
    const char* Name;
    Bytes Data;
    std::vector<Zx0Block> Blocks;
    Bytes Stream;
};

std::vector<HandMadeStream> HandMadeStreams() {
    Bytes newOffset = {0x00, 0x13};
    const Bytes counting = Distinct(130, 0);
    newOffset.insert(newOffset.end(), counting.begin(), counting.end());
    newOffset.insert(newOffset.end(), {0x75, 0xFD, 0x55, 0x58});
    return {
        // 1 (length 1), 1 (new offset), 01 x 8 (256 inverted), 1.
        {"one literal and the end marker",
         {0x41},
         {{Zx0BlockKind::Literals, 1, 0}},
         {0xD5, 0x41, 0x55, 0x60}},
        // 1 (length 1), 0 (last offset, which starts as 1), 011 (length 3), the end.
        {"a copy from the first offset",
         {7, 7, 7, 7},
         {{Zx0BlockKind::Literals, 1, 0}, {Zx0BlockKind::LastOffsetCopy, 3, 1}},
         {0x9D, 0x07, 0x55, 0x56}},
        // 00 00 00 00 | 00 01 00 1 (length 130), 1 (new offset); the 130
        // literals; 011 (high part 1, plus one, inverted), the low byte
        // (127 - 1) << 1 with the length code's 1 (length 2) in its lowest
        // bit, then the end marker.
        {"a new offset of high part 1",
         Joined({counting, {0, 1}}),
         {{Zx0BlockKind::Literals, 130, 0}, {Zx0BlockKind::NewOffsetCopy, 2, 130}},
         newOffset},
    };
}

TEST(Zx0Packer, StreamsAreLaidOutBitByBitAsTheFormatSays) {
    for (const HandMadeStream& made : HandMadeStreams()) {
        SCOPED_TRACE(made.Name);
        EXPECT_EQ(WriteZx0(made.Data, made.Blocks), made.Stream);
        EXPECT_EQ(PackZx0(made.Data), made.Stream);
        EXPECT_EQ(Unpacked(made.Stream), made.Data);
    }
}

TEST(Zx0Packer, OneParserSizesDataOfEveryLengthInTurn) {
    std::mt19937 random(128);
    Zx0Parser parser;
    for (const std::size_t size : {1500, 10, 0, 1, 2500, 200, 2}) {
        const Bytes data = RandomBytes(random, size, 4);
        EXPECT_EQ(parser.PackedSize(data), PackZx0(data).size()) << "for " << size << " bytes";
    }
}

} // namespace
