/*
 * Tests bytes against a fixed set of kinds. Each Is function checks a signature and a few fields,
 * and with Valid also enough structure to tell a real file from a raw screen whose first bytes
 * happen to match. PictureKindOf tries PNG, then GIF, then BMP. ForeignKindOf walks its table in
 * order and names the first kind that matches.
 */
#include "container/file_signature.h"

#include "container/byte_order.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace inkswap {

namespace {

using Bytes = std::span<const std::uint8_t>;

// `at` allows a match away from the start, as with PNG's chunk name at byte 12. Because of strlen,
// the magic ends at its first zero byte.
bool StartsWith(Bytes bytes, const char* magic, std::size_t at = 0) {
    const std::size_t length = std::strlen(magic);
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, magic, length) == 0;
}

// gzip: its magic, the deflate method and no reserved flag; valid when
// its first member inflates to its end.
bool IsGzip(Bytes bytes, SignatureCheck check) {
    // 18 bytes is the 10-byte gzip header and the 8-byte trailer. Method 8 is deflate, and the top
    // three flag bits are reserved.
    if (bytes.size() < 18 || bytes[0] != 0x1F || bytes[1] != 0x8B || bytes[2] != 8 ||
        (bytes[3] & 0xE0) != 0) {
        return false;
    }
    if (check == SignatureCheck::Signature) {
        return true;
    }
    z_stream stream{};
    // 16 + MAX_WBITS makes zlib expect and check the gzip wrapper.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return false;
    }
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::uint8_t scratch[4096];
    int result = Z_OK;
    // The output is inflated into scratch and discarded. The loop stops on the stream's end, or on
    // an error or Z_BUF_ERROR when the input runs out first.
    while (result == Z_OK) {
        stream.next_out = scratch;
        stream.avail_out = sizeof scratch;
        result = inflate(&stream, Z_NO_FLUSH);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

bool IsPng(Bytes bytes, SignatureCheck check) {
    // In a valid PNG, the first chunk's type, IHDR, sits after the 8-byte signature and the 4-byte
    // chunk length.
    return StartsWith(bytes, "\x89PNG\r\n\x1A\n") &&
           (check == SignatureCheck::Signature || StartsWith(bytes, "IHDR", 12));
}

bool IsGif(Bytes bytes, SignatureCheck check) {
    return (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) &&
           (check == SignatureCheck::Signature || bytes.back() == 0x3B);
}

// BMP: two letters only, so some of the header must fit as well: the
// size of a known information header, pixels that start inside the file.
bool IsBmp(Bytes bytes, SignatureCheck check) {
    if (!StartsWith(bytes, "BM") || bytes.size() < 30) {
        return false;
    }
    constexpr std::uint32_t InfoSizes[] = {12, 40, 52, 56, 64, 108, 124};
    const std::uint32_t info = ReadLittleEndian(bytes, 14, 4);
    const bool header =
        std::find(std::begin(InfoSizes), std::end(InfoSizes), info) != std::end(InfoSizes) &&
        ReadLittleEndian(bytes, 10, 4) < bytes.size();
    return header &&
           (check == SignatureCheck::Signature || ReadLittleEndian(bytes, 2, 4) == bytes.size());
}

// RIFF (WAV and the like): valid when its length is the file's.
bool IsRiff(Bytes bytes, SignatureCheck check) {
    if (!StartsWith(bytes, "RIFF") || bytes.size() < 12) {
        return false;
    }
    // The RIFF length leaves out its 8-byte header, and one pad byte more is also accepted: a
    // length of 36 fits a file of 44 or 45 bytes.
    const std::uint64_t length = ReadLittleEndian(bytes, 4, 4) + std::uint64_t{8};
    return check == SignatureCheck::Signature || length == bytes.size() ||
           length + 1 == bytes.size();
}

bool IsPzx(Bytes bytes, SignatureCheck check) {
    // The PZXT block's length at byte 4 must fit inside the file.
    return StartsWith(bytes, "PZXT") && bytes.size() >= 8 &&
           (check == SignatureCheck::Signature ||
            ReadLittleEndian(bytes, 4, 4) + std::uint64_t{8} <= bytes.size());
}

// CSW: valid with a version Inkswap knows of and one of its codings.
bool IsCsw(Bytes bytes, SignatureCheck check) {
    if (!StartsWith(bytes, "Compressed Square Wave\x1A")) {
        return false;
    }
    if (check == SignatureCheck::Signature) {
        return true;
    }
    constexpr std::size_t MajorAt = 0x17;
    if (bytes.size() < 0x34) {
        return false;
    }
    const std::uint8_t major = bytes[MajorAt];
    // Version 1 keeps its coding at 0x1B and version 2 at 0x21. Only codings 1 and 2 are accepted.
    const std::uint8_t coding = major == 1 ? bytes[0x1B] : bytes[0x21];
    return (major == 1 || major == 2) && (coding == 1 || coding == 2);
}

struct ForeignKind {
    const char* Name;
    bool (*Is)(Bytes, SignatureCheck);
};

// A file is named after the first entry that matches, so the order of this table decides between
// kinds that overlap.
constexpr ForeignKind ForeignKinds[] = {
    {"a gzip-compressed file", IsGzip},
    {"a PNG image", IsPng},
    {"a GIF image", IsGif},
    {"a BMP image", IsBmp},
    {"a RIFF file (a WAV recording or the like)", IsRiff},
    {"a PZX tape", IsPzx},
    {"a CSW tape recording", IsCsw},
};

} // namespace

PictureKind PictureKindOf(std::span<const std::uint8_t> bytes, SignatureCheck check) {
    if (IsPng(bytes, check)) {
        return PictureKind::Png;
    }
    if (IsGif(bytes, check)) {
        return PictureKind::Gif;
    }
    return IsBmp(bytes, check) ? PictureKind::Bmp : PictureKind::None;
}

const char* ForeignKindOf(std::span<const std::uint8_t> bytes, SignatureCheck check) {
    for (const ForeignKind& kind : ForeignKinds) {
        if (kind.Is(bytes, check)) {
            return kind.Name;
        }
    }
    return nullptr;
}

} // namespace inkswap
