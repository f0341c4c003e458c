#include "container/tap_file.h"

#include "container/byte_order.h"
#include "container/tape_block.h"

namespace inkswap {

namespace {

// Whether a block the ROM saves (flag 0x00 or 0xFF, a flag and a checksum
// at least) with a right checksum lies wholly before `end`: bytes that
// break off after one are a damaged tape rather than something else.
// Asked only when the blocks break off.
bool HasRomBlockBefore(std::span<const std::uint8_t> file, std::size_t end) {
    for (std::size_t at = 0; at + 2 < end;) {
        const std::size_t length = ReadLittleEndian(file, at, 2);
        const std::span<const std::uint8_t> block = file.subspan(at + 2, length);
        if (length >= 2 && (block[0] == HeaderFlag || block[0] == DataFlag) &&
            BlockChecksum(block) == 0) {
            return true; // flag, data and a right checksum XOR to 0
        }
        at += 2 + length;
    }
    return false;
}

} // namespace

bool FindTapScreens(std::span<const std::uint8_t> file, FileScan& scan) {
    TapeScan tape{};
    std::size_t at = 0;
    while (at < file.size()) {
        const std::size_t left = file.size() - at;
        const std::size_t length = left < 2 ? left : ReadLittleEndian(file, at, 2);
        if (left < 2 || length > left - 2) {
            if (!HasRomBlockBefore(file, at)) {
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
