#include "container/sna_file.h"

#include "container/byte_order.h"
#include "container/snapshot_memory.h"

#include <algorithm>
#include <utility>

namespace inkswap {

namespace {

constexpr std::size_t HeaderSize = 27;
constexpr std::size_t StackPointerAt = 23;
constexpr std::size_t InterruptModeAt = 25;
constexpr std::size_t BorderAt = 26;
constexpr std::size_t Size48 = HeaderSize + 3 * PageSize;
constexpr std::size_t PortAt = Size48 + 2; // after the program counter
constexpr std::size_t TrDosAt = Size48 + 3;
constexpr std::size_t RestAt = Size48 + 4; // the remaining banks
constexpr std::size_t Size128 = RestAt + 5 * PageSize;
constexpr std::size_t Size128Repeated = RestAt + 6 * PageSize;

// Where bank 7 lies in a 128K snapshot whose paged bank is `paged`.
std::size_t Bank7Offset(std::uint8_t paged) {
    if (paged == ShadowScreenBank) {
        return HeaderSize + 2 * PageSize;
    }
    std::size_t index = 0; // among the remaining banks, in ascending order
    for (std::uint8_t bank = 0; bank < ShadowScreenBank; ++bank) {
        if (bank != 5 && bank != 2 && bank != paged) {
            ++index;
        }
    }
    return RestAt + index * PageSize;
}

// A header no snapshot program writes: these bytes are something else.
bool IsPlausibleHeader(std::span<const std::uint8_t> file) {
    if (file[InterruptModeAt] > 2 || file[BorderAt] > 7) {
        return false;
    }
    if (file.size() == Size48) {
        // The program counter is kept on the stack, in the saved memory.
        const std::uint32_t stack = ReadLittleEndian(file, StackPointerAt, 2);
        return stack >= 0x4000 && stack != 0xFFFF;
    }
    return file[TrDosAt] <= 1;
}

} // namespace

bool FindSnaScreens(std::span<const std::uint8_t> file, FileScan& scan) {
    const bool sized =
        file.size() == Size48 || file.size() == Size128 || file.size() == Size128Repeated;
    if (!sized || !IsPlausibleHeader(file)) {
        return false;
    }
    scan.Border = static_cast<std::int8_t>(file[BorderAt]);
    if (file.size() == Size48) {
        scan.Machine = SnapshotMachine::Spectrum48;
        scan.Screens.push_back(StoredScreen(HeaderSize, -1));
        return true;
    }
    const std::uint8_t port = file[PortAt];
    const auto paged = static_cast<std::uint8_t>(port & 7);
    const bool repeated = paged == 2 || paged == 5;
    if (file.size() != (repeated ? Size128Repeated : Size128)) {
        return false;
    }
    scan.Machine = SnapshotMachine::Family128;
    ScreenEntry normal = StoredScreen(HeaderSize, NormalScreenBank);
    if (paged == NormalScreenBank) {
        // Bank 5 is saved again as the paged bank: both must hold the same.
        normal.CopyOffset = static_cast<std::uint32_t>(HeaderSize + 2 * PageSize);
        if (!std::equal(file.begin() + HeaderSize, file.begin() + HeaderSize + PageSize,
                        file.begin() + normal.CopyOffset)) {
            scan.Damage = "its two copies of bank 5 differ";
            return true;
        }
    }
    ScreenEntry shadow = StoredScreen(Bank7Offset(paged), ShadowScreenBank);
    const bool shadowShown = (port & ShadowScreenBit) != 0;
    scan.Screens.push_back(std::move(shadowShown ? shadow : normal));
    scan.Screens.push_back(std::move(shadowShown ? normal : shadow));
    return true;
}

} // namespace inkswap
