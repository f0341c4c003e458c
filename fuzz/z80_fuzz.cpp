// Any bytes as a Z80 snapshot: as they come, or behind a header of the
// version the first byte picks (1: compressed; 2 and 3: the additional
// header, its hardware mode, ports 0x7FFD and 0xFF and the byte whose bit
// 7 modifies the hardware taken from the input), so that most inputs
// reach the memory. A model reads the version, the machine (a table of
// the hardware modes as libspectrum reads them) and the pages, and the
// reader must find the screens that follow (snapshot_check.h): it must
// refuse a machine the table does not know, and say damage where the file
// ends inside its header, where a page runs past the end (at that page),
// is numbered past 18 or is saved again. The input's bytes as a page's
// coding decode as a byte-at-a-time model decodes them, and every coded
// page codes back to a page that decodes the same.

#include "container/page_coding.h"
#include "container/screen_file.h"
#include "container/z80_file.h"
#include "fuzz_check.h"
#include "snapshot_check.h"

#include <array>
#include <span>
#include <vector>

namespace {

using fuzzsupport::ModelPage;
using inkswap::SnapshotMachine;

constexpr std::size_t HeaderSize = 30;
constexpr std::size_t Memory48 = 49152;
constexpr std::uint8_t EndMarker[] = {0x00, 0xED, 0xED, 0x00};
constexpr std::size_t StoredLength = 0xFFFF;
constexpr std::size_t LastPage = 18;

// The machine of each hardware mode in versions 2 and 3.
struct HardwareMode {
    std::uint8_t Mode;
    SnapshotMachine Version2;
    SnapshotMachine Version3;
};
constexpr HardwareMode HardwareModes[] = {
    {0, SnapshotMachine::Spectrum48, SnapshotMachine::Spectrum48},
    {1, SnapshotMachine::Spectrum48, SnapshotMachine::Spectrum48},
    {2, SnapshotMachine::Spectrum48, SnapshotMachine::Spectrum48},
    {3, SnapshotMachine::Spectrum128, SnapshotMachine::Spectrum48},
    {4, SnapshotMachine::Spectrum128, SnapshotMachine::Spectrum128},
    {5, SnapshotMachine::None, SnapshotMachine::Spectrum128},
    {6, SnapshotMachine::None, SnapshotMachine::Spectrum128},
    {7, SnapshotMachine::Plus3, SnapshotMachine::Plus3},
    {8, SnapshotMachine::Plus3, SnapshotMachine::Plus3},
    {9, SnapshotMachine::Pentagon128, SnapshotMachine::Pentagon128},
    {10, SnapshotMachine::Scorpion, SnapshotMachine::Scorpion},
    {12, SnapshotMachine::Plus2, SnapshotMachine::Plus2},
    {13, SnapshotMachine::Plus2A, SnapshotMachine::Plus2A},
    {14, SnapshotMachine::Tc2048, SnapshotMachine::Tc2048},
    {15, SnapshotMachine::Tc2068, SnapshotMachine::Tc2068},
    {128, SnapshotMachine::Ts2068, SnapshotMachine::Ts2068},
};

// What bit 7 of byte 37 makes of a machine; the others stay.
constexpr std::pair<SnapshotMachine, SnapshotMachine> Modified[] = {
    {SnapshotMachine::Spectrum48, SnapshotMachine::Spectrum16},
    {SnapshotMachine::Spectrum128, SnapshotMachine::Plus2},
    {SnapshotMachine::Plus3, SnapshotMachine::Plus2A},
};

SnapshotMachine MachineOf(int version, std::uint8_t mode, bool modified) {
    SnapshotMachine machine = SnapshotMachine::None;
    for (const HardwareMode& row : HardwareModes) {
        if (row.Mode == mode) {
            machine = version == 2 ? row.Version2 : row.Version3;
        }
    }
    for (const auto& [from, to] : Modified) {
        if (modified && machine == from) {
            return to;
        }
    }
    return machine;
}

std::size_t Word(std::span<const std::uint8_t> file, std::size_t at) {
    return file[at] | static_cast<std::size_t>(file[at + 1]) << 8;
}

// The run coding decoded a byte at a time, as the format describes it:
// false where the decoder must refuse (bytes left once the page is full
// among them).
bool ModelDecode(std::span<const std::uint8_t> coded, std::span<std::uint8_t> page) {
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < coded.size()) {
        if (out == page.size()) {
            return false;
        }
        if (in + 1 < coded.size() && coded[in] == 0xED && coded[in + 1] == 0xED) {
            if (in + 4 > coded.size() || out + coded[in + 2] > page.size()) {
                return false;
            }
            for (int i = 0; i < coded[in + 2]; ++i) {
                page[out++] = coded[in + 3];
            }
            in += 4;
        } else {
            page[out++] = coded[in++];
        }
    }
    return out == page.size();
}

