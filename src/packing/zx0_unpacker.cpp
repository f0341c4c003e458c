/*
 * Unpacks a ZX0 stream with a state machine over a reader that serves single bits and whole bytes
 * from one byte sequence. Run starts at literals, and each block's handler returns the next block,
 * chosen by one bit, until a new offset's high part reads as the end marker or a handler refuses
 * and leaves its reason. Length caps each gamma code at the room left under the limit, and Copy
 * checks each offset against the output so far. offset_ carries the last new offset to later
 * last-offset copies.
 */
#include "packing/zx0_unpacker.h"

#include "screen/count_text.h"

#include <algorithm>

namespace inkswap {
namespace {

constexpr std::uint64_t EndMarker = 256; // the high part's code that ends the stream
// Caps a length's code where the room is larger, so value stays at most 2^40 before each shift and
// cannot overflow.
constexpr std::uint64_t LargestCount = std::uint64_t{1} << 40;

// Reads the stream's bits and whole bytes in the order the packer wrote
// them; every read says whether the stream held it.
class StreamReader {
public:
    explicit StreamReader(std::span<const std::uint8_t> stream) : stream_(stream) {}

    // Bits come highest first from a bits byte fetched only once the last one is spent, so bytes
    // read by Byte in between lie later in the stream; a pending backtrack goes first and leaves
    // the bit buffer as it was.
    bool Bit(bool& value) {
        if (backtrack_) {
            backtrack_ = false;
            value = (stream_[at_ - 1] & 1) != 0;
            return true;
        }
        if (mask_ == 0) {
            if (at_ >= stream_.size()) {
                return false;
            }
            bits_ = stream_[at_++];
            mask_ = 0x80;
        }
        value = (bits_ & mask_) != 0;
        mask_ >>= 1;
        return true;
    }

    bool Byte(std::uint8_t& value) {
        if (at_ >= stream_.size()) {
            return false;
        }
        value = stream_[at_++];
        return true;
    }

    // The next bit comes from the lowest bit of the byte read last.
    void FromLastByte() { backtrack_ = true; }

    bool AtEnd() const { return at_ == stream_.size(); }

private:
    std::span<const std::uint8_t> stream_;
    std::size_t at_ = 0;
    std::uint8_t bits_ = 0;
    std::uint8_t mask_ = 0;
    bool backtrack_ = false;
};

enum class Read { Done, EndsEarly, TooLarge };

// An interlaced Elias gamma code; TooLarge as soon as it passes largest.
Read Elias(StreamReader& reader, bool inverted, std::uint64_t largest, std::uint64_t& value) {
    // The leading 1 is implied and each 0 stop bit shifts one data bit in below it: a lone 1 gives
    // 1, and 0 1 1 gives 0b11 = 3. With inverted set, a data bit of 0 adds a 1.
    value = 1;
    while (true) {
        bool stop = false;
        if (!reader.Bit(stop)) {
            return Read::EndsEarly;
        }
        if (stop) {
            return Read::Done;
        }
        bool bit = false;
        if (!reader.Bit(bit)) {
            return Read::EndsEarly;
        }
        value = value << 1 | static_cast<std::uint64_t>(bit != inverted);
        if (value > largest) {
            return Read::TooLarge;
        }
    }
}

class Unpacking {
public:
    Unpacking(std::span<const std::uint8_t> stream, std::size_t limit,
              std::vector<std::uint8_t>& out, std::string& reason)
        : reader_(stream), limit_(limit), out_(out), reason_(reason) {}

    bool Run();

private:
    enum class Next { Literals, LastOffset, NewOffset, Finished, Refused };

    Next Literals();
    Next LastOffsetCopy();
    Next NewOffsetCopy();
    Next AfterCopy();
    bool Length(std::uint64_t& length, bool lessOne);
    bool Copy(std::uint64_t length);
    Next Refuse(const std::string& reason) {
        reason_ = reason;
        return Next::Refused;
    }
    bool EndsEarly() {
        reason_ = "the packed stream ends early";
        return false;
    }
    bool PastLimit() {
        reason_ = "it unpacks past " + WithThousands(limit_) + " bytes";
        return false;
    }

