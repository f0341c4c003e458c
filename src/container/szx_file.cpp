/*
 * Reads SZX snapshots: HasSzxSignature tests for the ZXST signature, and FindSzxScreens maps the
 * header's machine id to a machine. It then walks the chunks once, keeping the first RAMP of each
 * page and the port bytes of the first SPCR and SCLD, and hands the screen pages to OfferScreens.
 * RecodeSzxPage works the other way, writing an edited screen back into a compressed page and
 * rewriting its chunk length.
 */
#include "container/szx_file.h"

#include "container/byte_order.h"
#include "container/page_coding.h"
#include "container/snapshot_memory.h"
#include "screen/screen_image.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace inkswap {

namespace {

constexpr std::uint8_t Magic[] = {'Z', 'X', 'S', 'T'};
constexpr std::size_t HeaderSize = 8;
constexpr std::size_t MachineAt = 6;
constexpr std::size_t ChunkHeaderSize = 8; // its id, then its length
constexpr std::size_t PageHeaderSize = 3;  // a RAMP's flags and page number
constexpr std::uint32_t CompressedFlag = 0x0001;
constexpr std::uint8_t RampId[] = {'R', 'A', 'M', 'P'};
constexpr std::uint8_t SpcrId[] = {'S', 'P', 'C', 'R'};
constexpr std::uint8_t ScldId[] = {'S', 'C', 'L', 'D'};
constexpr std::size_t SpcrPortAt = 1;       // after the border colour
constexpr std::size_t ScldScreenPortAt = 1; // after port 0xF4

// The machines by their id in the header.
constexpr SnapshotMachine Machines[] = {
    SnapshotMachine::Spectrum16,     SnapshotMachine::Spectrum48,    SnapshotMachine::Spectrum128,
    SnapshotMachine::Plus2,          SnapshotMachine::Plus2A,        SnapshotMachine::Plus3,
    SnapshotMachine::Plus3e,         SnapshotMachine::Pentagon128,   SnapshotMachine::Tc2048,
    SnapshotMachine::Tc2068,         SnapshotMachine::Scorpion,      SnapshotMachine::SpectrumSe,
    SnapshotMachine::Ts2068,         SnapshotMachine::Pentagon512,   SnapshotMachine::Pentagon1024,
    SnapshotMachine::Spectrum48Ntsc, SnapshotMachine::Spectrum128Ke,
};

// The header id indexes this table directly, so any id past its 17 entries yields None, which
// FindSzxScreens refuses.
SnapshotMachine MachineOf(std::uint8_t id) {
    return id < std::size(Machines) ? Machines[id] : SnapshotMachine::None;
}

bool HasId(std::span<const std::uint8_t> file, std::size_t at, const std::uint8_t (&id)[4]) {
    return std::memcmp(file.data() + at, id, sizeof id) == 0;
}

// What the chunks say: the first RAMP of each page and the ports of the
// first SPCR and SCLD (0 without one). A chunk that runs past the file,
// or a page chunk too short for its header, is damage.
struct Chunks {
    // Indexed by the RAMP's page byte, so every value from 0 to 255 has a slot; a slot whose Data
    // is 0 has had no RAMP yet.
    SnapshotPage Pages[256];
    std::uint8_t Port = 0;
    std::uint8_t ScreenPort = 0;
    std::int8_t Border = -1;
};

void ReadPage(std::span<const std::uint8_t> file, std::size_t at, std::uint32_t length,
              Chunks& chunks) {
    const std::size_t data = at + ChunkHeaderSize;
    // The page number is the third byte of the chunk's data, after two flag bytes. A later RAMP
    // for a page already seen is ignored.
    SnapshotPage& page = chunks.Pages[file[data + 2]];
    if (page.Data != 0) {
        return;
    }
    const bool compressed = (ReadLittleEndian(file, data, 2) & CompressedFlag) != 0;
    // The page's bytes follow its 3-byte header. LengthAt points at the chunk's own length field
    // at at + 4, which RecodeSzxPage rewrites.
    page = {data + PageHeaderSize, length - PageHeaderSize,
            compressed ? PageCoding::Zlib : PageCoding::Stored, at + 4};
}

void ReadChunks(std::span<const std::uint8_t> file, Chunks& chunks, FileScan& scan) {
    bool portSeen = false;
    bool screenPortSeen = false;
    std::size_t at = HeaderSize;
    while (at < file.size()) {
        const std::size_t left = file.size() - at;
        // The length is read only when a whole chunk header remains. It is compared against left -
        // 8 rather than added to at, so a huge length cannot overflow the sum.
        const std::uint32_t length = left < ChunkHeaderSize ? 0 : ReadLittleEndian(file, at + 4, 4);
        if (left < ChunkHeaderSize || length > left - ChunkHeaderSize) {
            scan.Damage = "the chunk at byte " + WithThousands(at) + " runs past the end";
            return;
        }
        const std::size_t data = at + ChunkHeaderSize;
        if (HasId(file, at, RampId)) {
            if (length < PageHeaderSize) {
                scan.Damage = "the page chunk at byte " + WithThousands(at) + " is too short";
                return;
            }
            ReadPage(file, at, length, chunks);
        } else if (HasId(file, at, SpcrId) && !portSeen && length > SpcrPortAt) {
            chunks.Port = file[data + SpcrPortAt];
            chunks.Border = static_cast<std::int8_t>(file[data] & 7); // the ULA's border
            portSeen = true;
        } else if (HasId(file, at, ScldId) && !screenPortSeen && length > ScldScreenPortAt) {
            chunks.ScreenPort = file[data + ScldScreenPortAt];
            screenPortSeen = true;
        }
        at = data + length;
    }
}

} // namespace