// What the model makes of the bytes.
struct ModelZ80 {
    bool Snapshot = false;
    bool UnknownMachine = false;
    std::size_t PastEnd = 0; // the page that runs past the end; 0: none
    fuzzsupport::ModelMemory Memory;
};

// Version 1: 48 KiB from 16384, stored, or run-coded and then (usually)
// the end marker; only memory that decodes whole is a snapshot.
ModelZ80 ReadVersion1(std::span<const std::uint8_t> file) {
    ModelZ80 model;
    if ((file[29] & 3) == 3) {
        return model; // no interrupt mode 3
    }
    const std::uint8_t flags = file[12] == 0xFF ? 1 : file[12];
    std::span<const std::uint8_t> coded = file.subspan(HeaderSize);
    const bool compressed = (flags & 0x20) != 0;
    if (compressed && coded.size() >= 4 &&
        std::equal(coded.end() - 4, coded.end(), std::begin(EndMarker))) {
        coded = coded.first(coded.size() - 4);
    }
    std::vector<std::uint8_t> memory(Memory48);
    model.Snapshot = compressed ? ModelDecode(coded, memory) : coded.size() == Memory48;
    model.Memory.Machine = SnapshotMachine::Spectrum48;
    model.Memory.Low = {HeaderSize, coded.size(), compressed, 0, Memory48};
    return model;
}

// The pages of versions 2 and 3, each a length, a number and the bytes;
// the first page of a number counts.
void ReadPages(std::span<const std::uint8_t> file, std::size_t at, int version,
               std::array<ModelPage, 256>& pages, ModelZ80& model) {
    while (at < file.size()) {
        const std::size_t left = file.size() - at;
        const std::size_t length = left < 3 ? 0 : Word(file, at);
        const bool stored = version == 3 && length == StoredLength;
        const std::size_t bytes = stored ? fuzzsupport::PageBytes : length;
        if (left < 3 || bytes > left - 3) {
            model.PastEnd = at;
            model.Memory.Damaged = true;
            return;
        }
        const std::uint8_t number = file[at + 2];
        if (length == 0 && number == 0) {
            return; // what follows is an SLT extension's
        }
        model.Memory.Damaged = model.Memory.Damaged || number > LastPage || pages[number].Data != 0;
        if (pages[number].Data == 0) {
            pages[number] = {at + 3, bytes, !stored, at};
        }
        at += 3 + bytes;
    }
}

ModelZ80 ReadVersion2Or3(std::span<const std::uint8_t> file, int version) {
    ModelZ80 model;
    model.Snapshot = true;
    const std::size_t pagesAt = 32 + Word(file, 30);
    if (file.size() < pagesAt) {
        model.Memory.Damaged = true; // the header is cut: no machine, no screens
        return model;
    }
    fuzzsupport::ModelMemory& memory = model.Memory;
    memory.Machine = MachineOf(version, file[34], (file[37] & 0x80) != 0);
    model.UnknownMachine = memory.Machine == SnapshotMachine::None;
    std::array<ModelPage, 256> pages{};
    ReadPages(file, pagesAt, version, pages, model);
    switch (fuzzsupport::LayoutOf(memory.Machine)) {
    case fuzzsupport::Layout::Banks5And7:
        memory.Low = pages[3 + 5];
        memory.High = pages[3 + 7];
        memory.SecondShown = (file[35] & 0x08) != 0;
        break;
    case fuzzsupport::Layout::TwoDisplayFiles:
        memory.Low = pages[8];
        memory.SecondShown = (file[36] & 0x07) == 1;
        break;
    case fuzzsupport::Layout::OnePage:
        memory.Low = pages[8];
        break;
    }
    return model;
}

