// Loading a screen from each kind of file that holds one, against loading
// a raw screen file: the file read whole, its screens found, the first one
// taken, and both views rendered, as a drop or Open.. does it. The files
// are those people have: a game's tape with its loader, its loading screen
// and 40 KB of code (TAP, and TZX with the screen in a turbo block and an
// attached copy), a +3DOS file, and emulator snapshots of 48K and 128K
// machines, their pages stored (SNA) or compressed (Z80, SZX), disks as
// they are passed around (a full 80-track TR-DOS image, its .scl, a +3
// disk) and the tapes inside ZIP archives beside a readme. Prints each
// kind's time / the raw screen's, and of an archive its time / (its
// member's kind's + inflating the member alone).

#include "benchmark_support.h"
#include "container/screen_file.h"
#include "container/zip_archive.h"
#include "plus3_disk_fixtures.h"
#include "runtime/toolkit_heap.h"
#include "snapshot_fixtures.h"
#include "tape_fixtures.h"
#include "toolkit/startup.h"
#include "trdos_fixtures.h"
#include "zip_fixtures.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace fixtures;

const Screen picture = Scene();

// A game's code after its header: most of a tape's bytes.
std::vector<Bytes> GameCode() {
    return {HeaderBlock(3, "game", 40000, 24000), DataBlock(0xFF, NoiseBytes(40000, 3))};
}

Bytes GameTap() {
    return TapFile(Blocks({GameTapeBlocks(picture, "loading"), GameCode()}));
}

Bytes GameTzx() {
    return TzxFile(Blocks(
        {{TzxStandard(GameTapeBlocks(picture, "loading")[0]),
          TzxStandard(GameTapeBlocks(picture, "loading")[1]), TzxStandard(ScreenHeader("loading")),
          TzxTurbo(ScreenBlock(picture)), TzxTurbo(GameCode()[0]), TzxTurbo(GameCode()[1])},
         TzxOtherBlocks(),
         {TzxAttachedScreen(picture, "loading", 0)}}));
}

// A +3 disk with a loader, the screen and the game's code.
Bytes Plus3Disk() {
    const Bytes loader(300, 0x0D);
    return Plus3DiskImage({{0, "DISK", "", Plus3DosHeaded(0, loader, 10)},
                           {0, "SCREEN", "SCR", Plus3DosHeaded(3, BytesOf(picture))},
                           {0, "GAME", "BIN", Plus3DosHeaded(3, NoiseBytes(40000, 3), 24000)}})
        .Image;
}

// The tape beside a readme, as archives of the Spectrum's software hand
// them out.
Bytes Zipped(const char* name, const Bytes& tape) {
    const std::string text(2000, 'r');
    ZipEntry readme{};
    readme.Name = "README.TXT";
    readme.Data.assign(text.begin(), text.end());
    ZipEntry member{};
    member.Name = name;
    member.Data = tape;
    return ZipArchive({readme, member}).Bytes;
}

struct Kind {
    const char* Name; // the benchmark's
    const char* File;
    Bytes Content;
};

const Kind Kinds[] = {
    {"LoadRaw", "title.scr", BytesOf(picture)},
    {"LoadPlus3Dos", "TITLE", Plus3DosFile(picture)},
    {"LoadTap", "game.tap", GameTap()},
    {"LoadTzx", "game.tzx", GameTzx()},
    {"LoadSna48", "game48.sna", Sna48(Memory48(1, picture))},
    {"LoadSna128", "game128.sna", Sna128(Memory128(2, picture, AttributeSweep(), 0x18))},
    {"LoadZ80Version1", "game48.z80", Z80Version1(Memory48(4, picture), true)},
    {"LoadZ80Version3", "game128.z80",
     Z80Paged(3, Memory128(5, picture, AttributeSweep(), 0x18), true)},
    {"LoadSzx", "game128.szx", Szx(Memory128(7, picture, AttributeSweep(), 0x18), true)},
    {"LoadTrd", "game.trd",
     TrdImage(GameDiskFiles(picture, AttributeSweep()), TrdosDisk::Tracks80Sides2)},
    {"LoadScl", "game.scl", SclArchive(GameDiskFiles(picture, AttributeSweep()))},
    {"LoadDsk", "game.dsk", Plus3Disk()},
    {"LoadZipTap", "game.tap.zip", Zipped("game.tap", GameTap())},
    {"LoadZipTzx", "game.tzx.zip", Zipped("game.tzx", GameTzx())},
};

