// Any bytes (up to 4 KiB) packed with ZX0: the stream unpacks to them
// within a limit of their own length, and the size found without the
// stream is the stream's.

#include "fuzz_check.h"
#include "packing/zx0_packer.h"
#include "packing/zx0_unpacker.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, std::min<std::size_t>(size, 4096));
    const std::vector<std::uint8_t> stream = inkswap::PackZx0(input);
    FUZZ_CHECK(inkswap::Zx0PackedSize(input) == stream.size());
    std::vector<std::uint8_t> unpacked;
    std::string reason;
    FUZZ_CHECK(inkswap::UnpackZx0(stream, input.size(), unpacked, reason));
    FUZZ_CHECK(std::equal(unpacked.begin(), unpacked.end(), input.begin(), input.end()));
    return 0;
}
