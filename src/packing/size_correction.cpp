#include "packing/size_correction.h"

#include "packing/rcs_order.h"
#include "packing/zx0_packer.h"
#include "screen/screen_image.h"

#include <array>
#include <cstdlib>

// The search measures every screen it proposes with the real packer and
// keeps the smallest. It proposes:
// - settled screens: each free ink set to the cell's paper, each free
//   paper to its ink, each free BRIGHT to the attribute's before it; as
//   the cells are, with the fewest ink pixels and with the most;
// - screens fitted to a loose parse: the packer's parse told which bits
//   of each byte are free (care masks), the copies it finds then made
//   real by giving each copied byte its source's value; and the same
//   after swapping the cells whose bitmap bytes the parse would rather
//   copy inverted.
// Each round starts from the smallest screen so far, while rounds help.
// Cleaning hidden cells searches again from what keeping them found.

namespace inkswap {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t CellLines = 8;
constexpr std::int32_t HalfCell = CellPixelCount / 2;
constexpr std::int32_t MostRounds = 4;
constexpr std::int32_t StepsPerSearch = 1 + 2 * MostRounds; // settled screens, then rounds
constexpr std::uint8_t AllBits = 0xFF;

struct Cell {
    std::int32_t Bitmap; // offset of its first pixel line
    std::int32_t Attribute;
};

Cell CellAt(std::int32_t index) {
    const std::int32_t x = index % ScreenColumns;
    const std::int32_t y = index / ScreenColumns;
    return {CellBitmapOffset(x, y), CellAttributeOffset(x, y)};
}

std::size_t LineOf(Cell cell, std::int32_t line) {
    return static_cast<std::size_t>(cell.Bitmap + line * PixelLineStride);
}

bool Hidden(std::uint8_t attribute) {
    return InkOf(attribute) == PaperOf(attribute);
}

// Exchanges a cell's encoding as a correction does; it looks the same in
// both phases.
void Swap(Bytes& screen, std::int32_t index) {
    CorrectCell(screen.data(), index % ScreenColumns, index / ScreenColumns);
}

std::int32_t InkCount(const Bytes& screen, std::int32_t index) {
    return CellInkCount(screen.data(), index % ScreenColumns, index / ScreenColumns);
}

class Search {
public:
    Search(std::span<const std::uint8_t, 6912> screen, Packer packer, bool cleanHidden)
        : original_(screen.begin(), screen.end()), cleanHidden_(cleanHidden) {
        for (std::int32_t at = 0; at < ScreenFileSize; ++at) {
            const bool rcs = packer == Packer::RcsZx0 && at < BitmapSize;
            position_[static_cast<std::size_t>(at)] = rcs ? RcsPosition(at) : at;
        }
        for (std::int32_t index = 0; index < CellCount; ++index) {
            const Cell cell = CellAt(index);
            hiddenAtStart_[static_cast<std::size_t>(index)] =
                Hidden(original_[static_cast<std::size_t>(cell.Attribute)]);
            for (std::int32_t line = 0; line < CellLines; ++line) {
                cellAt_[static_cast<std::size_t>(Position(LineOf(cell, line)))] =
                    static_cast<std::int16_t>(index);
            }
        }
        for (std::int32_t at = AttributeStart; at < ScreenFileSize; ++at) {
            cellAt_[static_cast<std::size_t>(at)] = -1;
        }
    }

    std::size_t Size(const Bytes& screen) { return parser_.PackedSize(Ordered(screen)); }

    const Bytes& Original() const { return original_; }

    // Free inks, papers and BRIGHTs set as they most often repeat, with
    // each cell swapped where `swap` says.
    template <typename Rule>
    Bytes Settled(Bytes screen, const Rule& swap) const {
        for (std::int32_t index = 0; index < CellCount; ++index) {
            const Cell cell = CellAt(index);
            if (Swappable(screen, index) && swap(InkCount(screen, index))) {
                Swap(screen, index);
            }
            const std::uint8_t care = AttributeCare(screen, index);
            auto& attribute = screen[static_cast<std::size_t>(cell.Attribute)];
            std::int32_t value = attribute;
            if ((care & AttributeInk) == 0) {
                value = (value & ~AttributeInk) | PaperOf(value);
            } else if ((care & AttributePaper) == 0) {
                value = (value & ~AttributePaper) | InkOf(value) << PaperShift;
            }
            if ((care & AttributeBright) == 0 && index > 0) {
                const std::uint8_t before = screen[static_cast<std::size_t>(cell.Attribute - 1)];
                value = (value & ~AttributeBright) | (before & AttributeBright);
            }
            attribute = static_cast<std::uint8_t>(value);
        }
        return screen;
    }

