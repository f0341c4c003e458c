/*
 * Turns the pages a snapshot reader found into screen entries. ScreenMemoryOf picks from
 * scan.Machine which pages and offsets hold screens, ScreenIn makes an entry for each, and Offer
 * puts the shown screen first. ScreenIn decodes a coded page and keeps a copy of its screen bytes.
 * The readers fill a ScreenPages and call OfferScreens after setting scan.Machine. A page that
 * fails leaves its message in scan.Damage, and the other screen is still offered.
 */
#include "container/snapshot_memory.h"

#include "container/page_coding.h"
#include "screen/screen_image.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace inkswap {

namespace {

std::string PageName(std::int8_t bank) {
    return bank < 0 ? "the page at 16384" : "the page of bank " + std::to_string(bank);
}

// The screen at screenAt in the page, decoded when the page is coded;
// nothing when the file does not hold the page, or (with the damage said)
// when its bytes do not make a whole page.
std::optional<ScreenEntry> ScreenIn(std::span<const std::uint8_t> file, const SnapshotPage* page,
                                    std::int8_t bank, std::uint32_t screenAt, FileScan& scan) {
    // A Data of 0 marks a page the file lacks, so a missing page is skipped silently rather than
    // counted as damage.
    if (page == nullptr || page->Data == 0) {
        return std::nullopt;
    }
    if (page->Coding == PageCoding::Stored) {
        if (page->Length != PageSize) {
            scan.Damage = PageName(bank) + " is " + WithThousands(page->Length) + " bytes, not " +
                          WithThousands(PageSize);
            return std::nullopt;
        }
        // A stored screen points straight into the file; for the second Timex display file, Offset
        // is Data plus 8,192.
        ScreenEntry entry = StoredScreen(page->Data + screenAt, bank);
        entry.LengthAt = static_cast<std::uint32_t>(page->LengthAt);
        entry.ScreenAt = screenAt;
        return entry;
    }
    std::vector<std::uint8_t> decoded(PageSize);
    const std::span<const std::uint8_t> coded = file.subspan(page->Data, page->Length);
    const bool whole = page->Coding == PageCoding::Zlib ? InflatePage(coded, decoded)
                                                        : DecodeZ80Runs(coded, decoded);
    if (!whole) {
        scan.Damage = PageName(bank) + " does not decode";
        return std::nullopt;
    }
    // A coded entry's Offset is where the coded page starts. CodedLength, LengthAt and ScreenAt
    // are kept so the page can be decoded, changed and coded again, and Decoded holds only the
    // ScreenFileSize bytes from screenAt.
    ScreenEntry entry = StoredScreen(page->Data, bank);
    entry.LengthAt = static_cast<std::uint32_t>(page->LengthAt);
    entry.ScreenAt = screenAt;
    entry.Coding = page->Coding;
    entry.CodedLength = static_cast<std::uint32_t>(page->Length);
    entry.PageSize = PageSize;
    entry.Decoded.assign(decoded.begin() + screenAt, decoded.begin() + screenAt + ScreenFileSize);
    return entry;
}

void Offer(std::vector<ScreenEntry>& screens, std::optional<ScreenEntry> first,
           std::optional<ScreenEntry> second, bool secondShown) {
    // Swapping before the loop puts the shown screen first. An absent screen is then skipped, so
    // if a shown bank 7 is missing from the file, bank 5 is offered alone.
    if (secondShown) {
        std::swap(first, second);
    }
    for (std::optional<ScreenEntry>* screen : {&first, &second}) {
        if (screen->has_value()) {
            screens.push_back(std::move(**screen));
        }
    }
}

} // namespace

void OfferScreens(std::span<const std::uint8_t> file, const ScreenPages& pages, FileScan& scan) {
    switch (ScreenMemoryOf(scan.Machine)) {
    case ScreenMemory::Page16384:
        Offer(scan.Screens, ScreenIn(file, pages.Bank5, -1, 0, scan), std::nullopt, false);
        return;
    case ScreenMemory::TwoDisplayFiles:
        Offer(scan.Screens, ScreenIn(file, pages.Bank5, -1, 0, scan),
              ScreenIn(file, pages.Bank5, -1, SecondDisplayOffset, scan),
              (pages.Port & TimexScreenMode) == TimexSecondDisplay);
        return;
    case ScreenMemory::Banks5And7:
        Offer(scan.Screens, ScreenIn(file, pages.Bank5, NormalScreenBank, 0, scan),
              ScreenIn(file, pages.Bank7, ShadowScreenBank, 0, scan),
              (pages.Port & ShadowScreenBit) != 0);
        return;
    }
}

ScreenEntry StoredScreen(std::size_t offset, std::int8_t bank) {
    ScreenEntry entry{};
    entry.Offset = static_cast<std::uint32_t>(offset);
    entry.Bank = bank;
    return entry;
}

} // namespace inkswap
