/*
 * Moves a Spectrum screen's bitmap bytes between the display's interleaved layout and RCS order.
 * It takes each offset apart into bit fields and puts them back in another order. Both conversions
 * copy every byte first, so attributes and inputs of other sizes pass through as they are.
 */
#include "packing/rcs_order.h"

#include "screen/screen_image.h"

namespace inkswap {
namespace {

// Bytes in a third of the bitmap; both orders keep each byte within its own third.
constexpr std::int32_t ThirdSize = 2048;

bool IsScreen(std::size_t size) {
    return size == static_cast<std::size_t>(ScreenFileSize) ||
           size == static_cast<std::size_t>(BitmapSize);
}

} // namespace

// A bitmap offset's bits: third (12-11), pixel row in the cell (10-8),
// cell row in the third (7-5), column (4-0). RCS puts them as third,
// column, cell row, pixel row.
std::int32_t RcsPosition(std::int32_t bitmapOffset) {
    // Worked through, offset 288 gives third 0, pixel row 1, cell row 1 and column 0. That makes
    // RCS position 9, the second byte of column 0's second cell.
    const std::int32_t third = bitmapOffset / ThirdSize;
    const std::int32_t pixelRow = bitmapOffset >> 8 & 7;
    const std::int32_t cellRow = bitmapOffset >> 5 & 7;
    const std::int32_t column = bitmapOffset & 31;
    return third * ThirdSize + column * 64 + cellRow * 8 + pixelRow;
}

std::int32_t BitmapOffsetOf(std::int32_t rcsPosition) {
    const std::int32_t third = rcsPosition / ThirdSize;
    const std::int32_t column = rcsPosition >> 6 & 31;
    const std::int32_t cellRow = rcsPosition >> 3 & 7;
    const std::int32_t pixelRow = rcsPosition & 7;
    return third * ThirdSize + pixelRow * PixelLineStride + cellRow * ScreenColumns + column;
}

std::vector<std::uint8_t> ToRcsOrder(std::span<const std::uint8_t> screen) {
    std::vector<std::uint8_t> ordered(screen.begin(), screen.end());
    if (!IsScreen(screen.size())) {
        return ordered;
    }
    // Only the bitmap is scattered, and the fields map one to one, so each RCS position is written
    // exactly once.
    for (std::int32_t at = 0; at < BitmapSize; ++at) {
        ordered[static_cast<std::size_t>(RcsPosition(at))] = screen[static_cast<std::size_t>(at)];
    }
    return ordered;
}

std::vector<std::uint8_t> FromRcsOrder(std::span<const std::uint8_t> screen) {
    std::vector<std::uint8_t> ordered(screen.begin(), screen.end());
    if (!IsScreen(screen.size())) {
        return ordered;
    }
    for (std::int32_t at = 0; at < BitmapSize; ++at) {
        ordered[static_cast<std::size_t>(at)] = screen[static_cast<std::size_t>(RcsPosition(at))];
    }
    return ordered;
}

} // namespace inkswap
