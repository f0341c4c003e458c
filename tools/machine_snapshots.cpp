/*
 * Builds Spectrum snapshot files through libspectrum for fixture use. The machine table pairs
 * short names with libspectrum machine ids, and MachinePages derives each machine's RAM page
 * numbers from its capabilities. Every page's bytes are generated from the recipe's seed, with
 * images placed on the screen and shadow-screen pages, so one recipe always gives the same file.
 * WriteMachineSnapshot loads those pages (minus any the recipe leaves out) and a fixed register
 * set into a snapshot, serialises it in the recipe's format and reports failure as text in the
 * result.
 */
#include "machine_snapshots.h"

#include <algorithm>
#include <cstring>

namespace fixtures {

namespace {

// Page numbers given fixed content: page 5 gets a scene and a second display area at byte offset
// SecondDisplayAt, page 7 an attribute sweep.
constexpr std::size_t ShadowScreenPage = 7;
constexpr std::size_t ScreenPage = 5;
constexpr std::size_t SecondDisplayAt = 8192;
// Offset within page 5 of the two bytes read as the program counter; it follows MachineSnapshotSp,
// so changing the stack pointer moves it too.
constexpr std::size_t StackedPcAt = MachineSnapshotSp - 2 - 0x4000; // in page 5

// True when any bit of capability is set in the machine's capability mask.
bool Has(libspectrum_machine machine, int capability) {
    return (libspectrum_machine_capabilities(machine) & capability) != 0;
}

template <std::size_t N>
void Place(Bank& bank, std::size_t at, const std::array<std::uint8_t, N>& bytes) {
    // Copies N bytes into the bank from offset at; std::copy checks no bounds, so callers keep at
    // + N within the bank.
    std::copy(bytes.begin(), bytes.end(), bank.begin() + static_cast<std::ptrdiff_t>(at));
}

// A page for libspectrum, which frees it with the snapshot.
libspectrum_byte* LibspectrumPage(const Bank& bank) {
    // The whole bank is copied into memory from libspectrum's allocator so the snapshot can own
    // and free it.
    auto* page = static_cast<libspectrum_byte*>(libspectrum_malloc(bank.size()));
    std::memcpy(page, bank.data(), bank.size());
    return page;
}

} // namespace

const std::vector<SnapshotMachineId>& SnapshotMachines() {
    // Built once on first call and shared by every later caller.
    static const std::vector<SnapshotMachineId> machines{
        {"16", LIBSPECTRUM_MACHINE_16},
        {"48", LIBSPECTRUM_MACHINE_48},
        {"48ntsc", LIBSPECTRUM_MACHINE_48_NTSC},
        {"128", LIBSPECTRUM_MACHINE_128},
        {"128e", LIBSPECTRUM_MACHINE_128E},
        {"plus2", LIBSPECTRUM_MACHINE_PLUS2},
        {"plus2a", LIBSPECTRUM_MACHINE_PLUS2A},
        {"plus3", LIBSPECTRUM_MACHINE_PLUS3},
        {"plus3e", LIBSPECTRUM_MACHINE_PLUS3E},
        {"pentagon", LIBSPECTRUM_MACHINE_PENT},
        {"pentagon512", LIBSPECTRUM_MACHINE_PENT512},
        {"pentagon1024", LIBSPECTRUM_MACHINE_PENT1024},
        {"scorpion", LIBSPECTRUM_MACHINE_SCORP},
        {"se", LIBSPECTRUM_MACHINE_SE},
        {"tc2048", LIBSPECTRUM_MACHINE_TC2048},
        {"tc2068", LIBSPECTRUM_MACHINE_TC2068},
        {"ts2068", LIBSPECTRUM_MACHINE_TS2068},
    };
    return machines;
}

std::vector<int> MachinePages(libspectrum_machine machine) {
    int count = 8;
    // Machines without 128K paging get pages 0, 2 and 5; the others get pages 0 to count - 1,
    // where the first capability found in the order Pentagon 1024, Pentagon 512, Scorpion, SE sets
    // count to 64, 32, 16 or 9, and 8 otherwise.
    if (!Has(machine, LIBSPECTRUM_MACHINE_CAPABILITY_128_MEMORY)) {
        return {0, 2, 5};
    }
    if (Has(machine, LIBSPECTRUM_MACHINE_CAPABILITY_PENT1024_MEMORY)) {
        count = 64;
    } else if (Has(machine, LIBSPECTRUM_MACHINE_CAPABILITY_PENT512_MEMORY)) {
        count = 32;
    } else if (Has(machine, LIBSPECTRUM_MACHINE_CAPABILITY_SCORP_MEMORY)) {
        count = 16;
    } else if (Has(machine, LIBSPECTRUM_MACHINE_CAPABILITY_SE_MEMORY)) {
        count = 9;
    }
    std::vector<int> pages(static_cast<std::size_t>(count));
    for (int page = 0; page < count; ++page) {
        pages[static_cast<std::size_t>(page)] = page;
    }
    return pages;
}

Bank MachinePage(const MachineSnapshotRecipe& recipe, int page) {
    const auto number = static_cast<std::uint32_t>(page);
    // Each page starts as MixedPage for the seed and page number, then the screen page gets the
    // scene at 0 and noise seeded from the recipe at SecondDisplayAt, and the shadow page the
    // attribute sweep at 0.
    Bank bank = MixedPage(recipe.Seed, number);
    if (number == ScreenPage) {
        Place(bank, 0, Scene());
        Place(bank, SecondDisplayAt, Noise(recipe.Seed + 2068));
    } else if (number == ShadowScreenPage) {
        Place(bank, 0, AttributeSweep());
    }
    return bank;
}

WrittenSnapshot WriteMachineSnapshot(const MachineSnapshotRecipe& recipe) {
    WrittenSnapshot written;
    if (libspectrum_init() != LIBSPECTRUM_ERROR_NONE) {
        written.Error = "libspectrum_init failed";
        return written;
    }
    const bool has128 = Has(recipe.Machine, LIBSPECTRUM_MACHINE_CAPABILITY_128_MEMORY);
    // Leaving pages out is refused only for Z80 output of machines without 128K memory, before any
    // snapshot is allocated.
    if (!recipe.LeftOut.empty() && !has128 && recipe.Format == LIBSPECTRUM_ID_SNAPSHOT_Z80) {
        written.Error = "libspectrum's Z80 writer needs every page of a 48K-like machine";
        return written;
    }
    libspectrum_snap* snap = libspectrum_snap_alloc();
    libspectrum_snap_set_machine(snap, recipe.Machine);
    // Keeps page 5's bytes when that page is written; if it is left out, the 0xFF fill gives a
    // program counter of 0xFF | 0xFF << 8 = 0xFFFF.
    Bank stackPage{};
    stackPage.fill(0xFF); // as SNA writes a page it was not given
    for (int page : MachinePages(recipe.Machine)) {
        // Generated before the LeftOut check; a skipped page is simply never set in the snapshot.
        const Bank bank = MachinePage(recipe, page);
        if (std::find(recipe.LeftOut.begin(), recipe.LeftOut.end(), page) != recipe.LeftOut.end()) {
            continue;
        }
        if (page == static_cast<int>(ScreenPage)) {
            stackPage = bank;
        }
        // The copy passes to the snapshot, which frees it in libspectrum_snap_free.
        libspectrum_snap_set_pages(snap, page, LibspectrumPage(bank));
    }
    // Registers as a program running from RAM might hold them.
    libspectrum_snap_set_sp(snap, MachineSnapshotSp);
    // Little-endian: the low byte at StackedPcAt, the high byte after it.
    libspectrum_snap_set_pc(snap, static_cast<libspectrum_word>(stackPage[StackedPcAt] |
                                                                stackPage[StackedPcAt + 1] << 8));
    libspectrum_snap_set_iy(snap, 0x5C3A);
    libspectrum_snap_set_i(snap, 0x3F);
    libspectrum_snap_set_im(snap, 1);
    libspectrum_snap_set_iff1(snap, 1);
    libspectrum_snap_set_iff2(snap, 1);
    libspectrum_snap_set_out_ula(snap, 1);
    // The two port values come from the recipe, the other registers are fixed.
    libspectrum_snap_set_out_128_memoryport(snap, recipe.Port7FFD);
    libspectrum_snap_set_out_scld_dec(snap, recipe.PortFF);

    libspectrum_byte* buffer = nullptr;
    std::size_t length = 0;
    // Compressed keeps the default flags of 0, otherwise compression is turned off; libspectrum's
    // output flags go into written.Flags.
    const libspectrum_error error =
        libspectrum_snap_write(&buffer, &length, &written.Flags, snap, recipe.Format, nullptr,
                               recipe.Compressed ? 0 : LIBSPECTRUM_FLAG_SNAPSHOT_NO_COMPRESSION);
    if (error == LIBSPECTRUM_ERROR_NONE) {
        // The output is copied into the result before the buffer is freed.
        written.File.assign(buffer, buffer + length);
    } else {
        written.Error = "libspectrum_snap_write failed with error " + std::to_string(error);
    }
    // The buffer and the snapshot are released on both the success and the error path.
    libspectrum_free(buffer);
    libspectrum_snap_free(snap);
    return written;
}

} // namespace fixtures
