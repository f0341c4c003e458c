#pragma once
// The machines a snapshot can be of, named as the Spectrum world's own
// library (libspectrum) names them, and where each keeps its screens:
//
// - 16K, 48K and the Timex machines: in the page at 16384, where the
//   Timex TC2048, TC2068 and TS2068 also keep a second display file, 8,192
//   bytes further on (at 24,576);
// - the 128K family (128K, +2, +2A, +3, +3e, 128Ke, Pentagon 128, 512 and
//   1024, Scorpion, SE): in bank 5 and in bank 7, whichever bit 3 of port
//   0x7FFD shows.
//
// A format that cannot tell the machines of a family apart (an SNA of a
// 128K machine) names the family.

#include <cstdint>

namespace inkswap {

enum class SnapshotMachine : std::uint8_t {
    None,
    Spectrum16,
    Spectrum48,
    Spectrum48Ntsc,
    Spectrum128,
    Spectrum128Ke,
    Plus2,
    Plus2A,
    Plus3,
    Plus3e,
    Pentagon128,
    Pentagon512,
    Pentagon1024,
    Scorpion,
    SpectrumSe,
    Tc2048,
    Tc2068,
    Ts2068,
    Family128, // one of the 128K family, which the format does not say
};

// Where a machine's screens lie in its memory.
enum class ScreenMemory : std::uint8_t {
    Page16384,       // one screen, in the page at 16384
    TwoDisplayFiles, // the Timex machines: that page holds two
    Banks5And7,      // the 128K family
};

ScreenMemory ScreenMemoryOf(SnapshotMachine machine);

// The machine's name ("Spectrum 48K", "Timex TC2048"; the family: "128K");
// empty for None.
const char* MachineName(SnapshotMachine machine);

// Where the second display file of a Timex machine lies in the page at
// 16384.
inline constexpr std::uint32_t SecondDisplayOffset = 8192;

} // namespace inkswap
