// The snapshot readers held against files libspectrum itself writes, of
// every machine with a Spectrum screen: for each machine and each of SNA,
// Z80 and SZX, libspectrum writes a snapshot (machine_snapshots.h) and
// reads it back, and what it reads is the oracle: the readers must name
// the machine it names (an SNA of the 128K family names only the family,
// "128K"), offer the screens its pages hold (banks 5 and 7 of a 128K
// machine, the two display files in page 5 of a Timex machine, page 5 of
// the others) in the order its ports say, and a corrected screen saved
// into the file must read in libspectrum as the same machine with that
// screen's bytes changed and every other byte of every page as it was.
// Natively only: the library comes from Debian.

#include "machine_snapshots.h"

#include "container/screen_file.h"
#include "screen/screen_image.h"

#include "support/temp_directory.h"

#include <gtest/gtest.h>
#include <libspectrum.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using fixtures::Bank;
using fixtures::Bytes;
using fixtures::MachineSnapshotRecipe;

constexpr int RamPages = 64; // as many as libspectrum keeps
constexpr std::uint32_t SecondDisplay = 8192;

std::string FormatName(libspectrum_id_t format) {
    switch (format) {
    case LIBSPECTRUM_ID_SNAPSHOT_SNA:
        return "sna";
    case LIBSPECTRUM_ID_SNAPSHOT_Z80:
        return "z80";
    default:
        return "szx";
    }
}

inkswap::ScreenFileKind KindOf(libspectrum_id_t format) {
    switch (format) {
    case LIBSPECTRUM_ID_SNAPSHOT_SNA:
        return inkswap::ScreenFileKind::Sna;
    case LIBSPECTRUM_ID_SNAPSHOT_Z80:
        return inkswap::ScreenFileKind::Z80;
    default:
        return inkswap::ScreenFileKind::Szx;
    }
}

bool Has(libspectrum_machine machine, int capability) {
    return (libspectrum_machine_capabilities(machine) & capability) != 0;
}

std::string MachineId(libspectrum_machine machine) {
    for (const fixtures::SnapshotMachineId& known : fixtures::SnapshotMachines()) {
        if (known.Machine == machine) {
            return known.Id;
        }
    }
    return "unknown";
}

std::string Hex(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// A test's name for a recipe: machine, format, ports, storage, pages left
// out ("plus3_szx_7FFD18_without7").
std::string NameOf(const MachineSnapshotRecipe& recipe) {
    std::string name = MachineId(recipe.Machine) + "_" + FormatName(recipe.Format);
    if (Has(recipe.Machine, LIBSPECTRUM_MACHINE_CAPABILITY_128_MEMORY)) {
        name += "_7FFD" + Hex(recipe.Port7FFD);
    }
    if (Has(recipe.Machine, LIBSPECTRUM_MACHINE_CAPABILITY_TIMEX_VIDEO)) {
        name += "_FF" + Hex(recipe.PortFF);
    }
    if (!recipe.Compressed) {
        name += "_stored";
    }
    for (int page : recipe.LeftOut) {
        name += "_without" + std::to_string(page);
    }
    return name;
}

} // namespace

// How GoogleTest shows a test's recipe: by its name.
namespace fixtures {
void PrintTo(const MachineSnapshotRecipe& recipe, std::ostream* out) {
    *out << NameOf(recipe);
}
} // namespace fixtures

