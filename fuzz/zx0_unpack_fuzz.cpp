// The ZX0 unpacker on any bytes under any limit (the first two bytes):
// it stays inside its buffers (the sanitizers watch), gives no more than
// the limit, and says why when it refuses. What it unpacks, the optimal
// packer packs into no more bytes than the stream had, and back.

#include "fuzz_check.h"
#include "packing/zx0_packer.h"
#include "packing/zx0_unpacker.h"

#include <span>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t limit = static_cast<std::size_t>(data[0] | data[1] << 8) % 8192;
    const std::span<const std::uint8_t> stream(data + 2, size - 2);
    std::vector<std::uint8_t> unpacked;
    std::string reason;
    const bool done = inkswap::UnpackZx0(stream, limit, unpacked, reason);
    FUZZ_CHECK(unpacked.size() <= limit);
    FUZZ_CHECK(done == reason.empty());
    if (!done) {
        return 0;
    }
    const std::vector<std::uint8_t> packed = inkswap::PackZx0(unpacked);
    FUZZ_CHECK(packed.size() <= stream.size());
    std::vector<std::uint8_t> again;
    FUZZ_CHECK(inkswap::UnpackZx0(packed, limit, again, reason));
    FUZZ_CHECK(again == unpacked);
    return 0;
}
