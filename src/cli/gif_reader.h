#pragma once
// GIF pictures read from memory through giflib, record by record: the
// first frame drawn on a canvas of the logical screen's size, and of an
// animation the second frame as shown, drawn over what the first frame's
// disposal left, with its own place, colour map, transparency and
// interlacing. The frames after the second are not decoded. A pixel no
// frame gave a colour is left transparent; frames are clipped to the
// canvas; an index outside the frame's colour map is refused.

#include "screen/picture_import.h"

#include <cstdint>
#include <span>
#include <string>

namespace inkswap::cli {

// The frames of the GIF's bytes (one or two); false, with a reason that
// follows "a GIF picture " in a sentence, when they cannot be read or hold
// no frame. Bytes that end where a record would begin read as if the
// trailer were there.
bool ReadGif(std::span<const std::uint8_t> bytes, DecodedPicture& picture, std::string& reason);

} // namespace inkswap::cli
