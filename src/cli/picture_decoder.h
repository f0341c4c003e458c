#pragma once
// The command-line tool's picture decoder: PNG through libpng, GIF through
// giflib and BMP through a reader of our own, each giving the picture's
// frames as PicturePixels (of a GIF the first two, each as shown). Sizes
// are checked against LargestPictureSide before anything is allocated for
// the pixels.

#include "container/file_signature.h"
#include "screen/picture_import.h"

#include <cstdint>
#include <span>
#include <string>

namespace inkswap::cli {

// A PictureDecoder (screen/picture_file.h): false, with a reason that
// follows "a PNG picture " in a sentence ("that cannot be decoded: ...",
// "larger than 8,192 x 8,192 pixels", "with no frame"), when the bytes are
// not a picture of the kind that can be read.
bool DecodePicture(PictureKind kind, std::span<const std::uint8_t> bytes, DecodedPicture& picture,
                   std::string& reason);

} // namespace inkswap::cli
