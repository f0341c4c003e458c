/*
 * Routes a screen through ZX0, putting the bitmap in RCS order first when that packer is chosen
 * and back again after unpacking. It also looks packers up by kind or by key in the Packers table.
 */
#include "packing/screen_packer.h"

#include "packing/rcs_order.h"
#include "packing/zx0_packer.h"
#include "packing/zx0_unpacker.h"
#include "screen/count_text.h"
#include "screen/screen_image.h"

namespace inkswap {

const PackerInfo& InfoOf(Packer packer) {
    for (const PackerInfo& info : Packers) {
        if (info.Kind == packer) {
            return info;
        }
    }
    // Reached only for a kind not listed in Packers; the first entry is returned then.
    return Packers[0];
}

const PackerInfo* FindPacker(std::string_view key) {
    for (const PackerInfo& info : Packers) {
        // Exact, case-sensitive match against each key in table order.
        if (key == info.Key) {
            return &info;
        }
    }
    return nullptr;
}

std::vector<std::uint8_t> PackScreen(std::span<const std::uint8_t> screen, Packer packer) {
    if (packer == Packer::RcsZx0) {
        return PackZx0(ToRcsOrder(screen));
    }
    return PackZx0(screen);
}

std::size_t PackedScreenSize(std::span<const std::uint8_t> screen, Packer packer) {
    if (packer == Packer::RcsZx0) {
        return Zx0PackedSize(ToRcsOrder(screen));
    }
    return Zx0PackedSize(screen);
}

bool UnpackScreen(std::span<const std::uint8_t> stream, Packer packer,
                  std::vector<std::uint8_t>& screen, std::string& reason) {
    // Unpacking is capped at a full screen's size. The size check comes before the reorder,
    // because FromRcsOrder would return any other count unchanged.
    if (!UnpackZx0(stream, static_cast<std::size_t>(ScreenFileSize), screen, reason)) {
        return false;
    }
    if (screen.size() != static_cast<std::size_t>(ScreenFileSize) &&
        screen.size() != static_cast<std::size_t>(BitmapSize)) {
        reason = "it unpacks to " + WithThousands(screen.size()) + " bytes, not a screen";
        return false;
    }
    if (packer == Packer::RcsZx0) {
        screen = FromRcsOrder(screen);
    }
    return true;
}

} // namespace inkswap
