// Packing a screen with ZX0, on its bytes as they are and in RCS order,
// against deflating it with zlib at level 9, on three generated screens:
// the scene a user would load, the attribute sweep (a busy bitmap, every
// attribute) and noise. Also the size alone, as the status line asks for
// it. Prints each packer's time / deflate's, and the sizes and their
// ratios to deflate's.

#include "benchmark_support.h"
#include "packing/screen_packer.h"
#include "packing/zx0_packer.h"
#include "runtime/toolkit_heap.h"
#include "screen_fixtures.h"
#include "toolkit/startup.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Picture {
    const char* Name;
    fixtures::Screen Screen;
};

const Picture Pictures[] = {
    {"Scene", fixtures::Scene()},
    {"AttributeSweep", fixtures::AttributeSweep()},
    {"Noise", fixtures::Noise(2024)},
};

Bytes Deflated(const fixtures::Screen& screen) {
    uLongf size = compressBound(static_cast<uLong>(screen.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, screen.data(), static_cast<uLong>(screen.size()), 9) != Z_OK) {
        return {};
    }
    out.resize(size);
    return out;
}

void Deflate(benchmark::State& state, const Picture& picture) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Deflated(picture.Screen).size());
    }
}

void Pack(benchmark::State& state, const Picture& picture, inkswap::Packer packer) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(inkswap::PackScreen(picture.Screen, packer).size());
    }
}

// The size alone, by one parser kept between calls as a caller that sizes
// often keeps it.
void Size(benchmark::State& state, const Picture& picture) {
    inkswap::Zx0Parser parser;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.PackedSize(picture.Screen));
    }
}

std::string Named(const char* what, const Picture& picture) {
    return std::string(what) + picture.Name;
}

void Register(const std::string& name, auto function) {
    benchmark::RegisterBenchmark(name.c_str(), function)
        ->Repetitions(benchsupport::Repetitions)
        ->MinTime(benchsupport::MinimumSeconds)
        ->Unit(benchmark::kMillisecond);
}

void PrintSizes(const Picture& picture) {
    const std::size_t deflated = Deflated(picture.Screen).size();
    const std::size_t zx0 = inkswap::PackedScreenSize(picture.Screen, inkswap::Packer::Zx0);
    const std::size_t rcs = inkswap::PackedScreenSize(picture.Screen, inkswap::Packer::RcsZx0);
    std::printf("%s: deflate -9 %zu bytes, ZX0 %zu (%.2f of deflate's), RCS+ZX0 %zu (%.2f)\n",
                picture.Name, deflated, zx0, static_cast<double>(zx0) / deflated, rcs,
                static_cast<double>(rcs) / deflated);
}

} // namespace

int main(int argc, char** argv) {
    for (const Picture& picture : Pictures) {
        Register(Named("Deflate", picture),
                 [&picture](benchmark::State& state) { Deflate(state, picture); });
        Register(Named("PackZx0", picture), [&picture](benchmark::State& state) {
            Pack(state, picture, inkswap::Packer::Zx0);
        });
        Register(Named("PackRcsZx0", picture), [&picture](benchmark::State& state) {
            Pack(state, picture, inkswap::Packer::RcsZx0);
        });
        Register(Named("SizeZx0", picture),
                 [&picture](benchmark::State& state) { Size(state, picture); });
    }
    rook::ToolkitStart();
    benchsupport::RecordingReporter reporter;
    benchsupport::RunInterleaved(argc, argv, reporter);
    for (const Picture& picture : Pictures) {
        const std::string deflate = Named("Deflate", picture);
        for (const char* what : {"PackZx0", "PackRcsZx0", "SizeZx0"}) {
            benchsupport::PrintRatio(reporter, Named(what, picture).c_str(), deflate.c_str());
        }
    }
    for (const Picture& picture : Pictures) {
        PrintSizes(picture);
    }
    benchmark::Shutdown();
    rook::ToolkitEnd();
    rook::DestroyToolkitHeap();
    return 0;
}