namespace {

MachineSnapshotRecipe Recipe(libspectrum_machine machine, libspectrum_id_t format,
                             std::uint8_t port7ffd = 0, std::uint8_t portff = 0) {
    MachineSnapshotRecipe recipe;
    recipe.Machine = machine;
    recipe.Format = format;
    recipe.Port7FFD = port7ffd;
    recipe.PortFF = portff;
    recipe.Seed = static_cast<std::uint32_t>(machine) * 131 + port7ffd * 7 + portff + 1;
    return recipe;
}

// Every machine in every format, each with its ports: the 128K with
// either screen shown and each kind of paged bank (2 and 5 are saved twice
// in an SNA), a Timex machine with either display file shown (the mode is
// bits 0-2 of port 0xFF: 0x39 shows the second), and in the hi-colour and
// hi-res modes, which show the first.
std::vector<MachineSnapshotRecipe> EveryMachine() {
    struct Row {
        libspectrum_machine Machine;
        std::uint8_t Port7FFD;
        std::uint8_t PortFF;
    };
    const Row rows[] = {
        {LIBSPECTRUM_MACHINE_16, 0, 0},          {LIBSPECTRUM_MACHINE_48, 0, 0},
        {LIBSPECTRUM_MACHINE_48_NTSC, 0, 0},     {LIBSPECTRUM_MACHINE_128, 0x10, 0},
        {LIBSPECTRUM_MACHINE_128, 0x1F, 0},      {LIBSPECTRUM_MACHINE_128, 0x15, 0},
        {LIBSPECTRUM_MACHINE_128, 0x0A, 0},      {LIBSPECTRUM_MACHINE_128E, 0x1B, 0},
        {LIBSPECTRUM_MACHINE_PLUS2, 0x1D, 0},    {LIBSPECTRUM_MACHINE_PLUS2A, 0x0E, 0},
        {LIBSPECTRUM_MACHINE_PLUS3, 0x19, 0},    {LIBSPECTRUM_MACHINE_PLUS3E, 0x14, 0},
        {LIBSPECTRUM_MACHINE_PENT, 0x1B, 0},     {LIBSPECTRUM_MACHINE_PENT512, 0x1C, 0},
        {LIBSPECTRUM_MACHINE_PENT1024, 0x0F, 0}, {LIBSPECTRUM_MACHINE_SCORP, 0x1E, 0},
        {LIBSPECTRUM_MACHINE_SE, 0x18, 0},       {LIBSPECTRUM_MACHINE_TC2048, 0, 0x00},
        {LIBSPECTRUM_MACHINE_TC2048, 0, 0x01},   {LIBSPECTRUM_MACHINE_TC2068, 0, 0x39},
        {LIBSPECTRUM_MACHINE_TC2048, 0, 0x02},   {LIBSPECTRUM_MACHINE_TS2068, 0, 0x06},
    };
    std::vector<MachineSnapshotRecipe> recipes;
    for (const Row& row : rows) {
        for (libspectrum_id_t format : {LIBSPECTRUM_ID_SNAPSHOT_SNA, LIBSPECTRUM_ID_SNAPSHOT_Z80,
                                        LIBSPECTRUM_ID_SNAPSHOT_SZX}) {
            recipes.push_back(Recipe(row.Machine, format, row.Port7FFD, row.PortFF));
        }
    }
    return recipes;
}

// Pages stored rather than coded, and snapshots that hold only some of a
// 128K machine's pages.
std::vector<MachineSnapshotRecipe> Unusual() {
    std::vector<MachineSnapshotRecipe> recipes;
    for (libspectrum_id_t format : {LIBSPECTRUM_ID_SNAPSHOT_Z80, LIBSPECTRUM_ID_SNAPSHOT_SZX}) {
        for (MachineSnapshotRecipe recipe : {Recipe(LIBSPECTRUM_MACHINE_128, format, 0x18),
                                             Recipe(LIBSPECTRUM_MACHINE_TC2068, format, 0, 0x01)}) {
            recipe.Compressed = false;
            recipes.push_back(recipe);
        }
    }
    const auto without = [](MachineSnapshotRecipe recipe, std::vector<int> pages) {
        recipe.LeftOut = std::move(pages);
        return recipe;
    };
    const auto plus3 = [](std::uint8_t port) {
        return Recipe(LIBSPECTRUM_MACHINE_PLUS3, LIBSPECTRUM_ID_SNAPSHOT_SZX, port);
    };
    recipes.push_back(without(plus3(0x18), {7}));
    recipes.push_back(without(plus3(0x10), {7}));
    recipes.push_back(without(plus3(0x10), {5}));
    recipes.push_back(without(plus3(0x18), {5, 7}));
    recipes.push_back(
        without(Recipe(LIBSPECTRUM_MACHINE_128, LIBSPECTRUM_ID_SNAPSHOT_Z80, 0x18), {7}));
    return recipes;
}

std::vector<MachineSnapshotRecipe> AllSpecs() {
    std::vector<MachineSnapshotRecipe> recipes = EveryMachine();
    const std::vector<MachineSnapshotRecipe> unusual = Unusual();
    recipes.insert(recipes.end(), unusual.begin(), unusual.end());
    return recipes;
}

// What libspectrum reads in a file: the machine, the RAM pages it holds
// by number, and the ports that say which screen is shown.
struct SeenSnapshot {
    bool Read = false;
    libspectrum_machine Machine = LIBSPECTRUM_MACHINE_UNKNOWN;
    std::map<int, Bank> Pages;
    int Port7FFD = -1;
    int PortFF = -1;
};

SeenSnapshot ReadWithLibspectrum(const Bytes& file, libspectrum_id_t format) {
    libspectrum_snap* snap = libspectrum_snap_alloc();
    SeenSnapshot seen;
    const std::string name = "snapshot." + FormatName(format);
    seen.Read = libspectrum_snap_read(snap, file.data(), file.size(), format, name.c_str()) ==
                LIBSPECTRUM_ERROR_NONE;
    if (seen.Read) {
        seen.Machine = libspectrum_snap_machine(snap);
        seen.Port7FFD = libspectrum_snap_out_128_memoryport(snap);
        seen.PortFF = libspectrum_snap_out_scld_dec(snap);
        for (int page = 0; page < RamPages; ++page) {
            if (const libspectrum_byte* data = libspectrum_snap_pages(snap, page)) {
                Bank bank{};
                std::copy_n(data, bank.size(), bank.begin());
                seen.Pages.emplace(page, bank);
            }
        }
    }
    libspectrum_snap_free(snap);
    return seen;
}

// The machine as the readers are to name it: as libspectrum does, but a
// 128K SNA, which libspectrum reads as a Pentagon's, by its family.
std::string ExpectedMachineName(const SeenSnapshot& seen, libspectrum_id_t format) {
    if (format == LIBSPECTRUM_ID_SNAPSHOT_SNA &&
        Has(seen.Machine, LIBSPECTRUM_MACHINE_CAPABILITY_128_MEMORY)) {
        return "128K";
    }
    return libspectrum_machine_name(seen.Machine);
}

// A screen the readers are to offer: where libspectrum's pages hold it,
// and its bytes there.
struct ExpectedScreen {
    int Page;
    int Bank; // as ScreenEntry::Bank: 5 or 7, or -1 outside the 128K family
    std::uint32_t At;
    Bytes Screen;
};

// Of the 128K family banks 5 and 7, bank 7 first when bit 3 of port
// 0x7FFD is set; of a Timex machine page 5 at 0 and at 8,192, the second
// first when port 0xFF's screen mode (bits 0-2) is 1; of the others page
// 5. Only the pages libspectrum holds.
std::vector<ExpectedScreen> ExpectedScreens(const SeenSnapshot& seen) {
    std::vector<ExpectedScreen> screens;
    const auto add = [&](int page, int bank, std::uint32_t at) {
        const auto found = seen.Pages.find(page);
        if (found != seen.Pages.end()) {
            const auto begin = found->second.begin() + at;
            screens.push_back({page, bank, at, Bytes(begin, begin + inkswap::ScreenFileSize)});
        }
    };
    if (Has(seen.Machine, LIBSPECTRUM_MACHINE_CAPABILITY_128_MEMORY)) {
        const bool shadow = (seen.Port7FFD & 0x08) != 0;
        add(shadow ? 7 : 5, shadow ? 7 : 5, 0);
        add(shadow ? 5 : 7, shadow ? 5 : 7, 0);
    } else if (Has(seen.Machine, LIBSPECTRUM_MACHINE_CAPABILITY_TIMEX_VIDEO)) {
        const bool second = (seen.PortFF & 0x07) == 1;
        add(5, -1, second ? SecondDisplay : 0);
        add(5, -1, second ? 0 : SecondDisplay);
    } else {
        add(5, -1, 0);
    }
    return screens;
}

Bytes ScreenOf(const inkswap::ScreenFile& file, std::size_t index) {
    Bytes screen(inkswap::ScreenFileSize);
    inkswap::CopyScreen(file, index, screen.data());
    return screen;
}

std::string Describe(const inkswap::ScreenFile& file) {
    std::string text = std::string("machine \"") + inkswap::MachineName(file.Machine) + "\",";
    for (const inkswap::ScreenEntry& screen : file.Screens) {
        text += " bank " + std::to_string(screen.Bank) + " at " + std::to_string(screen.ScreenAt);
    }
    return text + (file.Damage.empty() ? "" : ", damaged: " + file.Damage);
}

// The readers' screens in the file are the expected ones, in order.
void ExpectScreens(const inkswap::ScreenFile& file, const std::vector<ExpectedScreen>& expected) {
    ASSERT_EQ(file.Screens.size(), expected.size()) << Describe(file);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "screen " << i);
        EXPECT_EQ(file.Screens[i].Bank, expected[i].Bank);
        EXPECT_EQ(file.Screens[i].ScreenAt, expected[i].At);
        EXPECT_TRUE(ScreenOf(file, i) == expected[i].Screen)
            << "not the bytes of libspectrum's page " << expected[i].Page << " at "
            << expected[i].At;
    }
}