ModelZ80 ReadModel(std::span<const std::uint8_t> file) {
    if (file.size() < HeaderSize) {
        return {};
    }
    if (Word(file, 6) != 0) {
        return ReadVersion1(file);
    }
    const std::size_t extra = file.size() < 32 ? 0 : Word(file, 30);
    if (extra == 23) {
        return ReadVersion2Or3(file, 2);
    }
    return extra == 54 || extra == 55 ? ReadVersion2Or3(file, 3) : ModelZ80{};
}

std::vector<std::uint8_t> FileOf(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t choice = data[0] % 4;
    std::vector<std::uint8_t> file;
    if (choice == 1) {
        file.assign(30, 0);
        file[6] = 1;     // a program counter: version 1
        file[12] = 0x20; // compressed
    } else if (choice >= 2 && size >= 5) {
        const bool longer = (data[0] & 4) != 0; // version 3's additional header of 55 bytes
        file.assign(choice == 2 ? 55 : longer ? 87 : 86, 0);
        file[30] = choice == 2 ? 23 : longer ? 55 : 54;
        file[34] = data[1]; // the hardware mode
        file[35] = data[2]; // port 0x7FFD
        file[36] = data[3]; // port 0xFF of a Timex machine
        file[37] = data[4]; // bit 7: the hardware modified
        data += 4;
        size -= 4;
    }
    file.insert(file.end(), data + 1, data + size);
    return file;
}

// Any bytes as a page's run coding decode as the model decodes them.
void CheckDecoder(std::span<const std::uint8_t> coded, std::size_t size) {
    std::vector<std::uint8_t> page(size);
    std::vector<std::uint8_t> model(size);
    const bool decoded = inkswap::DecodeZ80Runs(coded, page);
    FUZZ_CHECK(decoded == ModelDecode(coded, model));
    FUZZ_CHECK(!decoded || page == model);
}

// Whether the run coding of every page decodes to the page again.
void CheckCoding(std::span<const std::uint8_t> file, const inkswap::ScreenEntry& entry) {
    if (entry.Coding == inkswap::PageCoding::Stored) {
        return;
    }
    std::vector<std::uint8_t> page(entry.PageSize);
    FUZZ_CHECK(ModelDecode(file.subspan(entry.Offset, entry.CodedLength), page));
    const std::vector<std::uint8_t> coded = inkswap::EncodeZ80Runs(page);
    std::vector<std::uint8_t> back(entry.PageSize);
    FUZZ_CHECK(ModelDecode(coded, back) && back == page);
}

inkswap::FileScan Find(std::span<const std::uint8_t> file) {
    inkswap::FileScan scan;
    inkswap::FindZ80Screens(file, scan);
    return scan;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    CheckDecoder(std::span(data + 1, size - 1), data[0] % 64);
    const std::vector<std::uint8_t> file = FileOf(data, size);
    inkswap::FileScan scan;
    const bool snapshot = inkswap::FindZ80Screens(file, scan);
    const ModelZ80 model = ReadModel(file);
    FUZZ_CHECK(snapshot == model.Snapshot);
    if (!snapshot) {
        FUZZ_CHECK(scan.Screens.empty() && scan.Damage.empty());
        return 0;
    }
    if (model.UnknownMachine) {
        FUZZ_CHECK(scan.Unread.Kind == inkswap::RefusalKind::NoScreen);
        FUZZ_CHECK(!scan.Unread.Reason.empty() && scan.Screens.empty() && scan.Damage.empty());
        return 0;
    }
    const fuzzsupport::Expected expected =
        fuzzsupport::CheckSnapshot(file, scan, model.Memory, inkswap::PageCoding::Z80Runs, 2, Find,
                                   ModelDecode, inkswap::RecodeZ80Page);
    FUZZ_CHECK(model.PastEnd == 0 || expected.Damaged ||
               fuzzsupport::SaysByte(scan.Damage, model.PastEnd));
    for (const inkswap::ScreenEntry& screen : scan.Screens) {
        CheckCoding(file, screen);
    }
    return 0;
}
