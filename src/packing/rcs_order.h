#pragma once
// RCS, an order of a screen's bitmap bytes that keeps each cell's eight
// bytes together, so that a packer finds more to reuse: within each third
// of the screen (2,048 bytes), column by column (32 columns), down the
// column's eight cells, each cell's eight pixel rows in turn. The
// attributes stay as they are.

#include <cstdint>
#include <span>
#include <vector>

namespace inkswap {

// The RCS position of the byte at an offset of the Spectrum's bitmap
// (0..6,143), and the other way round.
std::int32_t RcsPosition(std::int32_t bitmapOffset);
std::int32_t BitmapOffsetOf(std::int32_t rcsPosition);

// A 6,912-byte screen or a 6,144-byte bitmap in RCS order and back; bytes
// of any other count are returned as they are.
std::vector<std::uint8_t> ToRcsOrder(std::span<const std::uint8_t> screen);
std::vector<std::uint8_t> FromRcsOrder(std::span<const std::uint8_t> screen);

} // namespace inkswap
