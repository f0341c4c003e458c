#pragma once
// PNG pictures read from memory through libpng: every colour type and bit
// depth, interlaced or not, a tRNS chunk as opacity, 16-bit samples cut to
// their high byte, and no gamma correction, so that colours come out as
// they are stored. Of an animated PNG the default image is read.

#include "screen/picture_import.h"

#include <cstdint>
#include <span>
#include <string>

namespace inkswap::cli {

// The picture of the PNG's bytes; false, with a reason that follows "a PNG
// picture " in a sentence, when they cannot be read. A palette index past
// the palette is refused.
bool ReadPng(std::span<const std::uint8_t> bytes, PictureFrame& frame, std::string& reason);

} // namespace inkswap::cli
