#pragma once
// The ZX0 packer (the format's version 2, unpacked forwards): the shortest
// stream the format allows for some data, and its length without the
// stream. A stream is a bit stream interlaced with whole bytes: it opens
// with literals, then blocks of three kinds follow, each told by one bit
// (after literals: 0 a copy from the last offset, 1 a copy from a new
// offset; after a copy: 0 literals, 1 a new offset). Lengths are Elias
// gamma codes with their data bits interlaced ("1" is 1, "0b1" is 2 or 3,
// ...). A new offset (1 to 32,640) gives its high part plus one as such a
// code with the data bits inverted, then a byte holding its low 7 bits
// negated, whose lowest bit is the first bit of the copy's length less
// one. A new offset whose high part's code says 256 ends the stream. The
// last offset starts as 1.
//
// The parse is optimal for the format: no ZX0 stream of the same data is
// shorter. Empty data packs to an empty stream (the format has no stream
// for it; UnpackZx0 reads an empty stream as empty data).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace inkswap {

inline constexpr std::int32_t Zx0LongestOffset = 32640;

enum class Zx0BlockKind { Literals, LastOffsetCopy, NewOffsetCopy };

struct Zx0Block {
    Zx0BlockKind Kind;
    std::int32_t Length;
    std::int32_t Offset; // copies only
};

// Per byte of the data: the bits that count (1) and whether the byte may
// match inverted (nonzero). Either span may be empty: every bit counts, no
// byte is inverted.
struct Zx0Looseness {
    std::span<const std::uint8_t> CareMasks;
    std::span<const std::uint8_t> Invertible;
};

// Finds the shortest parse of some data. Holds its work arrays between
// calls, so that sizing screen after screen allocates nothing once they
// have grown to the data's size.
class Zx0Parser {
public:
    // The length in bytes of the shortest stream of the data.
    std::size_t PackedSize(std::span<const std::uint8_t> data);

    // The blocks of the shortest stream of the data, in order.
    std::vector<Zx0Block> ShortestBlocks(std::span<const std::uint8_t> data);

    // The same with looser matching, for choosing bits of the data that
    // may change: a byte may copy another where both agree on the bits
    // both care about (the care masks, one per byte), or, where it is
    // invertible, where its inverse does. The result is the shortest parse
    // under that matching; the data made to fit it may pack larger.
    std::size_t PackedSize(std::span<const std::uint8_t> data, const Zx0Looseness& looseness);
    std::vector<Zx0Block> ShortestBlocks(std::span<const std::uint8_t> data,
                                         const Zx0Looseness& looseness);

private:
    // A copy's end that literals up to a later run of its offset may
    // follow.
    struct Candidate {
        std::int32_t End;
        std::int32_t Key;  // the cost after the copy less 8 bits per position
        std::int32_t From; // its CopyEnd, or -1: the start of the stream
    };
    // Literals up to where an offset's run starts, from a copy's end.
    struct RunStart {
        std::int32_t Start;
        std::int32_t FromCopy; // a CopyEnd, or -1: literals from the start
    };
    // A copy that ran to the end of its offset's run.
    struct CopyEnd {
        std::int32_t End;
        std::int32_t Offset;
        std::uint8_t Kind;
        std::int32_t From; // new offset: where it started; last offset: its RunStart
    };

    void Prepare(std::size_t size);
    template <typename Matches>
    std::int32_t Parse(std::size_t size, const Matches& matches);
    template <typename Matches>
    void Step(const Matches& matches, std::int32_t at);
    std::int32_t ParseLoosely(std::span<const std::uint8_t> data, const Zx0Looseness& looseness);
    std::vector<Zx0Block> WalkBack();
    void StartRun(std::int32_t offset, std::int32_t at);
    void EndRun(std::int32_t offset, std::int32_t at);
    void SetPosition(std::int32_t at);
    std::int64_t BestCopyStart(std::int32_t end, std::int32_t first) const;
    std::int64_t BestLiteralStart(std::int32_t end) const;
    std::int64_t RangeMinimum(const std::vector<std::int64_t>& table, std::int32_t from,
                              std::int32_t to) const;
    void Record(std::vector<std::int64_t>& table, std::int32_t at, std::int64_t key);

    std::int32_t size_ = 0;
    std::int32_t longest_ = 0; // the longest offset the data allows
    std::int32_t levels_ = 0;  // of the range-minimum tables
    std::int32_t stackCapacity_ = 0;

    // By position: the cheapest way to stand there after a copy or after
    // literals, and where it came from.
    std::vector<std::int32_t> afterCopy_;
    std::vector<std::int32_t> afterLiterals_;
    std::vector<std::uint8_t> copyKind_;
    std::vector<std::int32_t> copyOffset_;
    std::vector<std::int32_t> copyFrom_;
    std::vector<std::int32_t> literalsFrom_;
    // Range minima, keys of cost * 2^32 + position: of the cheapest state at
    // a position (new copies start there), and of the cost after a copy less
    // 8 bits per position (literals start there).
    std::vector<std::int64_t> anyState_;
    std::vector<std::int64_t> literalStart_;

    // By offset: where its current run of matching bytes started (-1: none),
    // the cost of a last-offset copy from there before its length, and the
    // copy ends that literals up to its next run may start from.
    std::vector<std::int32_t> runStart_;
    std::vector<std::int32_t> repeatBase_;
    std::vector<std::int32_t> repeatFrom_;
    std::vector<std::int32_t> stackCount_;
    std::vector<Candidate> stacks_;

    std::vector<RunStart> runStarts_;
    std::vector<CopyEnd> copyEnds_;

    // Bit o - 1: offset o matches at the position in hand, and at the one
    // before (its run goes on, or ends here where it no longer matches).
    std::vector<std::uint64_t> matched_;
    std::vector<std::uint64_t> matchedBefore_;
    // The data, and its care masks, in reverse order, for reading the bytes
    // before a position in blocks.
    std::vector<std::uint8_t> reversedData_;
    std::vector<std::uint8_t> reversedMasks_;
};

// The shortest ZX0 stream of the data.
std::vector<std::uint8_t> PackZx0(std::span<const std::uint8_t> data);

// The length PackZx0 would give, without writing the stream.
std::size_t Zx0PackedSize(std::span<const std::uint8_t> data);

// The stream of given blocks (the first must be literals, taken from the
// data), for tests that write streams by hand.
std::vector<std::uint8_t> WriteZx0(std::span<const std::uint8_t> data,
                                   std::span<const Zx0Block> blocks);

} // namespace inkswap