    StreamReader reader_;
    std::size_t limit_;
    std::vector<std::uint8_t>& out_;
    std::string& reason_;
    std::size_t offset_ = 1;
};

// A length's code; the bytes it gives must fit under the limit. The code
// is read no further than the room left, so that no count overflows.
bool Unpacking::Length(std::uint64_t& length, bool lessOne) {
    // room never wraps: an accepted length is at most room, and the bytes it adds are at most that
    // many, so out_ never grows past limit_.
    const std::uint64_t room = limit_ - out_.size();
    std::uint64_t value = 0;
    switch (Elias(reader_, false, std::min<std::uint64_t>(room, LargestCount), value)) {
    case Read::EndsEarly:
        return EndsEarly();
    case Read::TooLarge:
        return PastLimit();
    case Read::Done:
        break;
    }
    // A new offset's copy codes its length less one, so its shortest is 2; a value equal to room
    // then overshoots by one, which the next check catches.
    length = value + (lessOne ? 1 : 0);
    if (length > room) {
        return PastLimit();
    }
    return true;
}

bool Unpacking::Copy(std::uint64_t length) {
    if (offset_ > out_.size()) {
        reason_ = "a copy reaches before the start";
        return false;
    }
    // Bytes are copied one at a time, so an offset below the length repeats bytes just written:
    // after a, offset 1 and length 4 add aaaa.
    for (std::uint64_t i = 0; i < length; ++i) {
        out_.push_back(out_[out_.size() - offset_]);
    }
    return true;
}

Unpacking::Next Unpacking::Literals() {
    std::uint64_t length = 0;
    if (!Length(length, false)) {
        return Next::Refused;
    }
    for (std::uint64_t i = 0; i < length; ++i) {
        std::uint8_t byte = 0;
        if (!reader_.Byte(byte)) {
            EndsEarly();
            return Next::Refused;
        }
        out_.push_back(byte);
    }
    bool newOffset = false;
    if (!reader_.Bit(newOffset)) {
        EndsEarly();
        return Next::Refused;
    }
    return newOffset ? Next::NewOffset : Next::LastOffset;
}

Unpacking::Next Unpacking::AfterCopy() {
    bool newOffset = false;
    if (!reader_.Bit(newOffset)) {
        EndsEarly();
        return Next::Refused;
    }
    return newOffset ? Next::NewOffset : Next::Literals;
}

Unpacking::Next Unpacking::LastOffsetCopy() {
    std::uint64_t length = 0;
    if (!Length(length, false) || !Copy(length)) {
        return Next::Refused;
    }
    return AfterCopy();
}

Unpacking::Next Unpacking::NewOffsetCopy() {
    std::uint64_t high = 0;
    // A high part above 256 stops as TooLarge as soon as it passes it, so no offset beyond 32,640
    // is built.
    switch (Elias(reader_, true, EndMarker, high)) {
    case Read::EndsEarly:
        EndsEarly();
        return Next::Refused;
    case Read::TooLarge:
        return Refuse("a copy's offset is past the format's 32,640 bytes");
    case Read::Done:
        break;
    }
    if (high == EndMarker) {
        return Next::Finished;
    }
    std::uint8_t low = 0;
    if (!reader_.Byte(low)) {
        EndsEarly();
        return Next::Refused;
    }
    // Worked: high 1 with low byte 0xFE gives 128 - 127 = 1; high 255 with low byte 0 gives
    // 32,640. As low >> 1 is at most 127 and high at least 1, the offset is never 0.
    offset_ = static_cast<std::size_t>(high * 128 - (low >> 1));
    // The low byte's lowest bit is the length code's first bit, so the next Bit reads it back from
    // that byte before bits continue from the bit buffer.
    reader_.FromLastByte();
    std::uint64_t length = 0;
    if (!Length(length, true) || !Copy(length)) {
        return Next::Refused;
    }
    return AfterCopy();
}

bool Unpacking::Run() {
    Next next = Next::Literals;
    while (true) {
        switch (next) {
        case Next::Literals:
            next = Literals();
            break;
        case Next::LastOffset:
            next = LastOffsetCopy();
            break;
        case Next::NewOffset:
            next = NewOffsetCopy();
            break;
        case Next::Finished:
            if (!reader_.AtEnd()) {
                reason_ = "bytes follow the packed stream's end";
                return false;
            }
            return true;
        case Next::Refused:
            return false;
        }
    }
}

} // namespace

bool UnpackZx0(std::span<const std::uint8_t> stream, std::size_t limit,
               std::vector<std::uint8_t>& out, std::string& reason) {
    out.clear();
    reason.clear();
    // Checked here, as Run would refuse an empty stream as ending early at its first length.
    if (stream.empty()) {
        return true;
    }
    Unpacking unpacking(stream, limit, out, reason);
    return unpacking.Run();
}

} // namespace inkswap
