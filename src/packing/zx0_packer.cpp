#include "packing/zx0_packer.h"

#include <algorithm>
#include <bit>
#include <limits>

// The parse is a shortest path over states (position, last block kind,
// last offset), shortened by three facts of the format's costs:
// - a last-offset copy need only start where a run of bytes matching at
//   that offset starts (literals over matching bytes cost more than
//   starting the copy there);
// - literals that lead to a last-offset copy need only follow a copy that
//   ran to the end of its run of matching bytes;
// - a new-offset copy costs the same for every offset of one high part, so
//   of those only the one matching furthest back counts.
// What remains per position is a pass over the offsets, and range minima
// over the positions for copies and literals of any length.

namespace inkswap {
namespace {

constexpr std::int32_t Unreachable = std::numeric_limits<std::int32_t>::max() / 4;
constexpr std::int64_t NoKey = std::numeric_limits<std::int64_t>::max();
constexpr std::int32_t EndMarkerBits = 1 + 17; // a new offset whose high part says 256
constexpr std::int32_t OffsetLowBits = 8;      // the low part's byte, with a length bit

// Bits of the Elias gamma code of value (at least 1).
constexpr std::int32_t EliasBits(std::int32_t value) {
    return 2 * (std::bit_width(static_cast<std::uint32_t>(value)) - 1) + 1;
}

constexpr std::int32_t HighPart(std::int32_t offset) {
    return (offset - 1) / 128;
}

// A new-offset copy's bits besides its length's code (the bit that says
// it, the high part's code, the low part's byte less the length bit).
constexpr std::int32_t NewOffsetBits(std::int32_t highPart) {
    return 1 + EliasBits(highPart + 1) + OffsetLowBits - 1;
}

constexpr std::int64_t Key(std::int32_t cost, std::int32_t at) {
    return static_cast<std::int64_t>(cost) * (std::int64_t{1} << 32) + at;
}

constexpr std::int32_t CostOf(std::int64_t key) {
    return static_cast<std::int32_t>((key - (key & 0xFFFFFFFF)) / (std::int64_t{1} << 32));
}

constexpr std::int32_t PositionOf(std::int64_t key) {
    return static_cast<std::int32_t>(key & 0xFFFFFFFF);
}

enum CopyKind : std::uint8_t { NoCopy, LastOffset, NewOffset };

} // namespace

void Zx0Parser::Prepare(std::size_t size) {
    size_ = static_cast<std::int32_t>(size);
    longest_ = std::min(size_ - 1, Zx0LongestOffset);
    levels_ = std::bit_width(static_cast<std::uint32_t>(size_ + 1));
    // Candidates' keys rise from the oldest and stay within the widest
    // literal length code of it, or the oldest is cheaper for good.
    stackCapacity_ = EliasBits(size_ + 1);
    const auto positions = static_cast<std::size_t>(size_ + 1);
    afterCopy_.assign(positions, Unreachable);
    afterLiterals_.assign(positions, Unreachable);
    copyKind_.assign(positions, NoCopy);
    copyOffset_.resize(positions);
    copyFrom_.resize(positions);
    literalsFrom_.resize(positions);
    anyState_.resize(positions * static_cast<std::size_t>(levels_));
    literalStart_.resize(positions * static_cast<std::size_t>(levels_));
    const auto offsets = static_cast<std::size_t>(std::max(longest_, 1) + 1);
    runStart_.assign(offsets, -1);
    repeatBase_.assign(offsets, Unreachable);
    repeatFrom_.assign(offsets, -1);
    stackCount_.assign(offsets, 0);
    stacks_.resize(offsets * static_cast<std::size_t>(stackCapacity_));
    runStarts_.clear();
    copyEnds_.clear();
}

void Zx0Parser::Record(std::vector<std::int64_t>& table, std::int32_t at, std::int64_t key) {
    const std::size_t stride = static_cast<std::size_t>(size_ + 1);
    table[static_cast<std::size_t>(at)] = key;
    for (std::int32_t level = 1; level < levels_; ++level) {
        const std::int32_t span = 1 << level;
        const std::int32_t first = at - span + 1;
        if (first < 0) {
            break;
        }
        const std::size_t below = static_cast<std::size_t>(level - 1) * stride;
        table[static_cast<std::size_t>(level) * stride + static_cast<std::size_t>(first)] =
            std::min(table[below + static_cast<std::size_t>(first)],
                     table[below + static_cast<std::size_t>(first + span / 2)]);
    }
}

std::int64_t Zx0Parser::RangeMinimum(const std::vector<std::int64_t>& table, std::int32_t from,
                                     std::int32_t to) const {
    const std::int32_t level = std::bit_width(static_cast<std::uint32_t>(to - from + 1)) - 1;
    const std::size_t row = static_cast<std::size_t>(level) * static_cast<std::size_t>(size_ + 1);
    return std::min(table[row + static_cast<std::size_t>(from)],
                    table[row + static_cast<std::size_t>(to - (1 << level) + 1)]);
}

// The cheapest state at a position p in first..end-2 plus the code of the
// length less one of a copy from p to end: key of cost and p.
std::int64_t Zx0Parser::BestCopyStart(std::int32_t end, std::int32_t first) const {
    std::int64_t best = NoKey;
    const std::int32_t longest = end - 1 - first; // the length less one from first
    for (std::int32_t bits = 0; (1 << bits) <= longest; ++bits) {
        const std::int32_t shortest = 1 << bits;
        const std::int32_t widest = std::min(2 * shortest - 1, longest);
        const std::int64_t found = RangeMinimum(anyState_, end - 1 - widest, end - 1 - shortest);
        if (CostOf(found) < Unreachable) {
            best = std::min(best, found + Key(2 * bits + 1, 0));
        }
    }
    return best;
}

// The cheapest copy's end q before end plus literals from q to end (less
// the 8 bits per byte counted from the table's side): key of cost and q.
std::int64_t Zx0Parser::BestLiteralStart(std::int32_t end) const {
    std::int64_t best = NoKey;
    for (std::int32_t bits = 0; (1 << bits) <= end; ++bits) {
        const std::int32_t shortest = 1 << bits;
        const std::int32_t widest = std::min(2 * shortest - 1, end);
        const std::int64_t found = RangeMinimum(literalStart_, end - widest, end - shortest);
        if (CostOf(found) < Unreachable / 2) {
            best = std::min(best, found + Key(2 * bits + 1, 0));
        }
    }
    return best;
}

void Zx0Parser::StartRun(std::int32_t offset, std::int32_t at) {
    runStart_[static_cast<std::size_t>(offset)] = at;
    const Candidate* stack = &stacks_[static_cast<std::size_t>(offset * stackCapacity_)];
    const std::int32_t count = stackCount_[static_cast<std::size_t>(offset)];
    std::int32_t best = Unreachable;
    std::int32_t from = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t cost = stack[i].Key + 8 * at + 1 + EliasBits(at - stack[i].End) + 1;
        if (cost < best) {
            best = cost;
            from = stack[i].From;
        }
    }
    repeatBase_[static_cast<std::size_t>(offset)] = best;
    if (best < Unreachable) {
        repeatFrom_[static_cast<std::size_t>(offset)] =
            static_cast<std::int32_t>(runStarts_.size());
        runStarts_.push_back({at, from});
    }
}