    // The screen fitted to the loose parse of its free bits.
    Bytes Fitted(const Bytes& screen) {
        const Bytes data = Ordered(screen);
        const Bytes masks = CareMasks(screen);
        const std::vector<Zx0Block> blocks = parser_.ShortestBlocks(data, {masks, {}});
        Bytes fitted = data;
        Walk(blocks, [&](std::size_t at, std::size_t from) {
            if (((fitted[from] ^ data[at]) & masks[at]) == 0) {
                fitted[at] = fitted[from];
            }
        });
        return FromOrdered(fitted);
    }

    // The screen with the cells swapped whose bitmap bytes the loose parse
    // copies inverted more often than as they are; the same screen when
    // there are none.
    Bytes SwappedByVotes(Bytes screen) {
        const Bytes data = Ordered(screen);
        const Bytes masks = CareMasks(screen);
        Bytes invertible(data.size(), 0);
        for (std::size_t at = 0; at < static_cast<std::size_t>(BitmapSize); ++at) {
            invertible[at] = Swappable(screen, cellAt_[at]) ? 1 : 0;
        }
        const std::vector<Zx0Block> blocks = parser_.ShortestBlocks(data, {masks, invertible});
        std::array<std::int32_t, CellCount> votes{};
        Walk(blocks, [&](std::size_t at, std::size_t from) {
            if (cellAt_[at] < 0 || invertible[at] == 0) {
                return;
            }
            const auto differ = static_cast<std::uint8_t>((data[from] ^ data[at]) & masks[at]);
            if (differ == 0) {
                --votes[static_cast<std::size_t>(cellAt_[at])];
            } else if (differ == masks[at]) {
                ++votes[static_cast<std::size_t>(cellAt_[at])];
            }
        });
        for (std::int32_t index = 0; index < CellCount; ++index) {
            if (votes[static_cast<std::size_t>(index)] > 0) {
                Swap(screen, index);
            }
        }
        return screen;
    }

private:
    std::int32_t Position(std::size_t offset) const { return position_[offset]; }

    Bytes Ordered(const Bytes& screen) const {
        Bytes ordered(screen.size());
        for (std::size_t at = 0; at < screen.size(); ++at) {
            ordered[static_cast<std::size_t>(Position(at))] = screen[at];
        }
        return ordered;
    }

    Bytes FromOrdered(const Bytes& ordered) const {
        Bytes screen(ordered.size());
        for (std::size_t at = 0; at < screen.size(); ++at) {
            screen[at] = ordered[static_cast<std::size_t>(Position(at))];
        }
        return screen;
    }

    // A hidden cell's bitmap is free to change only when asked, and only
    // while its ink still equals its paper.
    bool BitmapFree(const Bytes& screen, std::int32_t index) const {
        return cleanHidden_ && hiddenAtStart_[static_cast<std::size_t>(index)] &&
               Hidden(screen[static_cast<std::size_t>(CellAt(index).Attribute)]);
    }

    bool Swappable(const Bytes& screen, std::int32_t index) const {
        return (cleanHidden_ || !hiddenAtStart_[static_cast<std::size_t>(index)]) &&
               !BitmapFree(screen, index);
    }

    // The attribute bits of a cell that show: FLASH always; ink and paper
    // where some pixel shows them in either phase; BRIGHT unless every
    // colour shown is black.
    std::uint8_t AttributeCare(const Bytes& screen, std::int32_t index) const {
        const Cell cell = CellAt(index);
        const std::uint8_t attribute = screen[static_cast<std::size_t>(cell.Attribute)];
        bool inkShown = true;
        bool paperShown = true;
        if (!BitmapFree(screen, index)) {
            const std::int32_t ink = InkCount(screen, index);
            const bool flash = (attribute & AttributeFlash) != 0;
            inkShown = ink > 0 || flash;
            paperShown = ink < CellPixelCount || flash;
        }
        std::int32_t care = AttributeFlash;
        care |= inkShown ? AttributeInk : 0;
        care |= paperShown ? AttributePaper : 0;
        const bool black =
            (!inkShown || InkOf(attribute) == 0) && (!paperShown || PaperOf(attribute) == 0);
        care |= black ? 0 : AttributeBright;
        return static_cast<std::uint8_t>(care);
    }

    // By packed position: the bits that must stay as they are.
    Bytes CareMasks(const Bytes& screen) const {
        Bytes masks(screen.size(), AllBits);
        for (std::int32_t index = 0; index < CellCount; ++index) {
            const Cell cell = CellAt(index);
            masks[static_cast<std::size_t>(cell.Attribute)] = AttributeCare(screen, index);
            if (BitmapFree(screen, index)) {
                for (std::int32_t line = 0; line < CellLines; ++line) {
                    masks[static_cast<std::size_t>(Position(LineOf(cell, line)))] = 0;
                }
            }
        }
        return masks;
    }

