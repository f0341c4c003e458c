// What any bytes read as, and the round trip of those that read as a
// screen file. A byte of the input picks a signature (ours or a foreign
// kind's) to write over the first bytes and a raw screen's size to cut or
// pad them to, so that the order of reading is reached from every side:
// bytes that begin with a signature are of that kind or refused, never
// taken for a TAP, SNA or Z80; bytes of a raw screen's size are a raw (or
// bitmap-only) screen, never damaged, unless they are a whole file of one
// of our signed kinds, and are refused only when they begin with a
// signature, as a valid file of that kind (of ours: one holding no
// screen); an empty file holds no screen; a file taken holds screens, and
// a machine when a snapshot.
// Then the round trip: put back unchanged, a screen gives the same bytes
// (but for the wrong checksum of a block the ROM loads, which is mended; a
// custom loader's block keeps its own); put back after corrections, the
// file reads back as the same kind with the same screens in the same
// places, the corrected one among them (of a bitmap-only screen its
// bitmap, black on white), its checksum right unless it was a custom
// block's wrong one (then as it was), and differs from the original only
// in that screen's bytes and its block's checksum, or, for a snapshot page
// coded again, only in that page and its length field.

#include "container/screen_file.h"
#include "fuzz_check.h"
#include "screen/screen_image.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;
using inkswap::ScreenFileKind;
using Screen = std::array<std::uint8_t, inkswap::ScreenFileSize>;

constexpr std::size_t BitmapBytes = 6144;
constexpr std::uint8_t BlackOnWhite = 0x38;
constexpr std::uint8_t SizeBits = 0x03;
constexpr int SignatureShift = 2;

// A signature the input may begin with: the bytes written (MagicLength of
// them every file of the kind begins with), the least size at which they
// surely make it that kind, and our kind (Raw: a foreign one).
struct Signature {
    std::string_view Prefix;
    std::size_t MagicLength;
    std::size_t Least;
    ScreenFileKind Ours;
};
constexpr Signature Signatures[] = {
    {"ZXTape!\x1A"sv, 8, 0, ScreenFileKind::Tzx},
    {"ZXST"sv, 4, 0, ScreenFileKind::Szx},
    {"PLUS3DOS\x1A"sv, 9, 0, ScreenFileKind::Plus3Dos},
    {"PK\x03\x04"sv, 4, 0, ScreenFileKind::Raw},
    {"PK\x05\x06"sv, 4, 0, ScreenFileKind::Raw},
    {"\x1F\x8B\x08\x00"sv, 2, 18, ScreenFileKind::Raw}, // gzip: deflate, no flags
    {"\x89PNG\r\n\x1A\n"sv, 8, 0, ScreenFileKind::Raw},
    {"GIF87a"sv, 6, 0, ScreenFileKind::Raw},
    {"GIF89a"sv, 6, 0, ScreenFileKind::Raw},
    // BMP: pixels at 54, behind an information header of 40 bytes.
    {"BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0"sv, 2, 55, ScreenFileKind::Raw},
    {"RIFF"sv, 4, 12, ScreenFileKind::Raw},
    {"PZXT"sv, 4, 8, ScreenFileKind::Raw},
    {"Compressed Square Wave\x1A"sv, 23, 0, ScreenFileKind::Raw},
    {"SINCLAIR"sv, 8, 9, ScreenFileKind::Raw},
    {"MV - CPC"sv, 8, 0, ScreenFileKind::Raw},
    {"EXTENDED CPC DSK File"sv, 21, 0, ScreenFileKind::Raw},
};

