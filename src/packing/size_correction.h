#pragma once
// Correct for Size: the encoding of every cell (as it is, or swapped as a
// correction swaps it) and the bits nobody sees chosen so that the screen
// packs smaller with a packer, the picture unchanged in both FLASH phases.
//
// The bits nobody sees: the ink of a cell with no ink pixels and the
// paper of a cell with no paper pixels (when it does not flash: a
// flashing cell shows both), and BRIGHT where every colour shown is
// black. FLASH never changes. Cells whose ink equals their paper hide
// their bitmap, which a game may reveal later, so they keep their bitmap
// bytes and encoding unless cleanHidden frees them (then they show their
// one colour with any bitmap that packs smaller).

#include "packing/screen_packer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace inkswap {

struct SizeCorrection {
    std::vector<std::uint8_t> Screen; // 6,912 bytes
    std::size_t SizeBefore = 0;       // the packed size of the screen given
    std::size_t SizeAfter = 0;        // of Screen; never more than SizeBefore
    std::vector<std::uint16_t> Cells; // changed cells, y * 32 + x, in order
    bool Cancelled = false;
};

// Called between the search's steps with the steps done and their total;
// returning false cancels.
using SizeCorrectionProgress = std::function<bool(int done, int total)>;

// The screen with the smallest packed size the search finds for its look.
// When it finds nothing smaller, or is cancelled, Screen is the screen
// given, unchanged, with no cells (SizeAfter equal to SizeBefore).
SizeCorrection CorrectForSize(std::span<const std::uint8_t, 6912> screen, Packer packer,
                              bool cleanHidden, const SizeCorrectionProgress& progress = {});

} // namespace inkswap
