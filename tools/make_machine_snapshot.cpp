// Writes a snapshot of any machine with a Spectrum screen through
// libspectrum itself (machine_snapshots.h):
//
//   make_machine_snapshot <machine> sna|z80|szx <file> [option...]
//
// machine: 16 48 48ntsc 128 128e plus2 plus2a plus3 plus3e pentagon
//          pentagon512 pentagon1024 scorpion se tc2048 tc2068 ts2068
// options: port7ffd=N  the last byte written to port 0x7FFD (0x18: bank 7
//                      shown)
//          portff=N    the last byte written to port 0xFF (1: a Timex
//                      machine's second display file shown)
//          stored      no page compressed
//          without=N   RAM page N not saved (repeatable)
//          seed=N      the pages' seed
// Numbers may be decimal or 0x-prefixed hexadecimal.

#include "machine_snapshots.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage() {
    std::fputs("usage: make_machine_snapshot <machine> sna|z80|szx <file> [port7ffd=N]"
               " [portff=N] [stored] [without=N]... [seed=N]\n"
               "machines:",
               stderr);
    for (const fixtures::SnapshotMachineId& machine : fixtures::SnapshotMachines()) {
        std::fprintf(stderr, " %s", machine.Id);
    }
    std::fputs("\n", stderr);
    return 2;
}

bool Number(const char* text, unsigned long& value) {
    char* end = nullptr;
    value = std::strtoul(text, &end, 0);
    return *text != '\0' && *end == '\0';
}

bool Option(const std::string& argument, fixtures::MachineSnapshotRecipe& recipe) {
    if (argument == "stored") {
        recipe.Compressed = false;
        return true;
    }
    const std::size_t equals = argument.find('=');
    unsigned long value = 0;
    if (equals == std::string::npos || !Number(argument.c_str() + equals + 1, value)) {
        return false;
    }
    const std::string name = argument.substr(0, equals);
    if (name == "port7ffd" && value <= 0xFF) {
        recipe.Port7FFD = static_cast<std::uint8_t>(value);
    } else if (name == "portff" && value <= 0xFF) {
        recipe.PortFF = static_cast<std::uint8_t>(value);
    } else if (name == "without" && value < 64) {
        recipe.LeftOut.push_back(static_cast<int>(value));
    } else if (name == "seed") {
        recipe.Seed = static_cast<std::uint32_t>(value);
    } else {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        return Usage();
    }
    fixtures::MachineSnapshotRecipe recipe;
    bool known = false;
    for (const fixtures::SnapshotMachineId& machine : fixtures::SnapshotMachines()) {
        if (std::strcmp(argv[1], machine.Id) == 0) {
            recipe.Machine = machine.Machine;
            known = true;
        }
    }
    const std::string format = argv[2];
    if (format == "sna") {
        recipe.Format = LIBSPECTRUM_ID_SNAPSHOT_SNA;
    } else if (format == "z80") {
        recipe.Format = LIBSPECTRUM_ID_SNAPSHOT_Z80;
    } else if (format == "szx") {
        recipe.Format = LIBSPECTRUM_ID_SNAPSHOT_SZX;
    } else {
        known = false;
    }
    for (int i = 4; i < argc; ++i) {
        known = known && Option(argv[i], recipe);
    }
    if (!known) {
        return Usage();
    }
    const fixtures::WrittenSnapshot written = fixtures::WriteMachineSnapshot(recipe);
    if (written.File.empty()) {
        std::fprintf(stderr, "make_machine_snapshot: %s\n", written.Error.c_str());
        return 1;
    }
    if (!fixtures::WriteBytes(argv[3], written.File.data(), written.File.size())) {
        std::fprintf(stderr, "make_machine_snapshot: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
