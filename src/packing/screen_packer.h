#pragma once
// The packers a screen can be written with: ZX0 on the screen's bytes as
// they are, or on the bytes in RCS order (which most often packs smaller).
// Each has a key for scripts and settings, a label for people and the
// extension its exports take.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace inkswap {

enum class Packer { Zx0, RcsZx0 };

struct PackerInfo {
    Packer Kind;
    const char* Key;       // "rcs+zx0"
    const char* Label;     // "RCS+ZX0"
    const char* Extension; // ".rcs.zx0"
};

inline constexpr PackerInfo Packers[] = {
    {Packer::Zx0, "zx0", "ZX0", ".zx0"},
    {Packer::RcsZx0, "rcs+zx0", "RCS+ZX0", ".rcs.zx0"},
};

const PackerInfo& InfoOf(Packer packer);

// The packer of a key (as written in Packers); null for no packer.
const PackerInfo* FindPacker(std::string_view key);

// A screen (6,912 bytes, or a 6,144-byte bitmap) packed, and the length
// of that without writing it.
std::vector<std::uint8_t> PackScreen(std::span<const std::uint8_t> screen, Packer packer);
std::size_t PackedScreenSize(std::span<const std::uint8_t> screen, Packer packer);

// A packed screen unpacked (to 6,912 or 6,144 bytes); false with the
// reason for anything else.
bool UnpackScreen(std::span<const std::uint8_t> stream, Packer packer,
                  std::vector<std::uint8_t>& screen, std::string& reason);

} // namespace inkswap
