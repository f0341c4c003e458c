// Correct for Size on generated screens with both packers: the bytes it
// saves against each screen's own packed size, in total, with hidden cells
// kept and cleaned (goal: at least 2 % kept, never larger), and its time
// per screen against one pack of the screen in the same run (goal: at
// most 50). The screens: the scene as made; the scene with the bits nobody
// sees scattered as a paint program leaves them; the scene with every
// other cell's encoding swapped, as drawing by hand leaves them; the
// attribute sweep (a busy bitmap, every attribute, hidden cells).

#include "packing/screen_packer.h"
#include "packing/size_correction.h"
#include "screen/screen_image.h"
#include "screen_fixtures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

namespace {

using namespace inkswap;
using Clock = std::chrono::steady_clock;

constexpr int Repetitions = 3;

struct Picture {
    const char* Name;
    fixtures::Screen Screen;
};

bool BlankCell(const fixtures::Screen& screen, int x, int y, std::uint8_t value) {
    for (int line = 0; line < 8; ++line) {
        if (screen[static_cast<std::size_t>(CellBitmapOffset(x, y) + line * PixelLineStride)] !=
            value) {
            return false;
        }
    }
    return true;
}

// Free inks of blank cells, free papers of full ones and BRIGHT of black
// cells set at random.
fixtures::Screen Scattered(fixtures::Screen screen, unsigned seed) {
    std::mt19937 random(seed);
    for (int y = 0; y < ScreenRows; ++y) {
        for (int x = 0; x < ScreenColumns; ++x) {
            auto& attribute = screen[static_cast<std::size_t>(CellAttributeOffset(x, y))];
            if ((attribute & AttributeFlash) != 0) {
                continue;
            }
            const auto colour = static_cast<std::uint8_t>(random() % 8);
            if (BlankCell(screen, x, y, 0)) {
                attribute = static_cast<std::uint8_t>((attribute & ~AttributeInk) | colour);
            } else if (BlankCell(screen, x, y, 0xFF)) {
                attribute =
                    static_cast<std::uint8_t>((attribute & ~AttributePaper) | colour << PaperShift);
            }
            if (InkOf(attribute) == 0 && PaperOf(attribute) == 0 && random() % 2 == 0) {
                attribute ^= AttributeBright;
            }
        }
    }
    return screen;
}

fixtures::Screen EveryOtherSwapped(fixtures::Screen screen) {
    for (int y = 0; y < ScreenRows; ++y) {
        for (int x = (y & 1); x < ScreenColumns; x += 2) {
            CorrectCell(screen.data(), x, y);
        }
    }
    return screen;
}

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// The fastest of a few runs: other load only ever adds time.
template <typename Work>
double Fastest(const Work& work) {
    double best = 1e9;
    for (int i = 0; i < Repetitions; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

} // namespace

int main() {
    const Picture pictures[] = {
        {"Scene", fixtures::Scene()},
        {"SceneScattered", Scattered(fixtures::Scene(), 1)},
        {"SceneSwapped", EveryOtherSwapped(fixtures::Scene())},
        {"AttributeSweep", fixtures::AttributeSweep()},
    };
    for (const PackerInfo& packer : Packers) {
        for (const bool clean : {false, true}) {
            std::size_t before = 0;
            std::size_t after = 0;
            bool larger = false;
            double worstRatio = 0;
            for (const Picture& picture : pictures) {
                SizeCorrection result;
                const double pack = Fastest([&] { PackScreen(picture.Screen, packer.Kind); });
                const double search =
                    Fastest([&] { result = CorrectForSize(picture.Screen, packer.Kind, clean); });
                before += result.SizeBefore;
                after += result.SizeAfter;
                larger = larger || PackedScreenSize(result.Screen, packer.Kind) > result.SizeBefore;
                worstRatio = std::max(worstRatio, search / pack);
                std::printf("%-8s %-7s %-15s %5zu -> %5zu bytes (%4zu cells), %5.1f packs' time\n",
                            packer.Label, clean ? "cleaned" : "kept", picture.Name,
                            result.SizeBefore, result.SizeAfter, result.Cells.size(),
                            search / pack);
            }
            std::printf("%-8s %-7s total %zu -> %zu bytes: %.2f %% saved (goal with hidden cells "
                        "kept: 2 %%), %s; at most %.1f packs' time a screen (goal: 50)\n\n",
                        packer.Label, clean ? "cleaned" : "kept", before, after,
                        100.0 * static_cast<double>(before - after) / static_cast<double>(before),
                        larger ? "LARGER somewhere" : "never larger", worstRatio);
        }
    }
    return 0;
}
