#pragma once
// What the snapshot fuzz targets check of a snapshot's screens. Each
// target reads the machine and the pages that hold its screens from the
// bytes its own way; the screens a reader must offer follow from them
// here: of a 16K or 48K machine the one in the page at 16384, of a Timex
// machine the two display files in that page (at 0 and 8,192), of the
// 128K family those of banks 5 and 7, the one the machine shows first. A
// page the file does not hold gives none; one that does not decode to its
// size (or a stored one of another size) gives none and is damage. Then
// every screen found decodes from its bytes, by the target's own decoder,
// to the screen the reader gave, and coded again with another screen in
// it the file reads back with that screen and the others as they were,
// changed only in the page and its length.

#include "container/screen_file.h"
#include "container/snapshot_machine.h"
#include "fuzz_check.h"
#include "screen/screen_image.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace fuzzsupport {

constexpr std::size_t ScreenBytes = inkswap::ScreenFileSize;
constexpr std::size_t PageBytes = 16384;
constexpr std::uint32_t SecondDisplay = 8192;

enum class Layout : std::uint8_t { OnePage, TwoDisplayFiles, Banks5And7 };

// Where a machine keeps its screens.
inline Layout LayoutOf(inkswap::SnapshotMachine machine) {
    using inkswap::SnapshotMachine;
    switch (machine) {
    case SnapshotMachine::Spectrum16:
    case SnapshotMachine::Spectrum48:
    case SnapshotMachine::Spectrum48Ntsc:
        return Layout::OnePage;
    case SnapshotMachine::Tc2048:
    case SnapshotMachine::Tc2068:
    case SnapshotMachine::Ts2068:
        return Layout::TwoDisplayFiles;
    default:
        return Layout::Banks5And7;
    }
}

// A page of memory as a target's model found it in the file.
struct ModelPage {
    std::size_t Data = 0; // where its bytes lie; 0: not in the file
    std::size_t Length = 0;
    bool Coded = false;
    std::size_t LengthAt = 0; // where its length is kept; 0: nowhere
    std::size_t Size = PageBytes;
};

// The machine and the pages its screens lie in: the page at 16384 (or
// bank 5) and bank 7, whether the machine shows the second screen, and
// whether the walk over the file found damage on the way.
struct ModelMemory {
    inkswap::SnapshotMachine Machine = inkswap::SnapshotMachine::None;
    ModelPage Low;
    ModelPage High;
    bool SecondShown = false;
    bool Damaged = false;
};

struct Expected {
    std::vector<inkswap::ScreenEntry> Screens;
    bool Damaged = false;
};

// A page's coding decoded into the whole page; false when it does not fit.
using Decode = bool (*)(std::span<const std::uint8_t>, std::span<std::uint8_t>);
using Find = inkswap::FileScan (*)(std::span<const std::uint8_t>);
using Recode = bool (*)(std::vector<std::uint8_t>&, const inkswap::ScreenEntry&,
                        const std::uint8_t*);

inline std::optional<inkswap::ScreenEntry> ScreenIn(std::span<const std::uint8_t> file,
                                                    const ModelPage& page, std::int8_t bank,
                                                    std::uint32_t at, inkswap::PageCoding coding,
                                                    Decode decode, bool& damaged) {
    if (page.Data == 0) {
        return std::nullopt;
    }
    inkswap::ScreenEntry entry{};
    entry.Bank = bank;
    entry.ScreenAt = at;
    entry.LengthAt = static_cast<std::uint32_t>(page.LengthAt);
    if (!page.Coded) {
        damaged = damaged || page.Length != page.Size;
        entry.Offset = static_cast<std::uint32_t>(page.Data + at);
        return page.Length == page.Size ? std::optional(entry) : std::nullopt;
    }
    std::vector<std::uint8_t> decoded(page.Size);
    if (!decode(file.subspan(page.Data, page.Length), decoded)) {
        damaged = true;
        return std::nullopt;
    }
    entry.Offset = static_cast<std::uint32_t>(page.Data);
    entry.Coding = coding;
    entry.CodedLength = static_cast<std::uint32_t>(page.Length);
    entry.PageSize = static_cast<std::uint32_t>(page.Size);
    entry.Decoded.assign(decoded.begin() + at, decoded.begin() + at + ScreenBytes);
    return entry;
}

// The screens the memory holds, in the order they are offered.
inline Expected ExpectedScreens(std::span<const std::uint8_t> file, const ModelMemory& memory,
                                inkswap::PageCoding coding, Decode decode) {
    Expected expected;
    std::optional<inkswap::ScreenEntry> first;
    std::optional<inkswap::ScreenEntry> second;
    switch (LayoutOf(memory.Machine)) {
    case Layout::OnePage:
        first = ScreenIn(file, memory.Low, -1, 0, coding, decode, expected.Damaged);
        break;
    case Layout::TwoDisplayFiles:
        first = ScreenIn(file, memory.Low, -1, 0, coding, decode, expected.Damaged);
        second = ScreenIn(file, memory.Low, -1, SecondDisplay, coding, decode, expected.Damaged);
        break;
    case Layout::Banks5And7:
        first = ScreenIn(file, memory.Low, 5, 0, coding, decode, expected.Damaged);
        second = ScreenIn(file, memory.High, 7, 0, coding, decode, expected.Damaged);
        break;
    }
    if (memory.SecondShown) {
        std::swap(first, second);
    }
    for (std::optional<inkswap::ScreenEntry>* screen : {&first, &second}) {
        if (screen->has_value()) {
            expected.Screens.push_back(std::move(**screen));
        }
    }
    return expected;
}