bool HasSzxSignature(std::span<const std::uint8_t> file) {
    return file.size() >= sizeof Magic && HasId(file, 0, Magic);
}

void FindSzxScreens(std::span<const std::uint8_t> file, FileScan& scan) {
    if (file.size() < HeaderSize) {
        scan.Damage = "the file ends inside its SZX header";
        return;
    }
    scan.Machine = MachineOf(file[MachineAt]);
    if (scan.Machine == SnapshotMachine::None) {
        scan.Unread = {RefusalKind::NoScreen,
                       "holds no screen Inkswap can find: an SZX snapshot of machine " +
                           std::to_string(file[MachineAt]) + ", a machine Inkswap does not know"};
        return;
    }
    Chunks chunks;
    // Damage found while walking the chunks stops the walk but not the offer, so pages read before
    // it are still offered.
    ReadChunks(file, chunks, scan);
    scan.Border = chunks.Border;
    // Only a 128K-family machine reads bank 7 and the SPCR port. The other machines get the SCLD
    // screen byte, which a Timex machine uses to choose its display file and the rest ignore.
    const bool banks = ScreenMemoryOf(scan.Machine) == ScreenMemory::Banks5And7;
    OfferScreens(file,
                 {&chunks.Pages[NormalScreenBank],
                  banks ? &chunks.Pages[ShadowScreenBank] : nullptr,
                  banks ? chunks.Port : chunks.ScreenPort},
                 scan);
}

bool RecodeSzxPage(std::vector<std::uint8_t>& file, const ScreenEntry& entry,
                   const std::uint8_t* screen) {
    // entry must come from a compressed page. The whole page is inflated, the screen is
    // overwritten at ScreenAt, and the page is deflated again; if either step fails, the file is
    // left as it was.
    std::vector<std::uint8_t> page(entry.PageSize);
    if (!InflatePage(std::span<const std::uint8_t>(file).subspan(entry.Offset, entry.CodedLength),
                     page)) {
        return false;
    }
    std::memcpy(page.data() + entry.ScreenAt, screen, ScreenFileSize);
    const std::vector<std::uint8_t> recoded = DeflatePage(page);
    if (recoded.empty()) {
        return false;
    }
    const auto at = file.begin() + entry.Offset;
    file.erase(at, at + entry.CodedLength);
    file.insert(file.begin() + entry.Offset, recoded.begin(), recoded.end());
    // The new data can be longer or shorter than the old, so the chunk length becomes the 3-byte
    // page header plus the new size: for 5,000 recoded bytes, 3 + 5,000 = 5,003.
    WriteLittleEndian(file, entry.LengthAt, 4,
                      static_cast<std::uint32_t>(PageHeaderSize + recoded.size()));
    return true;
}

} // namespace inkswap