    // Calls copied(at, from) for every copied byte of the blocks, in order.
    template <typename Copied>
    static void Walk(const std::vector<Zx0Block>& blocks, const Copied& copied) {
        std::size_t at = 0;
        for (const Zx0Block& block : blocks) {
            const auto length = static_cast<std::size_t>(block.Length);
            if (block.Kind != Zx0BlockKind::Literals) {
                const auto offset = static_cast<std::size_t>(block.Offset);
                for (std::size_t i = at; i < at + length; ++i) {
                    copied(i, i - offset);
                }
            }
            at += length;
        }
    }

    Bytes original_;
    bool cleanHidden_;
    std::array<std::int32_t, ScreenFileSize> position_{};
    std::array<std::int16_t, ScreenFileSize> cellAt_{};
    std::array<bool, CellCount> hiddenAtStart_{};
    Zx0Parser parser_;
};

std::vector<std::uint16_t> ChangedCells(const Bytes& before, const Bytes& after) {
    std::vector<std::uint16_t> cells;
    for (std::int32_t index = 0; index < CellCount; ++index) {
        const Cell cell = CellAt(index);
        bool changed = before[static_cast<std::size_t>(cell.Attribute)] !=
                       after[static_cast<std::size_t>(cell.Attribute)];
        for (std::int32_t line = 0; line < CellLines; ++line) {
            changed = changed || before[LineOf(cell, line)] != after[LineOf(cell, line)];
        }
        if (changed) {
            cells.push_back(static_cast<std::uint16_t>(index));
        }
    }
    return cells;
}

} // namespace

namespace {

// One search's steps from the smallest screen so far, counting them in
// done; false when cancelled.
class Steps {
public:
    Steps(const SizeCorrectionProgress& progress, std::int32_t total)
        : progress_(progress), total_(total) {}

    bool GoOn() const { return !progress_ || progress_(done_, total_); }
    void Done() { ++done_; }
    void Finish() const {
        if (progress_) {
            progress_(total_, total_);
        }
    }

private:
    const SizeCorrectionProgress& progress_;
    std::int32_t total_;
    std::int32_t done_ = 1;
};

bool Improve(Search& search, Bytes& best, std::size_t& bestSize, Steps& steps) {
    const auto measure = [&](Bytes candidate) {
        const std::size_t size = search.Size(candidate);
        if (size >= bestSize) {
            return false;
        }
        bestSize = size;
        best = std::move(candidate);
        return true;
    };
    const auto keep = [](std::int32_t) { return false; };
    const auto fewestInk = [](std::int32_t ink) { return ink > HalfCell; };
    const auto mostInk = [](std::int32_t ink) { return ink < HalfCell; };
    if (!steps.GoOn()) {
        return false;
    }
    const Bytes start = best;
    measure(search.Settled(start, keep));
    measure(search.Settled(start, fewestInk));
    measure(search.Settled(start, mostInk));
    steps.Done();
    for (std::int32_t round = 0; round < MostRounds; ++round) {
        if (!steps.GoOn()) {
            return false;
        }
        bool better = measure(search.Fitted(best));
        steps.Done();
        if (!steps.GoOn()) {
            return false;
        }
        better = measure(search.Fitted(search.SwappedByVotes(best))) || better;
        steps.Done();
        if (!better) {
            break;
        }
    }
    return true;
}

} // namespace

// Cleaning searches on from what keeping finds: every screen keeping
// allows, cleaning allows too.
SizeCorrection CorrectForSize(std::span<const std::uint8_t, 6912> screen, Packer packer,
                              bool cleanHidden, const SizeCorrectionProgress& progress) {
    Search kept(screen, packer, false);
    SizeCorrection result;
    result.Screen = kept.Original();
    result.SizeBefore = kept.Size(result.Screen);
    result.SizeAfter = result.SizeBefore;

    const std::int32_t searches = cleanHidden ? 2 : 1;
    Steps steps(progress, 1 + searches * StepsPerSearch);
    Bytes best = kept.Original();
    std::size_t bestSize = result.SizeBefore;
    bool finished = Improve(kept, best, bestSize, steps);
    if (finished && cleanHidden) {
        Search cleaning(screen, packer, true);
        finished = Improve(cleaning, best, bestSize, steps);
    }
    if (!finished) {
        result.Cancelled = true;
        return result;
    }
    steps.Finish();
    if (bestSize < result.SizeBefore) {
        result.Cells = ChangedCells(result.Screen, best);
        result.Screen = std::move(best);
        result.SizeAfter = bestSize;
    }
    return result;
}

} // namespace inkswap
