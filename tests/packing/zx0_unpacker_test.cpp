// The ZX0 unpacker on streams it must refuse: cut short anywhere, a copy
// from before the start, more than the limit, an offset past the format's,
// bytes after the end; and on random bytes, where it must neither crash
// nor read or write outside its buffers (the sanitizers watch).

#include "packing/zx0_packer.h"
#include "packing/zx0_unpacker.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace inkswap;
using Bytes = std::vector<std::uint8_t>;

struct Refusal {
    const char* Name;
    Bytes Stream;
    std::size_t Limit;
    std::string Reason;
};

Bytes Packed(std::size_t size) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>(i < size / 2 ? i * i % 7 : i * 37 % 11);
    }
    return PackZx0(data);
}

Bytes WithTrailingByte(Bytes stream) {
    stream.push_back(0);
    return stream;
}

TEST(Zx0Unpacker, StreamsThatCannotBeUnpackedAreRefusedWithTheirReason) {
    const Bytes one = {0x41};
    const std::vector<Refusal> refusals = {
        {"a new offset of 5 after one byte",
         WriteZx0(one, std::vector<Zx0Block>{{Zx0BlockKind::Literals, 1, 0},
                                             {Zx0BlockKind::NewOffsetCopy, 2, 5}}),
         100, "a copy reaches before the start"},
        {"100 bytes under a limit of 99", Packed(100), 99, "it unpacks past 99 bytes"},
        {"7,001 bytes under a screen's limit",
         WriteZx0(one, std::vector<Zx0Block>{{Zx0BlockKind::Literals, 1, 0},
                                             {Zx0BlockKind::LastOffsetCopy, 7000, 1}}),
         6912, "it unpacks past 6,912 bytes"},
        // 1 (length 1), 1 (new offset), then nine pairs 01: a high part's
        // code past 256.
        {"an offset's high part past 255",
         {0xD5, 0x41, 0x55, 0x50},
         100,
         "a copy's offset is past the format's 32,640 bytes"},
        {"a byte after the end marker", WithTrailingByte(Packed(50)), 100,
         "bytes follow the packed stream's end"},
        {"a literal's length code that never ends", {0x00}, 100, "the packed stream ends early"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.Name);
        Bytes out;
        std::string reason;
        EXPECT_FALSE(UnpackZx0(refusal.Stream, refusal.Limit, out, reason));
        EXPECT_EQ(reason, refusal.Reason);
        EXPECT_LE(out.size(), refusal.Limit);
    }
}

TEST(Zx0Unpacker, AStreamCutShortAnywhereIsRefused) {
    for (const std::size_t size : {1, 5, 300, 2000}) {
        const Bytes stream = Packed(size);
        Bytes out;
        std::string reason;
        ASSERT_TRUE(UnpackZx0(stream, size, out, reason)) << reason;
        for (std::size_t cut = 1; cut < stream.size(); ++cut) {
            const Bytes shorter(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_FALSE(UnpackZx0(shorter, size, out, reason)) << cut << " of " << stream.size();
            EXPECT_EQ(reason, "the packed stream ends early");
        }
    }
}

TEST(Zx0Unpacker, AnEmptyStreamIsNoBytes) {
    Bytes out = {1, 2};
    std::string reason;
    EXPECT_TRUE(UnpackZx0({}, 10, out, reason));
    EXPECT_TRUE(out.empty());
}

// Random bytes, and valid streams with one byte changed (which often
// still unpack, to other bytes or other lengths).
TEST(Zx0Unpacker, DamagedStreamsUnpackWithinTheLimitOrAreRefused) {
    std::mt19937 random(68);
    std::uniform_int_distribution<int> byte(0, 255);
    const Bytes valid = Packed(400);
    int unpacked = 0;
    for (int round = 0; round < 4000; ++round) {
        Bytes stream = valid;
        if (round % 2 == 0) {
            stream.resize(static_cast<std::size_t>(1 + round % 40));
            for (std::uint8_t& value : stream) {
                value = static_cast<std::uint8_t>(byte(random));
            }
        } else {
            stream[static_cast<std::size_t>(round / 2) % stream.size()] =
                static_cast<std::uint8_t>(byte(random));
        }
        const std::size_t limit = static_cast<std::size_t>(round % 500);
        Bytes out;
        std::string reason;
        const bool done = UnpackZx0(stream, limit, out, reason);
        EXPECT_LE(out.size(), limit);
        EXPECT_EQ(done, reason.empty());
        unpacked += done ? 1 : 0;
    }
    EXPECT_GT(unpacked, 0);
}

} // namespace
