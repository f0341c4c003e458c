#pragma once
// Copying the colour picture to the clipboard, as other programs paste it:
// a device-independent bitmap (CF_DIB) at the current zoom, in the palette
// and inside the border the window shows, 24 bits per pixel, without the
// highlight or the grid, FLASH cells in their plain phase.

#include "platform/win32/win32.h"
#include "screen/screen_renderer.h"

#include <cstdint>

namespace inkswap {

// Puts the picture on the clipboard for owner, at the look's zoom, in its
// palette and border (its grid and flash phase are not taken); false (the
// clipboard as it was, or emptied) when that could not be done.
bool CopyPicture(HWND owner, const std::uint8_t* screen, const ViewLook& look);

} // namespace inkswap
