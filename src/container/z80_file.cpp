#include "container/z80_file.h"

#include "container/byte_order.h"
#include "container/page_coding.h"
#include "container/snapshot_memory.h"
#include "screen/screen_image.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace inkswap {

namespace {

constexpr std::size_t HeaderSize = 30;
constexpr std::size_t ProgramCounterAt = 6;
constexpr std::size_t FlagsAt = 12;
constexpr std::uint8_t CompressedFlag = 0x20;
constexpr std::size_t InterruptModeAt = 29;
constexpr std::size_t ExtraLengthAt = 30;
constexpr std::size_t HardwareAt = 34;
constexpr std::size_t PortAt = 35;
constexpr std::size_t TimexScreenPortAt = 36;
constexpr std::size_t ModifiedHardwareAt = 37;
constexpr std::uint8_t ModifiedHardware = 0x80;
constexpr std::size_t Memory48 = 3 * PageSize;
constexpr std::uint32_t StoredLength = 0xFFFF;
constexpr std::uint8_t ScreenPage48 = 8;  // 16384..32767
constexpr std::uint8_t FirstBankPage = 3; // a 128K machine's bank 0
constexpr std::uint8_t LastPage = 18;

// The machine of a hardware mode in the version's numbering: modes 3 and 4
// mean 128K machines in version 2 and a 48K and a 128K one in version 3.
SnapshotMachine MachineOf(int version, std::uint8_t mode) {
    switch (mode) {
    case 0: // 48K
    case 1: // 48K with Interface 1
    case 2: // 48K with a SamRam
        return SnapshotMachine::Spectrum48;
    case 3: // version 2: 128K; version 3: 48K with an MGT disk interface
        return version == 2 ? SnapshotMachine::Spectrum128 : SnapshotMachine::Spectrum48;
    case 4: // version 2: 128K with Interface 1; version 3: 128K
        return SnapshotMachine::Spectrum128;
    case 5: // version 3: 128K with Interface 1
    case 6: // version 3: 128K with an MGT disk interface
        return version == 2 ? SnapshotMachine::None : SnapshotMachine::Spectrum128;
    case 7: // +3
    case 8: // +3, as some writers number it
        return SnapshotMachine::Plus3;
    case 9:
        return SnapshotMachine::Pentagon128;
    case 10:
        return SnapshotMachine::Scorpion;
    case 12:
        return SnapshotMachine::Plus2;
    case 13:
        return SnapshotMachine::Plus2A;
    case 14:
        return SnapshotMachine::Tc2048;
    case 15:
        return SnapshotMachine::Tc2068;
    case 128:
        return SnapshotMachine::Ts2068;
    default:
        return SnapshotMachine::None;
    }
}

// The machine bit 7 of byte 37 makes of the one the mode names.
SnapshotMachine Modified(SnapshotMachine machine) {
    switch (machine) {
    case SnapshotMachine::Spectrum48:
        return SnapshotMachine::Spectrum16;
    case SnapshotMachine::Spectrum128:
        return SnapshotMachine::Plus2;
    case SnapshotMachine::Plus3:
        return SnapshotMachine::Plus2A;
    default:
        return machine;
    }
}

int VersionOf(std::span<const std::uint8_t> file) {
    if (file.size() < HeaderSize || ReadLittleEndian(file, ProgramCounterAt, 2) != 0) {
        return 1;
    }
    if (file.size() < ExtraLengthAt + 2) {
        return 0;
    }
    const std::uint32_t extra = ReadLittleEndian(file, ExtraLengthAt, 2);
    return extra == 23 ? 2 : extra == 54 || extra == 55 ? 3 : 0;
}

bool FindVersion1Screen(std::span<const std::uint8_t> file, FileScan& scan) {
    if (file.size() < HeaderSize || (file[InterruptModeAt] & 3) == 3) {
        return false;
    }
    const std::uint8_t flags = file[FlagsAt] == 0xFF ? 1 : file[FlagsAt];
    std::span<const std::uint8_t> coded = file.subspan(HeaderSize);
    if ((flags & CompressedFlag) == 0) {
        if (coded.size() != Memory48) {
            return false;
        }
        scan.Machine = SnapshotMachine::Spectrum48;
        scan.Screens.push_back(StoredScreen(HeaderSize, -1));
        return true;
    }
    if (coded.size() >= std::size(Z80EndMarker) &&
        std::equal(std::begin(Z80EndMarker), std::end(Z80EndMarker),
                   coded.end() - std::size(Z80EndMarker))) {
        coded = coded.first(coded.size() - std::size(Z80EndMarker));
    }
    // Without a signature, only memory that decodes whole says that these
    // bytes are a snapshot: a cut one cannot be told from anything else.
    std::vector<std::uint8_t> memory(Memory48);
    if (!DecodeZ80Runs(coded, memory)) {
        return false;
    }
    scan.Machine = SnapshotMachine::Spectrum48;
    ScreenEntry entry = StoredScreen(HeaderSize, -1);
    entry.Coding = PageCoding::Z80Runs;
    entry.CodedLength = static_cast<std::uint32_t>(coded.size());
    entry.PageSize = Memory48;
    entry.Decoded.assign(memory.begin(), memory.begin() + ScreenFileSize);
    scan.Screens.push_back(std::move(entry));
    return true;
}

// The pages of a version 2 or 3 snapshot by number; the first of a number
// counts. A page that runs past the end, a number no page has or a page
// saved twice is the file's damage.
void ReadPages(std::span<const std::uint8_t> file, std::size_t at, int version,
               std::vector<SnapshotPage>& pages, FileScan& scan) {
    pages.assign(256, SnapshotPage{});
    while (at < file.size()) {
        const std::size_t left = file.size() - at;
        const std::uint32_t length = left < 3 ? 0 : ReadLittleEndian(file, at, 2);
        const bool stored = version == 3 && length == StoredLength;
        const std::size_t bytes = stored ? PageSize : length;
        if (left < 3 || bytes > left - 3) {
            scan.Damage = "the page at byte " + WithThousands(at) + " runs past the end";
            return;
        }
        const std::uint8_t number = file[at + 2];
        if (length == 0 && number == 0) {
            return; // an SLT extension follows
        }
        SnapshotPage& page = pages[number];
        if (number > LastPage || page.Data != 0) {
            scan.Damage =
                "the page at byte " + WithThousands(at) +
                (number > LastPage ? " has a number no page has" : " saves a page saved before");
        }
        if (page.Data == 0) {
            page = {at + 3, bytes, stored ? PageCoding::Stored : PageCoding::Z80Runs, at};
        }
        at += 3 + bytes;
    }
}

bool FindPagedScreens(std::span<const std::uint8_t> file, int version, FileScan& scan) {
    const std::size_t pagesAt = ExtraLengthAt + 2 + ReadLittleEndian(file, ExtraLengthAt, 2);
    if (file.size() < pagesAt) {
        scan.Damage = "the file ends inside its header";
        return true;
    }
    const std::uint8_t mode = file[HardwareAt];
    scan.Machine = MachineOf(version, mode);
    if (scan.Machine == SnapshotMachine::None) {
        scan.Unread = {RefusalKind::NoScreen,
                       "holds no screen Inkswap can find: a Z80 snapshot of hardware mode " +
                           std::to_string(mode) + ", a machine Inkswap does not know"};
        return true;
    }
    if ((file[ModifiedHardwareAt] & ModifiedHardware) != 0) {
        scan.Machine = Modified(scan.Machine);
    }
    std::vector<SnapshotPage> pages;
    ReadPages(file, pagesAt, version, pages, scan);
    if (ScreenMemoryOf(scan.Machine) == ScreenMemory::Banks5And7) {
        OfferScreens(file,
                     {&pages[FirstBankPage + NormalScreenBank],
                      &pages[FirstBankPage + ShadowScreenBank], file[PortAt]},
                     scan);
    } else {
        OfferScreens(file, {&pages[ScreenPage48], nullptr, file[TimexScreenPortAt]}, scan);
    }
    return true;
}

} // namespace

