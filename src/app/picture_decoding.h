#pragma once
// Pictures (PNG, GIF, BMP) decoded through the platform's imaging component
// (the Windows Imaging Component), for the screen layer's picture reading.
// Every frame comes as 32-bit colours with their opacity; a GIF comes as a
// viewer shows it: its first frame, and its second drawn over the first,
// each on the GIF's whole logical screen, where pixels no frame covers are
// not opaque.

#include "container/picture_file.h"

#include <cstdint>
#include <span>
#include <string>

namespace inkswap {

// A PictureDecoder: the picture's size is checked against
// LargestPictureSide, as its header declares it, before the component
// decodes anything, and as the component gives it before any pixel is
// copied.
bool DecodePicture(PictureKind kind, std::span<const std::uint8_t> bytes, DecodedPicture& picture,
                   std::string& reason);

// How the program reads pictures: this decoder, and the encoding a new
// screen is made with (Keep, which needs a screen to keep, is FewestInk).
PictureReading ProgramReading(ImportEncoding encoding);

} // namespace inkswap
