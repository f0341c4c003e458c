#pragma once
// Snapshots of every machine with a Spectrum screen, written by
// libspectrum itself (the Fuse emulator's library, Debian's
// libspectrum-dev) rather than byte by byte: a machine's RAM pages filled
// with deterministic contents, its paging and video ports set, and the
// whole handed to libspectrum_snap_write as an SNA, Z80 or SZX file, which
// libspectrum writes its own way (its machine numbers, its choice of which
// pages to save and how to code them). Natively only.
//
// The pages hold recognisable screens where a machine keeps them: page 5
// (at 16384) begins with fixtures::Scene() and holds fixtures::Noise() at
// 8,192 (where a Timex machine keeps its second display file), and page 7
// (a 128K machine's shadow screen) begins with fixtures::AttributeSweep().
// Everything else is noise mixed with runs of one byte and of 0xED, seeded
// per page, so that no two pages are alike and the Z80 format's run coding
// and zlib both find work.

#include "snapshot_fixtures.h"

#include <libspectrum.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// One machine as the tools name it ("plus3"), and as libspectrum does.
struct SnapshotMachineId {
    const char* Id;
    libspectrum_machine Machine;
};

// Every machine with a Spectrum screen: 16K, 48K, 48K NTSC, 128K, 128Ke,
// +2, +2A, +3, +3e, Pentagon 128, 512 and 1024, Scorpion ZS 256, SE,
// TC2048, TC2068 and TS2068.
const std::vector<SnapshotMachineId>& SnapshotMachines();

// What to make.
struct MachineSnapshotRecipe {
    libspectrum_machine Machine = LIBSPECTRUM_MACHINE_48;
    libspectrum_id_t Format = LIBSPECTRUM_ID_SNAPSHOT_Z80; // SNA, Z80 or SZX
    // The last byte written to port 0x7FFD (a 128K machine's paged bank in
    // bits 0-2, its shown screen in bit 3), and to port 0xFF (the screen
    // mode of a Timex machine or an SE in bits 0-2: 1 shows the second
    // display file); a machine without the port ignores it.
    std::uint8_t Port7FFD = 0;
    std::uint8_t PortFF = 0;
    // false: LIBSPECTRUM_FLAG_SNAPSHOT_NO_COMPRESSION, every page stored.
    bool Compressed = true;
    // RAM pages not given to libspectrum (SZX and the Z80 file of a 128K
    // machine then leave them out; SNA writes 0xFF bytes in their place).
    // A 48K-like machine's Z80 file needs all its pages.
    std::vector<int> LeftOut;
    std::uint32_t Seed = 1;
};

// The RAM pages given to libspectrum for a machine, in its numbering
// (0..63; 5 is the one at 16384): 0, 2 and 5 for the 16K (whose Z80 file
// libspectrum writes as a 48K one's), 48K and Timex machines; banks 0-7
// for the 128K family, and 8 more for the SE, 16 in all for the Scorpion,
// 32 for the Pentagon 512 and 64 for the Pentagon 1024.
std::vector<int> MachinePages(libspectrum_machine machine);

// The deterministic contents of one of those pages.
Bank MachinePage(const MachineSnapshotRecipe& recipe, int page);

// The program counter the snapshot is given: the two bytes at 0x7FFE,
// where a 48K SNA stacks it under SP 0x8000, so that the file holds the
// pages exactly as given.
inline constexpr std::uint16_t MachineSnapshotSp = 0x8000;

struct WrittenSnapshot {
    Bytes File;        // as libspectrum wrote it; empty when it did not
    int Flags = 0;     // what libspectrum_snap_write says was lost
    std::string Error; // why it was not written
};

// Builds the snapshot with libspectrum_snap_alloc and its setters and has
// libspectrum_snap_write write it in the recipe's format.
WrittenSnapshot WriteMachineSnapshot(const MachineSnapshotRecipe& recipe);

} // namespace fixtures
