// Any bytes as a TAP tape. The reader must never read outside them, and
// what it finds must be what a walk over the blocks' lengths finds
// (tape_model.h): a whole tape when the blocks cover the bytes exactly; a
// damaged one, said so at the block that runs past the end, when they
// break off after a block the ROM saves; else not a tape, and nothing
// found. As screens every block of 6,912 data bytes before the break, of
// flag 0xFF first, then the custom loaders' ones, each named by a screen
// header right before it and marked when its checksum is wrong.

#include "container/screen_file.h"
#include "container/tap_file.h"
#include "fuzz_check.h"
#include "tape_model.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    inkswap::FileScan scan;
    const bool tape = inkswap::FindTapScreens(bytes, scan);
    fuzzsupport::ModelTape model;
    std::size_t at = 0;
    bool broken = false;
    while (at < size && !broken) {
        broken = size - at < 2 || fuzzsupport::Word(bytes, at) > size - at - 2;
        if (!broken) {
            model.DataBlock(bytes, at + 2, fuzzsupport::Word(bytes, at));
            at += 2 + fuzzsupport::Word(bytes, at);
        }
    }
    FUZZ_CHECK(tape == (!broken || model.SawRomBlock()));
    FUZZ_CHECK(scan.Machine == inkswap::SnapshotMachine::None);
    FUZZ_CHECK(scan.Unread.Kind == inkswap::RefusalKind::None);
    if (!tape) {
        FUZZ_CHECK(scan.Screens.empty() && scan.Damage.empty());
        return 0;
    }
    FUZZ_CHECK(scan.Damage.empty() == !broken);
    FUZZ_CHECK(!broken || fuzzsupport::SaysByte(scan.Damage, at));
    fuzzsupport::CheckTapeScreens(scan.Screens, model.Offered());
    return 0;
}
