#include "packing/zx0_packer.h"

#include <algorithm>
#include <bit>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // Whole high parts of offsets, two words each.
    const auto words = static_cast<std::size_t>(2 * ((std::max(longest_, 1) + 127) / 128));
    matched_.assign(words, 0);
    matchedBefore_.assign(words, 0);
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
// Only offsets that match here or matched at the byte before (whose runs
// end here) need a look, found by their bits.
template <typename Matches>
void Zx0Parser::Step(const Matches& matches, std::int32_t at) {
    const std::int32_t next = at + 1;
    const std::int32_t longest = std::min(at, longest_);
    std::swap(matched_, matchedBefore_);
    matches.Bits(at, longest, matched_.data());
    std::int32_t best = Unreachable;
    CopyKind kind = NoCopy;
    std::int32_t bestOffset = 0;
    std::int32_t from = 0;
    std::int32_t earliestOfAll = next;
    for (std::int32_t first = 1; first <= longest; first += 128) {
        std::int32_t earliest = next; // the earliest run start of this high part
        std::int32_t earliestOffset = 0;
        const auto word = static_cast<std::size_t>((first - 1) / 64);
        for (std::size_t w = word; w < word + 2; ++w) {
            const std::uint64_t now = matched_[w];
            const std::uint64_t before = matchedBefore_[w];
            const auto base = static_cast<std::int32_t>(64 * w) + 1; // the offset of bit 0
            for (std::uint64_t ended = before & ~now; ended != 0; ended &= ended - 1) {
                EndRun(base + std::countr_zero(ended), at);
            }
            for (std::uint64_t started = now & ~before; started != 0; started &= started - 1) {
                StartRun(base + std::countr_zero(started), at);
            }
            for (std::uint64_t bits = now; bits != 0; bits &= bits - 1) {
                const std::int32_t offset = base + std::countr_zero(bits);
                const auto o = static_cast<std::size_t>(offset);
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

// The bytes before a position are read at offsets 1, 2, ... from a copy
// of the data in reverse order, so that whole blocks of offsets are read
// at once; the padding lets the last block run past the data's start.
constexpr std::size_t ReversedPadding = 64;

std::span<const std::uint8_t> Reversed(std::vector<std::uint8_t>& into,
                                       std::span<const std::uint8_t> bytes, std::uint8_t padding) {
    into.assign(bytes.rbegin(), bytes.rend());
    into.resize(bytes.size() + ReversedPadding, padding);
    return into;
}

// The low `count` bits of a word (all where count is 64 or more).
constexpr std::uint64_t LowBits(std::int32_t count) {
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// Bit i set where bytes[i] equals byte, for i in 0..63.
std::uint64_t EqualBits(const std::uint8_t* bytes, std::uint8_t byte) {
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
    for (int block = 0; block < 4; ++block) {
        const __m128i read = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * block));
        const auto mask =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(read, wanted)));
        bits |= static_cast<std::uint64_t>(mask) << (16 * block);
    }
#else
    for (int i = 0; i < 64; ++i) {
        bits |= static_cast<std::uint64_t>(bytes[i] == byte) << i;
    }
#endif
    return bits;
}

// Bit i set where bytes[i] agrees with byte on the bits both masks care
// about, or where inverting is allowed, disagrees on all of them.
std::uint64_t LooseBits(const std::uint8_t* bytes, const std::uint8_t* masks, std::uint8_t byte,
                        std::uint8_t mask, bool invertible) {
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
    const __m128i wantedMask = _mm_set1_epi8(static_cast<char>(mask));
    const __m128i inverts = _mm_set1_epi8(static_cast<char>(invertible ? 0xFF : 0));
    for (int block = 0; block < 4; ++block) {
        const __m128i read = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * block));
        const __m128i cared = _mm_and_si128(
            wantedMask, _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + 16 * block)));
        const __m128i differ = _mm_xor_si128(read, wanted);
        const __m128i same = _mm_cmpeq_epi8(_mm_and_si128(differ, cared), zero);
        const __m128i inverse = _mm_cmpeq_epi8(_mm_andnot_si128(differ, cared), zero);
        const __m128i matched = _mm_or_si128(same, _mm_and_si128(inverse, inverts));
        const auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(matched));
        bits |= static_cast<std::uint64_t>(found) << (16 * block);
    }
#else
    for (int i = 0; i < 64; ++i) {
        const auto cared = static_cast<std::uint8_t>(masks[i] & mask);
        const auto differ = static_cast<std::uint8_t>(bytes[i] ^ byte);
        const bool matched = (differ & cared) == 0 || (invertible && (~differ & cared) == 0);
        bits |= static_cast<std::uint64_t>(matched) << i;
    }
#endif
    return bits;
}

// Exact matching, the packer's own. Bits(at, count, words) sets bit o - 1
// of the words where byte `at` may copy the byte o before it, for o in
// 1..count, and clears the rest of the last word.
struct SameBytes {
    std::span<const std::uint8_t> Reversed; // the data in reverse order, padded
    std::int32_t Size;

    void Bits(std::int32_t at, std::int32_t count, std::uint64_t* words) const {
        const std::uint8_t* before = Reversed.data() + (Size - at);
        const std::uint8_t byte = before[-1];
        for (std::int32_t w = 0; 64 * w < count; ++w) {
            words[w] = EqualBits(before + 64 * w, byte) & LowBits(count - 64 * w);
        }
    }
};

SameBytes ExactMatching(std::vector<std::uint8_t>& reversed, std::span<const std::uint8_t> data) {
    return {Reversed(reversed, data, 0), static_cast<std::int32_t>(data.size())};
}

// Bytes that agree on the bits both care about, or where the byte copying
// is invertible, on the inverse of those bits.
struct LooseBytes {
    std::span<const std::uint8_t> Reversed;
    std::span<const std::uint8_t> ReversedMasks;
    std::span<const std::uint8_t> Inverts;
    std::int32_t Size;

    void Bits(std::int32_t at, std::int32_t count, std::uint64_t* words) const {
        const auto before = static_cast<std::size_t>(Size - at);
        const std::uint8_t byte = Reversed[before - 1];
        const std::uint8_t mask = ReversedMasks[before - 1];
        const bool invertible = !Inverts.empty() && Inverts[static_cast<std::size_t>(at)] != 0;
        for (std::int32_t w = 0; 64 * w < count; ++w) {
            const std::size_t from = before + static_cast<std::size_t>(64 * w);
            words[w] = LooseBits(&Reversed[from], &ReversedMasks[from], byte, mask, invertible) &
                       LowBits(count - 64 * w);
        }
    }
};

} // namespace

std::int32_t Zx0Parser::ParseLoosely(std::span<const std::uint8_t> data,
                                     const Zx0Looseness& looseness) {
    // No masks: every bit counts.
    if (looseness.CareMasks.empty()) {
        reversedMasks_.assign(data.size() + ReversedPadding, 0xFF);
    } else {
        Reversed(reversedMasks_, looseness.CareMasks, 0xFF);
    }
    const LooseBytes matching{Reversed(reversedData_, data, 0), reversedMasks_,
                              looseness.Invertible, static_cast<std::int32_t>(data.size())};
    return Parse(data.size(), matching);
}

std::size_t Zx0Parser::PackedSize(std::span<const std::uint8_t> data) {
    if (data.empty()) {
        return 0;
    }
    return static_cast<std::size_t>(Parse(data.size(), ExactMatching(reversedData_, data)) + 7) / 8;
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
    Parse(data.size(), ExactMatching(reversedData_, data));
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
