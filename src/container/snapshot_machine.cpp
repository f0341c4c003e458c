/*
 * Keeps one row of facts per machine, its display name and where its screens lie, and answers both
 * questions by indexing that table with the enumeration's value. The rows must therefore stay in
 * the enumeration's order, one per enumerator.
 */
#include "container/snapshot_machine.h"

#include <cstddef>

namespace inkswap {

namespace {

// Memory decides which pages and offsets OfferScreens reads, so a wrong row here changes which
// screens a snapshot offers.
struct MachineFacts {
    const char* Name;
    ScreenMemory Memory;
};

// In the order of the enumeration.
constexpr MachineFacts Machines[] = {
    {"", ScreenMemory::Page16384},
    {"Spectrum 16K", ScreenMemory::Page16384},
    {"Spectrum 48K", ScreenMemory::Page16384},
    {"Spectrum 48K (NTSC)", ScreenMemory::Page16384},
    {"Spectrum 128K", ScreenMemory::Banks5And7},
    {"Spectrum 128Ke", ScreenMemory::Banks5And7},
    {"Spectrum +2", ScreenMemory::Banks5And7},
    {"Spectrum +2A", ScreenMemory::Banks5And7},
    {"Spectrum +3", ScreenMemory::Banks5And7},
    {"Spectrum +3e", ScreenMemory::Banks5And7},
    {"Pentagon 128K", ScreenMemory::Banks5And7},
    {"Pentagon 512K", ScreenMemory::Banks5And7},
    {"Pentagon 1024K", ScreenMemory::Banks5And7},
    {"Scorpion ZS 256", ScreenMemory::Banks5And7},
    {"Spectrum SE", ScreenMemory::Banks5And7},
    {"Timex TC2048", ScreenMemory::TwoDisplayFiles},
    {"Timex TC2068", ScreenMemory::TwoDisplayFiles},
    {"Timex TS2068", ScreenMemory::TwoDisplayFiles},
    {"128K", ScreenMemory::Banks5And7},
};

// None maps to the first row, whose name is empty, and Family128 maps to the last row, named 128K.
const MachineFacts& FactsOf(SnapshotMachine machine) {
    return Machines[static_cast<std::size_t>(machine)];
}

} // namespace

ScreenMemory ScreenMemoryOf(SnapshotMachine machine) {
    return FactsOf(machine).Memory;
}

const char* MachineName(SnapshotMachine machine) {
    return FactsOf(machine).Name;
}

} // namespace inkswap
