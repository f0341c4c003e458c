#pragma once
// Counts written for people to read.

#include <cstdint>
#include <string>

namespace inkswap {

// A count as people read it: 1,234,567.
std::string WithThousands(std::uint64_t count);

} // namespace inkswap