class MachineSnapshots : public ::testing::TestWithParam<MachineSnapshotRecipe> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(libspectrum_init(), LIBSPECTRUM_ERROR_NONE); }

    void SetUp() override {
        const fixtures::WrittenSnapshot written = fixtures::WriteMachineSnapshot(GetParam());
        ASSERT_FALSE(written.File.empty()) << written.Error;
        file_ = written.File;
        seen_ = ReadWithLibspectrum(file_, GetParam().Format);
        ASSERT_TRUE(seen_.Read) << "libspectrum does not read what it wrote";
    }

    std::string Name() const { return "snapshot." + FormatName(GetParam().Format); }

    testsupport::TempDirectory directory_;
    Bytes file_;
    SeenSnapshot seen_;
};

// The machine libspectrum writes each as, in each format, and reads back.
libspectrum_machine WrittenAs(libspectrum_machine machine, libspectrum_id_t format) {
    if (format == LIBSPECTRUM_ID_SNAPSHOT_SNA) {
        return Has(machine, LIBSPECTRUM_MACHINE_CAPABILITY_128_MEMORY) ? LIBSPECTRUM_MACHINE_PENT
                                                                       : LIBSPECTRUM_MACHINE_48;
    }
    if (format == LIBSPECTRUM_ID_SNAPSHOT_Z80) {
        switch (machine) {
        case LIBSPECTRUM_MACHINE_48_NTSC:
            return LIBSPECTRUM_MACHINE_48;
        case LIBSPECTRUM_MACHINE_128E:
        case LIBSPECTRUM_MACHINE_SE:
            return LIBSPECTRUM_MACHINE_128;
        case LIBSPECTRUM_MACHINE_PLUS3E:
            return LIBSPECTRUM_MACHINE_PLUS3;
        case LIBSPECTRUM_MACHINE_PENT512:
        case LIBSPECTRUM_MACHINE_PENT1024:
            return LIBSPECTRUM_MACHINE_PENT;
        default:
            break;
        }
    }
    return machine;
}

