#pragma once
// The ZX0 unpacker (version 2, forwards; the format is described in
// zx0_packer.h). Nothing is read or written outside the stream and the
// output, whatever the stream holds: a stream that ends early, a copy that
// reaches before the start of the output, an output that would grow past
// its limit, an offset or length beyond the format's, and bytes after the
// end marker are refused with a short reason for the user. An empty stream
// unpacks to no bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace inkswap {

// Unpacks the stream into out (replaced). False with the reason when the
// stream is refused; out then holds what was unpacked before the fault.
bool UnpackZx0(std::span<const std::uint8_t> stream, std::size_t limit,
               std::vector<std::uint8_t>& out, std::string& reason);

} // namespace inkswap
