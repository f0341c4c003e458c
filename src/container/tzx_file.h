#pragma once
// TZX tapes, up to version 1.20: the signature "ZXTape!" and 0x1A, the
// version, then blocks, each an ID byte and a body whose length follows a
// rule of its own. The data of standard speed (0x10), turbo speed (0x11)
// and pure data (0x14) blocks is a tape data block like a TAP block's; a
// custom information block (0x35) marked "Spectrum Screen " carries the
// tape's attached loading screen: a description, a border colour, then the
// 6,912 bytes. Every other block is skipped. A block whose length cannot be
// known (an unknown ID, or one cut short by the end of the file) is damage:
// the screens found before it still count.

#include "container/screen_file.h"

#include <cstdint>
#include <span>

namespace inkswap {

// Whether the bytes begin with the TZX signature.
bool HasTzxSignature(std::span<const std::uint8_t> file);

// Reads the bytes of a TZX tape (they have its signature) into scan; a
// version this reader does not know is refused there.
void FindTzxScreens(std::span<const std::uint8_t> file, FileScan& scan);

} // namespace inkswap