void Zx0Parser::EndRun(std::int32_t offset, std::int32_t at) {
    const auto o = static_cast<std::size_t>(offset);
    const std::int32_t start = runStart_[o];
    runStart_[o] = -1;
    CopyEnd end{at, offset, LastOffset, repeatFrom_[o]};
    std::int32_t cost =
        repeatBase_[o] < Unreachable ? repeatBase_[o] + EliasBits(at - start) : Unreachable;
    if (at - start >= 2 &&
        CostOf(RangeMinimum(anyState_, start, at - 2)) + 1 + NewOffsetBits(HighPart(offset)) <
            cost) {
        const std::int64_t found = BestCopyStart(at, start);
        if (found != NoKey && CostOf(found) + NewOffsetBits(HighPart(offset)) < cost) {
            cost = CostOf(found) + NewOffsetBits(HighPart(offset));
            end.Kind = NewOffset;
            end.From = PositionOf(found);
        }
    }
    if (cost >= Unreachable) {
        return;
    }
    const std::int32_t key = cost - 8 * at;
    Candidate* stack = &stacks_[o * static_cast<std::size_t>(stackCapacity_)];
    std::int32_t& count = stackCount_[o];
    while (count > 0 && stack[count - 1].Key >= key) {
        --count;
    }
    if (count > 0 && key - stack[0].Key >= stackCapacity_ - 1) {
        return;
    }
    stack[count++] = {at, key, static_cast<std::int32_t>(copyEnds_.size())};
    copyEnds_.push_back(end);
}