// The oracle itself: libspectrum reads back the machine it writes each
// machine as, with its ports, and every page it saved as the generator
// made it (an SNA saves a page it was not given as 0xFF bytes); the pages
// of the screens are among them unless left out.
TEST_P(MachineSnapshots, LibspectrumReadsBackWhatItWasGiven) {
    const MachineSnapshotRecipe& recipe = GetParam();
    EXPECT_EQ(seen_.Machine, WrittenAs(recipe.Machine, recipe.Format))
        << libspectrum_machine_name(seen_.Machine);
    if (Has(seen_.Machine, LIBSPECTRUM_MACHINE_CAPABILITY_128_MEMORY)) {
        EXPECT_EQ(seen_.Port7FFD, recipe.Port7FFD);
    }
    if (Has(seen_.Machine, LIBSPECTRUM_MACHINE_CAPABILITY_TIMEX_VIDEO)) {
        EXPECT_EQ(seen_.PortFF, recipe.PortFF);
    }
    const std::vector<int> given = fixtures::MachinePages(recipe.Machine);
    for (const auto& [page, bank] : seen_.Pages) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        const bool leftOut =
            std::find(recipe.LeftOut.begin(), recipe.LeftOut.end(), page) != recipe.LeftOut.end();
        if (leftOut || std::find(given.begin(), given.end(), page) == given.end()) {
            ASSERT_EQ(recipe.Format, LIBSPECTRUM_ID_SNAPSHOT_SNA) << "a page it was not given";
            EXPECT_TRUE(std::all_of(bank.begin(), bank.end(), [](auto b) { return b == 0xFF; }));
        } else {
            EXPECT_TRUE(bank == fixtures::MachinePage(recipe, page)) << "differs";
        }
    }
    for (int page : {5, 7}) {
        const bool wanted =
            page == 5 || Has(recipe.Machine, LIBSPECTRUM_MACHINE_CAPABILITY_128_MEMORY);
        const bool leftOut =
            std::find(recipe.LeftOut.begin(), recipe.LeftOut.end(), page) != recipe.LeftOut.end();
        if (wanted && !leftOut) {
            EXPECT_TRUE(seen_.Pages.contains(page)) << "no page " << page;
        }
    }
}

