/*
 * Reads a TAP file as a chain of blocks, each a two-byte little-endian length and then that many
 * bytes, and hands every block to ReadTapeBlock.
 */
#include "screen/tap_file.h"

#include "screen/byte_order.h"
#include "screen/tape_block.h"

namespace inkswap {

bool FindTapScreens(std::span<const std::uint8_t> file, FileScan& scan) {
    TapeScan tape{};
    std::size_t at = 0;
    while (at < file.size()) {
        const std::size_t left = file.size() - at;
        const std::size_t length = left < 2 ? left : ReadLittleEndian(file, at, 2);
        // A length that runs past the file counts as damage only if a ROM block was already seen.
        if (left < 2 || length > left - 2) {
            if (!tape.SawRomBlock) {
                return false; // no tape broke off here: these bytes are something else
            }
            scan.Damage = BlockPastEnd(at);
            break;
        }
        ReadTapeBlock(file, at + 2, length, tape);
        at += 2 + length;
    }
    scan.Screens = OfferedTapeScreens(tape);
    return true;
}

} // namespace inkswap
