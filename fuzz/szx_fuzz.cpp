// Any bytes as an SZX snapshot: as they come, or as the chunks behind a
// "ZXST" header whose machine the first byte picks, so that most inputs
// reach the chunks. The reader is only given bytes with the signature. A
// model reads the machine (libspectrum's numbering) and walks the chunks:
// the first RAMP of each page, the port 0x7FFD of the first SPCR and the
// screen mode (port 0xFF) of the first SCLD that hold them, and it stops
// at a chunk that runs past the end or a RAMP too short for its header,
// which is damage said at that chunk. The reader must say damage where
// the file ends inside its header, refuse a machine the model does not
// know, and find the screens that follow (snapshot_check.h), zlib itself
// inflating the pages; it must never read outside the bytes nor inflate
// past a page.

#include "container/page_coding.h"
#include "container/screen_file.h"
#include "container/szx_file.h"
#include "fuzz_check.h"
#include "snapshot_check.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <span>
#include <vector>

namespace {

using inkswap::SnapshotMachine;

constexpr std::size_t HeaderSize = 8;
constexpr std::size_t ChunkHeaderSize = 8;
constexpr std::size_t PageHeaderSize = 3;
constexpr std::uint8_t NoMachineAbove = 0xF0; // a first byte from here: the bytes as they come

// The machines by their number in the header.
constexpr SnapshotMachine Machines[] = {
    SnapshotMachine::Spectrum16,     SnapshotMachine::Spectrum48,    SnapshotMachine::Spectrum128,
    SnapshotMachine::Plus2,          SnapshotMachine::Plus2A,        SnapshotMachine::Plus3,
    SnapshotMachine::Plus3e,         SnapshotMachine::Pentagon128,   SnapshotMachine::Tc2048,
    SnapshotMachine::Tc2068,         SnapshotMachine::Scorpion,      SnapshotMachine::SpectrumSe,
    SnapshotMachine::Ts2068,         SnapshotMachine::Pentagon512,   SnapshotMachine::Pentagon1024,
    SnapshotMachine::Spectrum48Ntsc, SnapshotMachine::Spectrum128Ke,
};

std::size_t Number(std::span<const std::uint8_t> file, std::size_t at, int count) {
    std::size_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | file[at + static_cast<std::size_t>(i)];
    }
    return value;
}

bool IsChunk(std::span<const std::uint8_t> file, std::size_t at, const char* id) {
    return std::memcmp(file.data() + at, id, 4) == 0;
}

// zlib's own inflating of a whole page: the stream must end exactly there.
bool Inflate(std::span<const std::uint8_t> coded, std::span<std::uint8_t> page) {
    uLongf length = page.size();
    uLong used = coded.size();
    return uncompress2(page.data(), &length, coded.data(), &used) == Z_OK && length == page.size();
}

struct ModelSzx {
    bool UnknownMachine = false;
    std::size_t DamageAt = 0; // the chunk the walk stopped at; 0: none
    fuzzsupport::ModelMemory Memory;
};

// The chunks' pages and ports, up to a chunk that cannot be read.
ModelSzx ReadModel(std::span<const std::uint8_t> file) {
    ModelSzx model;
    const std::uint8_t machine = file[6];
    model.UnknownMachine = machine >= std::size(Machines);
    if (model.UnknownMachine) {
        return model;
    }
    fuzzsupport::ModelMemory& memory = model.Memory;
    memory.Machine = Machines[machine];
    std::array<fuzzsupport::ModelPage, 256> pages{};
    int port = -1;
    int screenPort = -1;
    for (std::size_t at = HeaderSize; at < file.size();) {
        const std::size_t left = file.size() - at;
        const std::size_t length = left < ChunkHeaderSize ? 0 : Number(file, at + 4, 4);
        const bool ramp = left >= ChunkHeaderSize && IsChunk(file, at, "RAMP");
        if (left < ChunkHeaderSize || length > left - ChunkHeaderSize ||
            (ramp && length < PageHeaderSize)) {
            model.DamageAt = at;
            memory.Damaged = true;
            break;
        }
        const std::size_t data = at + ChunkHeaderSize;
        if (ramp && pages[file[data + 2]].Data == 0) {
            pages[file[data + 2]] = {data + PageHeaderSize, length - PageHeaderSize,
                                     (file[data] & 1) != 0, at + 4};
        }
        if (IsChunk(file, at, "SPCR") && port < 0 && length > 1) {
            port = file[data + 1];
        }
        if (IsChunk(file, at, "SCLD") && screenPort < 0 && length > 1) {
            screenPort = file[data + 1];
        }
        at = data + length;
    }
    memory.Low = pages[5];
    if (fuzzsupport::LayoutOf(memory.Machine) == fuzzsupport::Layout::Banks5And7) {
        memory.High = pages[7];
        memory.SecondShown = port >= 0 && (port & 0x08) != 0;
    } else {
        memory.SecondShown =
            fuzzsupport::LayoutOf(memory.Machine) == fuzzsupport::Layout::TwoDisplayFiles &&
            screenPort >= 0 && (screenPort & 0x07) == 1;
    }
    return model;
}

inkswap::FileScan Find(std::span<const std::uint8_t> file) {
    inkswap::FileScan scan;
    inkswap::FindSzxScreens(file, scan);
    return scan;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::vector<std::uint8_t> file;
    if (data[0] < NoMachineAbove) {
        file = {'Z', 'X', 'S', 'T', 1, 4, static_cast<std::uint8_t>(data[0] % 18), 0};
    }
    file.insert(file.end(), data + 1, data + size);
    const bool signature = file.size() >= 4 && std::memcmp(file.data(), "ZXST", 4) == 0;
    FUZZ_CHECK(inkswap::HasSzxSignature(file) == signature);
    if (!signature) {
        return 0;
    }
    const inkswap::FileScan scan = Find(file);
    if (file.size() < HeaderSize) {
        FUZZ_CHECK(!scan.Damage.empty() && scan.Screens.empty());
        FUZZ_CHECK(scan.Unread.Kind == inkswap::RefusalKind::None);
        return 0;
    }
    const ModelSzx model = ReadModel(file);
    if (model.UnknownMachine) {
        FUZZ_CHECK(scan.Unread.Kind == inkswap::RefusalKind::NoScreen);
        FUZZ_CHECK(!scan.Unread.Reason.empty() && scan.Screens.empty() && scan.Damage.empty());
        return 0;
    }
    const fuzzsupport::Expected expected =
        fuzzsupport::CheckSnapshot(file, scan, model.Memory, inkswap::PageCoding::Zlib, 4, Find,
                                   Inflate, inkswap::RecodeSzxPage);
    FUZZ_CHECK(model.DamageAt == 0 || expected.Damaged ||
               fuzzsupport::SaysByte(scan.Damage, model.DamageAt));
    return 0;
}
