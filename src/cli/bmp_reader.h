#pragma once
// BMP pictures read by a reader of our own, from memory: the Windows
// headers of 12 (core), 40, 52, 56, 108 and 124 bytes and OS/2's of 64;
// 1, 4 and 8 bits per pixel through a palette, 16 (5-5-5 or colour masks),
// 24, and 32 (its fourth byte unused, or colour masks, with alpha when an
// alpha mask is given); RLE8 and RLE4, whose skipped pixels are left
// transparent; rows from the bottom or, with a negative height, from the
// top. Every read is bounds-checked and the size checked before anything
// is allocated; an index past the palette and a run past the picture are
// refused.

#include "screen/picture_import.h"

#include <cstdint>
#include <span>
#include <string>

namespace inkswap::cli {

// The picture of the BMP's bytes; false, with a reason that follows "a BMP
// picture " in a sentence, when they cannot be read.
bool ReadBmp(std::span<const std::uint8_t> bytes, PictureFrame& frame, std::string& reason);

} // namespace inkswap::cli
