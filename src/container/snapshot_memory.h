#pragma once
// What the snapshot kinds share about the memory they save: the size of a
// page, how a page is kept in a file, and which screens a machine's pages
// hold, in the order they are offered: first the one the machine shows
// (of a 128K machine bank 7 when bit 3 of the last byte written to port
// 0x7FFD is set, else bank 5; of a Timex machine its second display file
// when the screen mode in port 0xFF says so), then the other. A screen
// whose page the file does not hold is not offered; one whose page does
// not decode is damage.

#include "container/screen_file.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace inkswap {

inline constexpr std::uint32_t PageSize = 16384;
inline constexpr std::int8_t NormalScreenBank = 5;
inline constexpr std::int8_t ShadowScreenBank = 7;
inline constexpr std::uint8_t ShadowScreenBit = 0x08; // of port 0x7FFD
inline constexpr std::uint8_t TimexScreenMode = 0x07; // of port 0xFF
inline constexpr std::uint8_t TimexSecondDisplay = 0x01;

// A page of memory as its file keeps it.
struct SnapshotPage {
    std::size_t Data = 0;   // where its bytes lie; 0: not in the file
    std::size_t Length = 0; // how many bytes it takes there
    PageCoding Coding = PageCoding::Stored;
    std::size_t LengthAt = 0; // where that length is kept; 0: nowhere
};

// The pages a machine's screens lie in and which one it shows: the page at
// 16384 (Bank5, for the 48K and Timex machines) or banks 5 and 7, and the
// port that says which is shown (0x7FFD, or a Timex machine's port 0xFF).
struct ScreenPages {
    const SnapshotPage* Bank5;
    const SnapshotPage* Bank7;
    std::uint8_t Port;
};

// The screens of scan.Machine's memory go to scan in the order offered; a
// page that does not decode becomes scan's damage.
void OfferScreens(std::span<const std::uint8_t> file, const ScreenPages& pages, FileScan& scan);

// A screen that lies in the file as it is.
ScreenEntry StoredScreen(std::size_t offset, std::int8_t bank);

} // namespace inkswap