// The readers take the file as libspectrum does: its kind, its machine,
// its screens in the order the ports say; with no screen's page in it, it
// is refused as holding no screen.
TEST_P(MachineSnapshots, ReadersFindTheScreensLibspectrumReads) {
    inkswap::ScreenFile file{};
    file.Bytes = file_;
    const inkswap::Refusal refusal = inkswap::FindScreens(file);
    const std::vector<ExpectedScreen> expected = ExpectedScreens(seen_);
    if (expected.empty()) {
        EXPECT_EQ(refusal.Kind, inkswap::RefusalKind::NoScreen) << refusal.Reason;
        return;
    }
    ASSERT_EQ(refusal.Kind, inkswap::RefusalKind::None) << refusal.Reason;
    EXPECT_EQ(file.Kind, KindOf(GetParam().Format));
    EXPECT_EQ(std::string(inkswap::MachineName(file.Machine)),
              ExpectedMachineName(seen_, GetParam().Format));
    EXPECT_EQ(file.Damage, "");
    ExpectScreens(file, expected);
}

// Each screen corrected and saved: libspectrum reads the saved file as the
// same machine with the same ports, that screen's page changed in the
// screen's bytes only and every other page as it was, and the readers find
// the corrected screen in its place and the others as they were. Saved
// unchanged, the file keeps every byte.
TEST_P(MachineSnapshots, CorrectedScreensSaveIntoTheirPagesOnly) {
    const std::vector<ExpectedScreen> expected = ExpectedScreens(seen_);
    const std::string path = directory_.PathOf(Name());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "screen " << index);
        inkswap::ScreenFile file{};
        file.Bytes = file_;
        ASSERT_EQ(inkswap::FindScreens(file).Kind, inkswap::RefusalKind::None);
        ASSERT_EQ(file.Screens.size(), expected.size()) << Describe(file);
        Bytes screen = ScreenOf(file, index);
        ASSERT_TRUE(inkswap::SaveScreenFile(path.c_str(), file, index, screen.data()));
        EXPECT_TRUE(directory_.Read(Name()) == file_) << "saved unchanged, the file changed";

        inkswap::CorrectCell(screen.data(), 0, 0);
        inkswap::CorrectCell(screen.data(), 31, 23);
        ASSERT_TRUE(inkswap::SaveScreenFile(path.c_str(), file, index, screen.data()));
        const Bytes saved = directory_.Read(Name());

        const SeenSnapshot again = ReadWithLibspectrum(saved, GetParam().Format);
        ASSERT_TRUE(again.Read) << "libspectrum does not read the saved file";
        EXPECT_EQ(again.Machine, seen_.Machine) << libspectrum_machine_name(again.Machine);
        EXPECT_EQ(again.Port7FFD, seen_.Port7FFD);
        EXPECT_EQ(again.PortFF, seen_.PortFF);
        std::map<int, Bank> pages = seen_.Pages;
        std::copy(screen.begin(), screen.end(),
                  pages[expected[index].Page].begin() + expected[index].At);
        ASSERT_EQ(again.Pages.size(), pages.size());
        for (const auto& [page, bank] : pages) {
            const auto found = again.Pages.find(page);
            ASSERT_NE(found, again.Pages.end()) << "page " << page << " gone";
            if (found->second == bank) {
                continue;
            }
            std::size_t first = 0;
            while (found->second[first] == bank[first]) {
                ++first;
            }
            ADD_FAILURE() << "page " << page << " differs from byte " << first << " (expected "
                          << (page == expected[index].Page ? "only the screen at " : "no change")
                          << (page == expected[index].Page ? std::to_string(expected[index].At)
                                                           : std::string())
                          << ")";
        }

        inkswap::ScreenFile reread{};
        reread.Bytes = saved;
        ASSERT_EQ(inkswap::FindScreens(reread).Kind, inkswap::RefusalKind::None);
        std::vector<ExpectedScreen> now = expected;
        now[index].Screen = screen;
        ExpectScreens(reread, now);
    }
}

