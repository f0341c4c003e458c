// The screen packers: found by their keys, packing screens that unpack to
// the same bytes, and refusing a stream that holds no screen.

#include "packing/screen_packer.h"
#include "packing/zx0_packer.h"

#include "screen_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace inkswap;
using Bytes = std::vector<std::uint8_t>;

TEST(ScreenPacker, PackersAreFoundByTheirKeys) {
    ASSERT_NE(FindPacker("zx0"), nullptr);
    EXPECT_EQ(FindPacker("zx0")->Kind, Packer::Zx0);
    ASSERT_NE(FindPacker("rcs+zx0"), nullptr);
    EXPECT_EQ(FindPacker("rcs+zx0")->Kind, Packer::RcsZx0);
    EXPECT_STREQ(InfoOf(Packer::RcsZx0).Label, "RCS+ZX0");
    EXPECT_STREQ(InfoOf(Packer::RcsZx0).Extension, ".rcs.zx0");
    EXPECT_STREQ(InfoOf(Packer::Zx0).Extension, ".zx0");
    // Keys match exactly, so a change of case, a trailing space or an extra part each makes the
    // lookup return null.
    for (const char* unknown : {"", "ZX0", "rcs", "zx0 ", "rcs+zx0+"}) {
        EXPECT_EQ(FindPacker(unknown), nullptr) << unknown;
    }
}

TEST(ScreenPacker, ScreensPackAndUnpackToTheSameBytesWithEitherPacker) {
    const fixtures::Screen scene = fixtures::Scene();
    const std::vector<Bytes> screens = {
        Bytes(scene.begin(), scene.end()),
        Bytes(scene.begin(), scene.begin() + 6144),
    };
    // Both the full 6,912-byte screen and its 6,144-byte bitmap alone must round-trip through
    // every entry of Packers.
    for (const Bytes& screen : screens) {
        for (const PackerInfo& packer : Packers) {
            SCOPED_TRACE(packer.Label);
            const Bytes stream = PackScreen(screen, packer.Kind);
            // The size given without writing the stream must equal the written stream's length.
            EXPECT_EQ(PackedScreenSize(screen, packer.Kind), stream.size());
            Bytes unpacked;
            std::string reason;
            // On failure, the reason explains the refusal in the test output.
            ASSERT_TRUE(UnpackScreen(stream, packer.Kind, unpacked, reason)) << reason;
            EXPECT_EQ(unpacked, screen);
        }
    }
}

// RCS keeps a cell's bytes together: the scene's letters and hills pack
// smaller so.
TEST(ScreenPacker, RcsPacksTheSceneSmaller) {
    const fixtures::Screen scene = fixtures::Scene();
    // The comparison is strict: the RCS order must beat plain ZX0 on this fixture, not merely tie.
    EXPECT_LT(PackedScreenSize(scene, Packer::RcsZx0), PackedScreenSize(scene, Packer::Zx0));
}

TEST(ScreenPacker, AStreamThatHoldsNoScreenIsRefused) {
    Bytes unpacked;
    std::string reason;
    // The 100 unpacked bytes are neither 6,144 nor 6,912, so the stream is refused for its length.
    EXPECT_FALSE(UnpackScreen(PackZx0(Bytes(100, 1)), Packer::Zx0, unpacked, reason));
    EXPECT_EQ(reason, "it unpacks to 100 bytes, not a screen");
    // The 7,000-byte stream is refused once it passes 6,912 bytes, the largest screen.
    EXPECT_FALSE(UnpackScreen(PackZx0(Bytes(7000, 1)), Packer::RcsZx0, unpacked, reason));
    EXPECT_EQ(reason, "it unpacks past 6,912 bytes");
}

} // namespace