// The reader's screens are the model's, field by field.
inline void CheckSameScreens(const std::vector<inkswap::ScreenEntry>& found,
                             const std::vector<inkswap::ScreenEntry>& expected) {
    FUZZ_CHECK(found.size() == expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const inkswap::ScreenEntry& screen = found[i];
        const inkswap::ScreenEntry& model = expected[i];
        FUZZ_CHECK(screen.Offset == model.Offset && screen.Bank == model.Bank);
        FUZZ_CHECK(screen.ScreenAt == model.ScreenAt && screen.Coding == model.Coding);
        FUZZ_CHECK(screen.LengthAt == model.LengthAt);
        FUZZ_CHECK(!screen.Checksummed && !screen.Custom);
        if (model.Coding != inkswap::PageCoding::Stored) {
            FUZZ_CHECK(screen.CodedLength == model.CodedLength);
            FUZZ_CHECK(screen.PageSize == model.PageSize);
            FUZZ_CHECK(screen.Decoded == model.Decoded);
        }
    }
}

// The screen's bytes as the file holds them now.
inline std::vector<std::uint8_t> ScreenOf(std::span<const std::uint8_t> file,
                                          const inkswap::ScreenEntry& entry, Decode decode) {
    if (entry.Coding == inkswap::PageCoding::Stored) {
        FUZZ_CHECK(entry.Offset + ScreenBytes <= file.size());
        return {file.begin() + entry.Offset, file.begin() + entry.Offset + ScreenBytes};
    }
    FUZZ_CHECK(entry.Offset + std::size_t{entry.CodedLength} <= file.size());
    std::vector<std::uint8_t> page(entry.PageSize);
    FUZZ_CHECK(decode(file.subspan(entry.Offset, entry.CodedLength), page));
    FUZZ_CHECK(entry.ScreenAt + ScreenBytes <= page.size());
    return {page.begin() + entry.ScreenAt, page.begin() + entry.ScreenAt + ScreenBytes};
}

// Codes screen `index` again, inverted, and reads the file back.
inline void CheckRecoded(std::span<const std::uint8_t> file, const inkswap::FileScan& scan,
                         std::size_t index, std::size_t lengthBytes, Find find, Decode decode,
                         Recode recode) {
    const std::vector<inkswap::ScreenEntry>& screens = scan.Screens;
    const inkswap::ScreenEntry& entry = screens[index];
    std::vector<std::uint8_t> inverted = entry.Decoded;
    for (std::uint8_t& byte : inverted) {
        byte = static_cast<std::uint8_t>(~byte);
    }
    std::vector<std::uint8_t> changed(file.begin(), file.end());
    FUZZ_CHECK(recode(changed, entry, inverted.data()));
    const inkswap::FileScan reread = find(changed);
    FUZZ_CHECK(reread.Screens.size() == screens.size() && reread.Machine == scan.Machine);
    FUZZ_CHECK(reread.Damage.empty() == scan.Damage.empty());
    for (std::size_t i = 0; i < screens.size(); ++i) {
        FUZZ_CHECK(reread.Screens[i].Bank == screens[i].Bank);
        FUZZ_CHECK(reread.Screens[i].ScreenAt == screens[i].ScreenAt);
        const std::vector<std::uint8_t> expected =
            i == index ? inverted : ScreenOf(file, screens[i], decode);
        FUZZ_CHECK(ScreenOf(changed, reread.Screens[i], decode) == expected);
    }
    // Before the page only its length changed, and after it every byte moved as one.
    for (std::size_t at = 0; at < entry.Offset; ++at) {
        const bool length = at >= entry.LengthAt && at < entry.LengthAt + lengthBytes;
        FUZZ_CHECK(changed[at] == file[at] || (entry.LengthAt != 0 && length));
    }
    const std::size_t after = file.size() - entry.Offset - entry.CodedLength;
    FUZZ_CHECK(changed.size() >= entry.Offset + after);
    FUZZ_CHECK(std::equal(file.end() - static_cast<std::ptrdiff_t>(after), file.end(),
                          changed.end() - static_cast<std::ptrdiff_t>(after)));
}

// The reader found what the model expects, with the damage said when
// there is some, and every coded screen codes again; what was expected.
inline Expected CheckSnapshot(std::span<const std::uint8_t> file, const inkswap::FileScan& scan,
                              const ModelMemory& memory, inkswap::PageCoding coding,
                              std::size_t lengthBytes, Find find, Decode decode, Recode recode) {
    FUZZ_CHECK(scan.Machine == memory.Machine);
    FUZZ_CHECK(scan.Unread.Kind == inkswap::RefusalKind::None);
    const Expected expected = ExpectedScreens(file, memory, coding, decode);
    CheckSameScreens(scan.Screens, expected.Screens);
    FUZZ_CHECK(scan.Damage.empty() == !(memory.Damaged || expected.Damaged));
    for (std::size_t i = 0; i < scan.Screens.size(); ++i) {
        FUZZ_CHECK(ScreenOf(file, scan.Screens[i], decode).size() == ScreenBytes);
        if (scan.Screens[i].Coding != inkswap::PageCoding::Stored) {
            CheckRecoded(file, scan, i, lengthBytes, find, decode, recode);
        }
    }
    return expected;
}

} // namespace fuzzsupport