// Byte `at` taken by a copy of some offset: the states after it, at at + 1.
// matches.At(at)(from) says whether byte `at` may copy byte `from`.
template <typename Matches>
void Zx0Parser::Step(const Matches& matches, std::int32_t at) {
    const std::int32_t next = at + 1;
    const auto matchesAt = matches.At(at);
    const std::int32_t longest = std::min(at, longest_);
    std::int32_t best = Unreachable;
    CopyKind kind = NoCopy;
    std::int32_t bestOffset = 0;
    std::int32_t from = 0;
    std::int32_t earliestOfAll = next;
    for (std::int32_t first = 1; first <= longest; first += 128) {
        const std::int32_t last = std::min(first + 127, longest);
        std::int32_t earliest = next; // the earliest run start of this high part
        std::int32_t earliestOffset = 0;
        for (std::int32_t offset = first; offset <= last; ++offset) {
            const auto o = static_cast<std::size_t>(offset);
            if (!matchesAt(at - offset)) {
                if (runStart_[o] >= 0) {
                    EndRun(offset, at);
                }
                continue;
            }
            if (runStart_[o] < 0) {
                StartRun(offset, at);
            }
            const std::int32_t start = runStart_[o];
            const std::int32_t repeat = repeatBase_[o] + EliasBits(next - start);
            if (repeat < best) {
                best = repeat;
                kind = LastOffset;
                bestOffset = offset;
                from = repeatFrom_[o];
            }
            if (start < earliest) {
                earliest = start;
                earliestOffset = offset;
            }
        }
        // A later high part costs no less, so it counts only where its
        // offsets match further back; and only where the cheapest state it
        // could start from, plus the shortest length code, beats the best.
        if (earliest <= next - 2 && earliest < earliestOfAll &&
            CostOf(RangeMinimum(anyState_, earliest, next - 2)) + 1 +
                    NewOffsetBits(HighPart(first)) <
                best) {
            earliestOfAll = earliest;
            const std::int64_t found = BestCopyStart(next, earliest);
            if (found != NoKey && CostOf(found) + NewOffsetBits(HighPart(first)) < best) {
                best = CostOf(found) + NewOffsetBits(HighPart(first));
                kind = NewOffset;
                bestOffset = earliestOffset;
                from = PositionOf(found);
            }
        }
    }
    const auto n = static_cast<std::size_t>(next);
    afterCopy_[n] = best;
    copyKind_[n] = kind;
    copyOffset_[n] = bestOffset;
    copyFrom_[n] = from;
    SetPosition(next);
}

// Literals to a position whose copies are known, and the tables' entries.
void Zx0Parser::SetPosition(std::int32_t at) {
    const auto a = static_cast<std::size_t>(at);
    const std::int64_t found = BestLiteralStart(at);
    if (found != NoKey) {
        afterLiterals_[a] = CostOf(found) + 8 * at + 1;
        literalsFrom_[a] = PositionOf(found);
    }
    const std::int32_t cheapest = std::min(afterCopy_[a], afterLiterals_[a]);
    Record(anyState_, at, Key(cheapest, at));
    Record(literalStart_, at, Key(afterCopy_[a] - (afterCopy_[a] < Unreachable ? 8 * at : 0), at));
}

template <typename Matches>
std::int32_t Zx0Parser::Parse(std::size_t size, const Matches& matches) {
    Prepare(size);
    // The stream's first literals need no bit to say so: as if after a copy
    // one bit cheaper, of offset 1.
    afterCopy_[0] = -1;
    Record(anyState_, 0, Key(Unreachable, 0));
    Record(literalStart_, 0, Key(-1, 0));
    if (longest_ >= 1) {
        stacks_[static_cast<std::size_t>(stackCapacity_)] = {0, -1, -1};
        stackCount_[1] = 1;
    }
    SetPosition(1);
    for (std::int32_t at = 1; at < size_; ++at) {
        Step(matches, at);
    }
    const auto n = static_cast<std::size_t>(size_);
    return std::min(afterCopy_[n], afterLiterals_[n]) + EndMarkerBits;
}