INSTANTIATE_TEST_SUITE_P(Libspectrum, MachineSnapshots, ::testing::ValuesIn(AllSpecs()),
                         [](const testing::TestParamInfo<MachineSnapshotRecipe>& param) {
                             return NameOf(param.param);
                         });

// A +3 SZX snapshot that holds only some of its RAM pages, as libspectrum
// writes it when not given them: the screens of the banks it holds, or
// none at all.
class PartialMachineSnapshots : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(libspectrum_init(), LIBSPECTRUM_ERROR_NONE); }

    static inkswap::Refusal Find(std::uint8_t port, std::vector<int> leftOut,
                                 inkswap::ScreenFile& file) {
        MachineSnapshotRecipe recipe =
            Recipe(LIBSPECTRUM_MACHINE_PLUS3, LIBSPECTRUM_ID_SNAPSHOT_SZX, port);
        recipe.LeftOut = std::move(leftOut);
        file.Bytes = fixtures::WriteMachineSnapshot(recipe).File;
        return inkswap::FindScreens(file);
    }
};

TEST_F(PartialMachineSnapshots, APlus3SzxWithoutBank7OffersBank5Only) {
    for (std::uint8_t port : {0x10, 0x18}) {
        SCOPED_TRACE(testing::Message() << "port 0x7FFD " << Hex(port));
        inkswap::ScreenFile file{};
        ASSERT_EQ(Find(port, {7}, file).Kind, inkswap::RefusalKind::None);
        EXPECT_EQ(std::string(inkswap::MachineName(file.Machine)), "Spectrum +3");
        ASSERT_EQ(file.Screens.size(), 1u) << Describe(file);
        EXPECT_EQ(file.Screens[0].Bank, 5);
        const fixtures::Screen scene = fixtures::Scene();
        EXPECT_TRUE(ScreenOf(file, 0) == Bytes(scene.begin(), scene.end()));
    }
}

TEST_F(PartialMachineSnapshots, APlus3SzxWithoutBank5OffersBank7Only) {
    inkswap::ScreenFile file{};
    ASSERT_EQ(Find(0x10, {5}, file).Kind, inkswap::RefusalKind::None);
    ASSERT_EQ(file.Screens.size(), 1u) << Describe(file);
    EXPECT_EQ(file.Screens[0].Bank, 7);
    const fixtures::Screen sweep = fixtures::AttributeSweep();
    EXPECT_TRUE(ScreenOf(file, 0) == Bytes(sweep.begin(), sweep.end()));
}

TEST_F(PartialMachineSnapshots, APlus3SzxWithoutBanks5And7HoldsNoScreen) {
    inkswap::ScreenFile file{};
    const inkswap::Refusal refusal = Find(0x18, {5, 7}, file);
    EXPECT_EQ(refusal.Kind, inkswap::RefusalKind::NoScreen) << refusal.Reason;
    EXPECT_TRUE(file.Screens.empty());
}

} // namespace