bool FindZ80Screens(std::span<const std::uint8_t> file, FileScan& scan) {
    const int version = VersionOf(file);
    if (file.size() > FlagsAt) {
        // Bits 1 to 3 of the flags; 0xFF there stands for 1, as in version 1.
        const std::uint8_t flags = file[FlagsAt] == 0xFF ? 1 : file[FlagsAt];
        scan.Border = static_cast<std::int8_t>(flags >> 1 & 7);
    }
    switch (version) {
    case 1:
        return FindVersion1Screen(file, scan);
    case 2:
    case 3:
        return FindPagedScreens(file, version, scan);
    default:
        return false;
    }
}

bool RecodeZ80Page(std::vector<std::uint8_t>& file, const ScreenEntry& entry,
                   const std::uint8_t* screen) {
    std::vector<std::uint8_t> page(entry.PageSize);
    const std::span<const std::uint8_t> coded =
        std::span<const std::uint8_t>(file).subspan(entry.Offset, entry.CodedLength);
    if (!DecodeZ80Runs(coded, page)) {
        return false;
    }
    std::memcpy(page.data() + entry.ScreenAt, screen, ScreenFileSize);
    std::vector<std::uint8_t> recoded = EncodeZ80Runs(page);
    std::uint32_t length = static_cast<std::uint32_t>(recoded.size());
    if (entry.LengthAt != 0 && VersionOf(file) == 3 && recoded.size() >= PageSize) {
        recoded = page; // coding would not make it smaller: stored, as version 3 allows
        length = StoredLength;
    }
    const auto at = file.begin() + entry.Offset;
    file.erase(at, at + entry.CodedLength);
    file.insert(file.begin() + entry.Offset, recoded.begin(), recoded.end());
    if (entry.LengthAt != 0) {
        WriteLittleEndian(file, entry.LengthAt, 2, length);
    }
    return true;
}

} // namespace inkswap