namespace {

// Exact matching, the packer's own: At(at) gives a test of whether byte
// `at` may copy the byte at a position before it.
struct SameBytes {
    std::span<const std::uint8_t> Data;

    auto At(std::int32_t at) const {
        return [data = Data.data(), byte = Data[static_cast<std::size_t>(at)]](std::int32_t from) {
            return data[from] == byte;
        };
    }
};

// Bytes that agree on the bits both care about, or where the byte copying
// is invertible, on the inverse of those bits.
struct LooseBytes {
    std::span<const std::uint8_t> Data;
    std::span<const std::uint8_t> Masks;
    std::span<const std::uint8_t> Inverts;

    bool Invertible(std::int32_t at) const {
        return !Inverts.empty() && Inverts[static_cast<std::size_t>(at)] != 0;
    }

    std::uint8_t Mask(std::int32_t at) const {
        return Masks.empty() ? 0xFF : Masks[static_cast<std::size_t>(at)];
    }

    auto At(std::int32_t at) const {
        return [this, byte = Data[static_cast<std::size_t>(at)], mask = Mask(at),
                invertible = Invertible(at)](std::int32_t from) {
            const auto cared = static_cast<std::uint8_t>(Mask(from) & mask);
            const auto differ =
                static_cast<std::uint8_t>(Data[static_cast<std::size_t>(from)] ^ byte);
            return (differ & cared) == 0 || (invertible && (~differ & cared) == 0);
        };
    }
};

} // namespace

std::int32_t Zx0Parser::ParseLoosely(std::span<const std::uint8_t> data,
                                     const Zx0Looseness& looseness) {
    return Parse(data.size(), LooseBytes{data, looseness.CareMasks, looseness.Invertible});
}

std::size_t Zx0Parser::PackedSize(std::span<const std::uint8_t> data) {
    if (data.empty()) {
        return 0;
    }
    return static_cast<std::size_t>(Parse(data.size(), SameBytes{data}) + 7) / 8;
}

std::size_t Zx0Parser::PackedSize(std::span<const std::uint8_t> data,
                                  const Zx0Looseness& looseness) {
    if (data.empty()) {
        return 0;
    }
    return static_cast<std::size_t>(ParseLoosely(data, looseness) + 7) / 8;
}

std::vector<Zx0Block> Zx0Parser::ShortestBlocks(std::span<const std::uint8_t> data) {
    if (data.empty()) {
        return {};
    }
    Parse(data.size(), SameBytes{data});
    return WalkBack();
}

std::vector<Zx0Block> Zx0Parser::ShortestBlocks(std::span<const std::uint8_t> data,
                                                const Zx0Looseness& looseness) {
    if (data.empty()) {
        return {};
    }
    ParseLoosely(data, looseness);
    return WalkBack();
}

// The blocks of the parse just made, walked back from its end.
std::vector<Zx0Block> Zx0Parser::WalkBack() {
    std::vector<Zx0Block> blocks;
    // Walked back from the end: states by position (after a copy or after
    // literals), then the run starts and copy ends of last-offset chains.
    enum class Where { AfterCopy, AfterLiterals, Run, Copy };
    const auto cheaper = [this](std::int32_t at) {
        const auto a = static_cast<std::size_t>(at);
        return afterCopy_[a] <= afterLiterals_[a] ? Where::AfterCopy : Where::AfterLiterals;
    };
    Where where = cheaper(size_);
    std::int32_t at = size_;
    std::int32_t index = 0;
    while (true) {
        if (where == Where::AfterCopy || where == Where::Copy) {
            CopyKind kind;
            std::int32_t offset;
            std::int32_t source;
            std::int32_t end;
            if (where == Where::AfterCopy) {
                const auto a = static_cast<std::size_t>(at);
                kind = static_cast<CopyKind>(copyKind_[a]);
                offset = copyOffset_[a];
                source = copyFrom_[a];
                end = at;
            } else {
                const CopyEnd& copy = copyEnds_[static_cast<std::size_t>(index)];
                kind = static_cast<CopyKind>(copy.Kind);
                offset = copy.Offset;
                source = copy.From;
                end = copy.End;
            }
            if (kind == NewOffset) {
                blocks.push_back({Zx0BlockKind::NewOffsetCopy, end - source, offset});
                at = source;
                where = cheaper(at);
                continue;
            }
            const RunStart& run = runStarts_[static_cast<std::size_t>(source)];
            blocks.push_back({Zx0BlockKind::LastOffsetCopy, end - run.Start, offset});
            index = source;
            where = Where::Run;
            continue;
        }
        std::int32_t start;
        std::int32_t end;
        if (where == Where::AfterLiterals) {
            end = at;
            start = literalsFrom_[static_cast<std::size_t>(at)];
            where = Where::AfterCopy;
            at = start;
        } else {
            const RunStart& run = runStarts_[static_cast<std::size_t>(index)];
            end = run.Start;
            start = run.FromCopy < 0 ? 0 : copyEnds_[static_cast<std::size_t>(run.FromCopy)].End;
            index = run.FromCopy;
            where = Where::Copy;
        }
        blocks.push_back({Zx0BlockKind::Literals, end - start, 0});
        if (start == 0) {
            break;
        }
    }
    std::reverse(blocks.begin(), blocks.end());
    return blocks;
}

