#pragma once
// Random test data over a small alphabet, so that a packer finds repeats.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace inkswap {

// Bytes of the values 0 to alphabet - 1.
inline std::vector<std::uint8_t> RandomBytes(std::mt19937& random, std::size_t size, int alphabet) {
    std::uniform_int_distribution<int> byte(0, alphabet - 1);
    std::vector<std::uint8_t> data(size);
    for (std::uint8_t& value : data) {
        value = static_cast<std::uint8_t>(byte(random));
    }
    return data;
}

} // namespace inkswap
