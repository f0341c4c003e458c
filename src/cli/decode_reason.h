#pragma once
// The reasons the picture readers give for a refusal, each following "a
// PNG picture " in a sentence, and the size every reader checks before it
// allocates anything for pixels.

#include "screen/picture_import.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace inkswap::cli {

static_assert(LargestPictureSide == 8192, "the reason names the largest side");
inline constexpr std::string_view TooLargeReason = "larger than 8,192 x 8,192 pixels";
inline constexpr std::string_view NoFrameReason = "with no frame";

// Sets the reason to "that cannot be decoded: " and the cause; false, for
// the reader to return.
inline bool Undecodable(std::string& reason, std::string_view cause) {
    reason = "that cannot be decoded: ";
    reason += cause;
    return false;
}

// Whether a side of the size is longer than a picture may be.
inline bool TooLarge(std::int64_t width, std::int64_t height) {
    return width > LargestPictureSide || height > LargestPictureSide;
}

} // namespace inkswap::cli