// An archive, the kind its member is, and the inflation of the member
// alone.
struct Archive {
    const char* Name;
    const char* Member;
    const char* Inflation;
};

const Archive Archives[] = {
    {"LoadZipTap", "LoadTap", "InflateTap"},
    {"LoadZipTzx", "LoadTzx", "InflateTzx"},
};

std::filesystem::path folder;

void Load(benchmark::State& state, const Kind& kind) {
    const std::string name = (folder / kind.File).string();
    benchsupport::BothViews views;
    std::array<std::uint8_t, 6912> screen{};
    for (auto _ : state) {
        inkswap::ScreenFile file{};
        if (inkswap::LoadScreenFile(name.c_str(), file).Kind != inkswap::RefusalKind::None) {
            state.SkipWithError("the file does not load");
            break;
        }
        inkswap::CopyScreen(file, 0, screen.data());
        views.Redraw(screen.data());
    }
}

// Inflating the archive's tape, read already, and nothing else.
void Inflate(benchmark::State& state, const Kind& kind) {
    inkswap::ZipDirectory directory;
    if (!inkswap::ReadZipDirectory(kind.Content, directory) || directory.Members.size() != 2) {
        state.SkipWithError("the archive does not read");
        return;
    }
    std::vector<std::uint8_t> data;
    std::string damage;
    for (auto _ : state) {
        if (!inkswap::InflateMember(kind.Content, directory.Members[1], data, damage)) {
            state.SkipWithError("the member does not inflate");
            break;
        }
        benchmark::DoNotOptimize(data.data());
    }
}

const Kind& KindNamed(const char* name) {
    for (const Kind& kind : Kinds) {
        if (kind.Name == std::string(name)) {
            return kind;
        }
    }
    std::abort();
}

// Prints "archive / (member + inflation) = <fastest> fastest, <median>
// median".
void PrintArchiveRatio(const benchsupport::RecordingReporter& reporter, const Archive& archive) {
    if (!reporter.Has(archive.Name) || !reporter.Has(archive.Member) ||
        !reporter.Has(archive.Inflation)) {
        return;
    }
    std::printf("%s / (%s + %s) = %.2f fastest, %.2f median\n", archive.Name, archive.Member,
                archive.Inflation,
                reporter.Fastest(archive.Name) /
                    (reporter.Fastest(archive.Member) + reporter.Fastest(archive.Inflation)),
                reporter.Median(archive.Name) /
                    (reporter.Median(archive.Member) + reporter.Median(archive.Inflation)));
}

} // namespace

int main(int argc, char** argv) {
    folder =
        std::filesystem::temp_directory_path() / ("inkswap-load-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const Kind& kind : Kinds) {
        WriteBytes((folder / kind.File).string(), kind.Content.data(), kind.Content.size());
        benchmark::RegisterBenchmark(kind.Name, Load, kind)
            ->Repetitions(benchsupport::Repetitions)
            ->MinTime(benchsupport::MinimumSeconds);
    }
    for (const Archive& archive : Archives) {
        benchmark::RegisterBenchmark(archive.Inflation, Inflate, KindNamed(archive.Name))
            ->Repetitions(benchsupport::Repetitions)
            ->MinTime(benchsupport::MinimumSeconds);
    }
    rook::ToolkitStart();
    benchsupport::RecordingReporter reporter;
    benchsupport::RunInterleaved(argc, argv, reporter);
    for (const Kind& kind : Kinds) {
        if (kind.Name != std::string("LoadRaw")) {
            benchsupport::PrintRatio(reporter, kind.Name, "LoadRaw");
        }
    }
    for (const Archive& archive : Archives) {
        PrintArchiveRatio(reporter, archive);
    }
    benchmark::Shutdown();
    rook::ToolkitEnd();
    rook::DestroyToolkitHeap();
    std::filesystem::remove_all(folder);
    return 0;
}
