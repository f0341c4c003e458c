// Any bytes as an SNA snapshot: cut or padded with zeros to one of the
// sizes the format has, or as they come, as the first byte's low bits
// say, and with the header made plausible when its bit 2 is set. The
// reader must never read outside the bytes and take exactly the sizes
// that hold a whole machine with a header a snapshot program writes
// (interrupt mode 0 to 2, border 0 to 7; 48K: the stack pointer at 16384
// or above and not 0xFFFF; 128K: a TR-DOS flag of 0 or 1), a 48K one as a
// Spectrum 48K and a 128K one as the 128K family. It must find bank 7
// where a model of the 128K layout puts it: banks 5, 2 and the paged one,
// then the others in ascending order after the 4 bytes of the program
// counter, the port and the TR-DOS flag. Bank 5 paged lies there twice:
// two copies that differ are damage, and then no screen is found.

#include "container/screen_file.h"
#include "container/sna_file.h"
#include "fuzz_check.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

constexpr std::size_t Header = 27;
constexpr std::size_t Bank = 16384;
constexpr std::size_t Size48 = Header + 3 * Bank;
constexpr std::size_t Sizes[] = {Size48, Size48 + 4 + 5 * Bank, Size48 + 4 + 6 * Bank};
constexpr std::size_t StackPointerAt = 23;
constexpr std::size_t InterruptModeAt = 25;
constexpr std::size_t BorderAt = 26;
constexpr std::size_t PortAt = Size48 + 2;
constexpr std::size_t TrDosAt = Size48 + 3;
constexpr std::uint8_t MakePlausible = 0x04;

std::size_t ModelBank7(std::uint8_t paged) {
    std::vector<std::uint8_t> order = {5, 2, paged};
    for (std::uint8_t bank = 0; bank < 8; ++bank) {
        if (std::find(order.begin(), order.end(), bank) == order.end()) {
            order.push_back(bank);
        }
    }
    const auto at =
        static_cast<std::size_t>(std::find(order.begin(), order.end(), 7) - order.begin());
    return at < 3 ? Header + at * Bank : Size48 + 4 + (at - 3) * Bank;
}

std::size_t StackPointer(const std::vector<std::uint8_t>& file) {
    return file[StackPointerAt] | static_cast<std::size_t>(file[StackPointerAt + 1]) << 8;
}

// The header's fields brought into the ranges a snapshot program writes.
void Plausible(std::vector<std::uint8_t>& file) {
    if (file.size() < Header) {
        return;
    }
    file[InterruptModeAt] %= 3;
    file[BorderAt] %= 8;
    file[StackPointerAt + 1] |= 0x40;
    if (StackPointer(file) == 0xFFFF) {
        file[StackPointerAt] = 0xFE;
    }
    if (file.size() > TrDosAt) {
        file[TrDosAt] %= 2;
    }
}

bool IsPlausible(const std::vector<std::uint8_t>& file) {
    if (file[InterruptModeAt] > 2 || file[BorderAt] > 7) {
        return false;
    }
    if (file.size() == Size48) {
        return StackPointer(file) >= 0x4000 && StackPointer(file) != 0xFFFF;
    }
    return file[TrDosAt] <= 1;
}

// Whether the reader found a whole 128K snapshot as the model lays it out.
void Check128(const std::vector<std::uint8_t>& file, const inkswap::FileScan& scan) {
    const std::uint8_t port = file[PortAt];
    const auto paged = static_cast<std::uint8_t>(port & 7);
    const std::size_t copy = Header + 2 * Bank;
    FUZZ_CHECK(scan.Machine == inkswap::SnapshotMachine::Family128);
    const bool copiesDiffer =
        paged == 5 && !std::equal(file.begin() + Header, file.begin() + Header + Bank,
                                  file.begin() + static_cast<std::ptrdiff_t>(copy));
    FUZZ_CHECK(scan.Damage.empty() == !copiesDiffer);
    if (copiesDiffer) {
        FUZZ_CHECK(scan.Screens.empty());
        return;
    }
    FUZZ_CHECK(scan.Screens.size() == 2);
    const bool shadow = (port & 0x08) != 0;
    const inkswap::ScreenEntry& bank5 = scan.Screens[shadow ? 1 : 0];
    const inkswap::ScreenEntry& bank7 = scan.Screens[shadow ? 0 : 1];
    FUZZ_CHECK(bank5.Bank == 5 && bank5.Offset == Header);
    FUZZ_CHECK(bank5.CopyOffset == (paged == 5 ? copy : 0));
    FUZZ_CHECK(bank7.CopyOffset == 0);
    FUZZ_CHECK(bank7.Bank == 7 && bank7.Offset == ModelBank7(paged));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::vector<std::uint8_t> file(data + 1, data + size);
    if (data[0] % 4 != 0) {
        file.resize(Sizes[data[0] % 4 - 1], 0);
    }
    if ((data[0] & MakePlausible) != 0) {
        Plausible(file);
    }
    inkswap::FileScan scan;
    const bool found = inkswap::FindSnaScreens(file, scan);
    FUZZ_CHECK(scan.Unread.Kind == inkswap::RefusalKind::None);
    const bool sized =
        std::find(std::begin(Sizes), std::end(Sizes), file.size()) != std::end(Sizes);
    const auto paged = sized && file.size() != Size48 ? file[PortAt] & 7 : 0;
    const bool repeated = paged == 2 || paged == 5; // that bank lies in the file twice
    const bool whole = sized && (file.size() == Size48 || file.size() == Sizes[repeated ? 2 : 1]);
    if (!whole || !IsPlausible(file)) {
        FUZZ_CHECK(!found && scan.Screens.empty() && scan.Damage.empty());
        return 0;
    }
    FUZZ_CHECK(found);
    for (const inkswap::ScreenEntry& screen : scan.Screens) {
        FUZZ_CHECK(screen.Coding == inkswap::PageCoding::Stored && !screen.Checksummed);
        FUZZ_CHECK(!screen.Custom && screen.ScreenAt == 0);
    }
    if (file.size() != Size48) {
        Check128(file, scan);
        return 0;
    }
    FUZZ_CHECK(scan.Machine == inkswap::SnapshotMachine::Spectrum48 && scan.Damage.empty());
    FUZZ_CHECK(scan.Screens.size() == 1 && scan.Screens[0].Offset == Header);
    FUZZ_CHECK(scan.Screens[0].Bank == -1 && scan.Screens[0].CopyOffset == 0);
    return 0;
}