bool BeginsWith(const std::vector<std::uint8_t>& bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The signature that surely makes the bytes of its kind, if any.
const Signature* SureSignature(const std::vector<std::uint8_t>& bytes) {
    for (const Signature& signature : Signatures) {
        if (bytes.size() >= signature.Least && BeginsWith(bytes, signature.Prefix)) {
            return &signature;
        }
    }
    return nullptr;
}

// The kind whose magic the bytes begin with, if any, whatever follows it.
const Signature* Magic(const std::vector<std::uint8_t>& bytes) {
    for (const Signature& signature : Signatures) {
        if (BeginsWith(bytes, signature.Prefix.substr(0, signature.MagicLength))) {
            return &signature;
        }
    }
    return nullptr;
}

// The bytes with the shape the control byte asks for: a signature written
// over their start, then a raw screen's size.
std::vector<std::uint8_t> Shaped(std::vector<std::uint8_t> bytes, std::uint8_t shape) {
    const std::size_t pick = shape >> SignatureShift;
    if (pick > 0 && pick <= std::size(Signatures)) {
        const std::string_view prefix = Signatures[pick - 1].Prefix;
        bytes.resize(std::max(bytes.size(), prefix.size()));
        std::copy(prefix.begin(), prefix.end(), bytes.begin());
    }
    const std::size_t size = shape & SizeBits;
    if (size == 1 || size == 2) {
        bytes.resize(size == 1 ? inkswap::ScreenFileSize : BitmapBytes);
    }
    return bytes;
}

bool IsRawSize(std::size_t size) {
    return size == inkswap::ScreenFileSize || size == BitmapBytes;
}

// What the bytes were read as, against the order of reading.
void CheckKind(const inkswap::ScreenFile& file, const inkswap::Refusal& refusal) {
    const bool taken = refusal.Kind == inkswap::RefusalKind::None;
    FUZZ_CHECK(taken == !file.Screens.empty() && taken == refusal.Reason.empty());
    const bool rawSize = IsRawSize(file.Bytes.size());
    const Signature* sure = SureSignature(file.Bytes);
    const Signature* magic = Magic(file.Bytes);
    if (!taken) {
        FUZZ_CHECK(!file.Bytes.empty() || refusal.Kind == inkswap::RefusalKind::NoScreen);
        // Bytes of a raw screen's size are refused only as a valid file
        // of a signed kind.
        FUZZ_CHECK(!rawSize || magic != nullptr);
        FUZZ_CHECK(!rawSize || refusal.Kind == (magic->Ours == ScreenFileKind::Raw
                                                    ? inkswap::RefusalKind::NotAKind
                                                    : inkswap::RefusalKind::NoScreen));
        FUZZ_CHECK(sure == nullptr || sure->Ours != ScreenFileKind::Raw ||
                   refusal.Kind == inkswap::RefusalKind::NotAKind);
        return;
    }
    FUZZ_CHECK(inkswap::IsSnapshot(file.Kind) == (file.Machine != inkswap::SnapshotMachine::None));
    const bool raw = file.Kind == ScreenFileKind::Raw || file.Kind == ScreenFileKind::Bitmap;
    if (raw) {
        FUZZ_CHECK(file.Bytes.size() ==
                   (file.Kind == ScreenFileKind::Raw ? inkswap::ScreenFileSize : BitmapBytes));
        FUZZ_CHECK(file.Damage.empty() && file.Screens.size() == 1 && file.Screens[0].Offset == 0);
        return;
    }
    // Not raw: of a signed kind whose signature it has, whole when of a
    // raw screen's size; or, without a signature, of a kind known by its
    // structure.
    FUZZ_CHECK(!rawSize || (sure != nullptr && file.Damage.empty()));
    FUZZ_CHECK(sure == nullptr || sure->Ours == file.Kind);
    const bool signedKind = file.Kind == ScreenFileKind::Tzx || file.Kind == ScreenFileKind::Szx ||
                            file.Kind == ScreenFileKind::Plus3Dos;
    FUZZ_CHECK(!signedKind || sure != nullptr);
}

// The same screens in the same places; a snapshot's coded pages after the
// one coded again move, so there the banks must match.
bool SamePlaces(const inkswap::ScreenFile& a, const inkswap::ScreenFile& b) {
    if (a.Kind != b.Kind || a.Screens.size() != b.Screens.size() ||
        a.Damage.empty() != b.Damage.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < a.Screens.size(); ++i) {
        const inkswap::ScreenEntry& x = a.Screens[i];
        const inkswap::ScreenEntry& y = b.Screens[i];
        const bool moved = inkswap::IsSnapshot(a.Kind) && x.Bank == y.Bank;
        if ((x.Offset != y.Offset && !moved) || x.Checksummed != y.Checksummed ||
            x.Custom != y.Custom) {
            return false;
        }
    }
    return true;
}

// A custom loader's block whose checksum was wrong keeps it as it was.
bool KeepsChecksum(const inkswap::ScreenEntry& screen) {
    return screen.Custom && screen.ChecksumWrong;
}

// Whether byte `at` may differ after screen `index` was put back in place.
bool MayChange(const inkswap::ScreenEntry& screen, std::size_t at) {
    const std::size_t end = screen.Offset + inkswap::ScreenFileSize;
    const bool copy = screen.CopyOffset != 0 && at >= screen.CopyOffset &&
                      at < screen.CopyOffset + inkswap::ScreenFileSize;
    const bool checksum = screen.Checksummed && at == end && !KeepsChecksum(screen);
    return (at >= screen.Offset && at < end) || checksum || copy;
}

// Whether the bytes differ from the original only in the page of screen
// `entry`, coded again, and in the length field before it.
bool OnlyPageChanged(const std::vector<std::uint8_t>& original,
                     const std::vector<std::uint8_t>& bytes, const inkswap::ScreenEntry& entry,
                     ScreenFileKind kind) {
    const std::size_t lengthBytes = kind == ScreenFileKind::Szx ? 4 : 2;
    for (std::size_t at = 0; at < entry.Offset; ++at) {
        const bool length =
            entry.LengthAt != 0 && at >= entry.LengthAt && at < entry.LengthAt + lengthBytes;
        if (bytes[at] != original[at] && !length) {
            return false;
        }
    }
    const std::size_t after = original.size() - entry.Offset - entry.CodedLength;
    return bytes.size() >= entry.Offset + after &&
           std::equal(original.end() - static_cast<std::ptrdiff_t>(after), original.end(),
                      bytes.end() - static_cast<std::ptrdiff_t>(after));
}

// The screen as it is shown: of a bitmap-only file the bitmap, black on
// white.
Screen Shown(const inkswap::ScreenFile& file, std::size_t index, const Screen& screen) {
    if (inkswap::HasAttributes(file, index)) {
        return screen;
    }
    Screen shown = screen;
    std::fill(shown.begin() + BitmapBytes, shown.end(), BlackOnWhite);
    return shown;
}

std::uint8_t Xor(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) {
    std::uint8_t sum = 0;
    for (std::size_t at = from; at <= to; ++at) {
        sum ^= bytes[at];
    }
    return sum;
}

// Put back unchanged: nothing changes but a checksum mended.
void CheckUnchanged(inkswap::ScreenFile& file, std::size_t index) {
    const std::vector<std::uint8_t> original = file.Bytes;
    const inkswap::ScreenEntry entry = file.Screens[index];
    Screen screen{};
    inkswap::CopyScreen(file, index, screen.data());
    if (!inkswap::HasAttributes(file, index)) {
        FUZZ_CHECK(std::equal(screen.begin(), screen.begin() + BitmapBytes, original.begin()));
        FUZZ_CHECK(Shown(file, index, screen) == screen);
    }
    FUZZ_CHECK(inkswap::PutScreen(file, index, screen.data()));
    FUZZ_CHECK(file.Bytes.size() == original.size());
    const std::size_t checksumAt = entry.Offset + inkswap::ScreenFileSize;
    const bool mended = entry.Checksummed && entry.ChecksumWrong && !KeepsChecksum(entry);
    for (std::size_t at = 0; at < original.size(); ++at) {
        FUZZ_CHECK(file.Bytes[at] == original[at] || (mended && at == checksumAt));
    }
    FUZZ_CHECK(file.Screens[index].ChecksumWrong == KeepsChecksum(entry));
}

// The model's own put-back of a stored screen (its bytes over the screen's,
// the block's checksum by the rule) read again: the same kind, as many
// screens, and this one as put.
bool ReadsBackAsPut(const inkswap::ScreenFile& file, std::size_t index, const Screen& screen) {
    const inkswap::ScreenEntry& entry = file.Screens[index];
    const bool bitmapOnly = !inkswap::HasAttributes(file, index);
    inkswap::ScreenFile put{};
    put.Bytes = file.Bytes;
    std::copy(screen.begin(), screen.begin() + (bitmapOnly ? BitmapBytes : screen.size()),
              put.Bytes.begin() + static_cast<std::ptrdiff_t>(entry.Offset));
    if (entry.CopyOffset != 0) {
        std::copy(screen.begin(), screen.end(),
                  put.Bytes.begin() + static_cast<std::ptrdiff_t>(entry.CopyOffset));
    }
    const std::size_t checksumAt = entry.Offset + inkswap::ScreenFileSize;
    if (entry.Checksummed && !KeepsChecksum(entry)) {
        put.Bytes[checksumAt] = 0;
        put.Bytes[checksumAt] = Xor(put.Bytes, entry.ChecksumStart, checksumAt);
    }
    if (inkswap::FindScreens(put).Kind != inkswap::RefusalKind::None || put.Kind != file.Kind ||
        put.Screens.size() != file.Screens.size()) {
        return false;
    }
    Screen back{};
    inkswap::CopyScreen(put, index, back.data());
    return back == Shown(file, index, screen);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto choice = input.ConsumeIntegral<std::uint16_t>();
    const auto cellX = input.ConsumeIntegralInRange<std::int32_t>(0, 31);
    const auto cellY = input.ConsumeIntegralInRange<std::int32_t>(0, 23);
    const auto shape = input.ConsumeIntegral<std::uint8_t>();
    inkswap::ScreenFile file{};
    file.Bytes = Shaped(input.ConsumeRemainingBytes<std::uint8_t>(), shape);
    const inkswap::Refusal refusal = inkswap::FindScreens(file);
    CheckKind(file, refusal);
    if (refusal.Kind != inkswap::RefusalKind::None) {
        return 0;
    }
    const std::vector<std::uint8_t> original = file.Bytes;
    const std::size_t index = choice % file.Screens.size();
    const inkswap::ScreenEntry entry = file.Screens[index];
    CheckUnchanged(file, index);

    Screen screen{};
    inkswap::CopyScreen(file, index, screen.data());
    inkswap::CorrectCell(screen.data(), cellX, cellY);
    const std::vector<std::uint8_t> uncorrected = file.Bytes;
    if (!inkswap::PutScreen(file, index, screen.data())) {
        // Refused only when the corrected bytes would read otherwise: then
        // nothing changed.
        FUZZ_CHECK(file.Bytes == uncorrected);
        if (entry.Coding == inkswap::PageCoding::Stored) {
            FUZZ_CHECK(!ReadsBackAsPut(file, index, screen));
        }
        return 0;
    }
    inkswap::ScreenFile reread{};
    reread.Bytes = file.Bytes;
    FUZZ_CHECK(inkswap::FindScreens(reread).Kind == inkswap::RefusalKind::None);
    FUZZ_CHECK(SamePlaces(reread, file));
    Screen back{};
    inkswap::CopyScreen(reread, index, back.data());
    FUZZ_CHECK(back == Shown(file, index, screen));
    if (entry.Coding != inkswap::PageCoding::Stored) {
        FUZZ_CHECK(OnlyPageChanged(original, reread.Bytes, entry, file.Kind));
        return 0;
    }
    if (entry.Checksummed) {
        const std::size_t checksumAt = entry.Offset + inkswap::ScreenFileSize;
        const bool wrong = Xor(reread.Bytes, entry.ChecksumStart, checksumAt) != 0;
        FUZZ_CHECK(reread.Screens[index].ChecksumWrong == wrong);
        FUZZ_CHECK(KeepsChecksum(entry) ? reread.Bytes[checksumAt] == original[checksumAt]
                                        : !wrong);
    }
    FUZZ_CHECK(reread.Bytes.size() == original.size());
    for (std::size_t at = 0; at < original.size(); ++at) {
        FUZZ_CHECK(reread.Bytes[at] == original[at] || MayChange(entry, at));
    }
    return 0;
}
