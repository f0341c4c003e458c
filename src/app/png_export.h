#pragma once
// Exporting the colour picture as a PNG image: 256 x 192, one pixel per
// Spectrum pixel (320 x 240 inside the border), in exactly the colours the
// colour view shows in the palette, without the highlight or the grid. The platform's own codec
// (the Windows Imaging Component) encodes it.

#include "screen/indexed_picture.h"

#include <cstdint>

namespace inkswap {

// Writes the picture of the screen in the look (its palette and border;
// the scale, the grid and the view are taken as 1, none and the colour
// view) as a PNG file, replacing the file in one step as Save does; false
// (the file as it was) when it could not be encoded or written completely.
bool ExportPng(const char* name, const std::uint8_t* screen, const PictureLook& look = {});

} // namespace inkswap