namespace {

// Bits into their own bytes among the stream's whole bytes, first bit in
// a byte's top bit; a bit may go into the lowest bit of the byte written
// last instead (the new offset's length bit).
class BitWriter {
public:
    void Bit(bool value) {
        if (backtrack_) {
            backtrack_ = false;
            if (value) {
                bytes_.back() |= 1;
            }
            return;
        }
        if (mask_ == 0) {
            mask_ = 0x80;
            bitsAt_ = bytes_.size();
            bytes_.push_back(0);
        }
        if (value) {
            bytes_[bitsAt_] |= mask_;
        }
        mask_ >>= 1;
    }

    void Byte(std::uint8_t value) { bytes_.push_back(value); }

    void IntoLastByte() { backtrack_ = true; }

    // The Elias gamma code, each data bit after a 0 that says one follows.
    void Elias(std::int32_t value, bool inverted) {
        for (std::int32_t bit = std::bit_width(static_cast<std::uint32_t>(value)) - 2; bit >= 0;
             --bit) {
            Bit(false);
            Bit(((value >> bit & 1) != 0) != inverted);
        }
        Bit(true);
    }

    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t bitsAt_ = 0;
    std::uint8_t mask_ = 0;
    bool backtrack_ = false;
};

} // namespace

std::vector<std::uint8_t> WriteZx0(std::span<const std::uint8_t> data,
                                   std::span<const Zx0Block> blocks) {
    BitWriter writer;
    std::size_t at = 0;
    bool first = true;
    for (const Zx0Block& block : blocks) {
        switch (block.Kind) {
        case Zx0BlockKind::Literals:
            if (!first) {
                writer.Bit(false);
            }
            writer.Elias(block.Length, false);
            for (std::int32_t i = 0; i < block.Length; ++i) {
                writer.Byte(data[at++]);
            }
            break;
        case Zx0BlockKind::LastOffsetCopy:
            writer.Bit(false);
            writer.Elias(block.Length, false);
            at += static_cast<std::size_t>(block.Length);
            break;
        case Zx0BlockKind::NewOffsetCopy:
            writer.Bit(true);
            writer.Elias(HighPart(block.Offset) + 1, true);
            writer.Byte(static_cast<std::uint8_t>((127 - (block.Offset - 1) % 128) << 1));
            writer.IntoLastByte();
            writer.Elias(block.Length - 1, false);
            at += static_cast<std::size_t>(block.Length);
            break;
        }
        first = false;
    }
    writer.Bit(true);
    writer.Elias(256, true);
    return writer.Take();
}

std::vector<std::uint8_t> PackZx0(std::span<const std::uint8_t> data) {
    if (data.empty()) {
        return {};
    }
    Zx0Parser parser;
    const std::vector<Zx0Block> blocks = parser.ShortestBlocks(data);
    return WriteZx0(data, blocks);
}

std::size_t Zx0PackedSize(std::span<const std::uint8_t> data) {
    Zx0Parser parser;
    return parser.PackedSize(data);
}

} // namespace inkswap
