// What any bytes read as, and the round trip of those that read as a
// screen file. A byte of the input picks a signature (ours or a foreign
// kind's) to write over the first bytes and a raw screen's size to cut or
// pad them to, so that the order of reading is reached from every side:
// bytes that begin with a signature are of that kind or refused, never
// taken for a TAP, SNA, .trd or Z80; bytes of a raw screen's size are a
// raw (or bitmap-only) screen, never damaged, unless they are a whole file
// of one of our signed kinds, and are refused only when they begin with a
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
// in that screen's bytes and its block's checksum; of a snapshot page
// coded again, only in that page and its length field; of an .scl
// archive, in the screen and its sum when the sum was right (which it
// stays, and a wrong one stays wrong); of a +3 disk, in the spans the
// screen lies in. An archive reads back with as many members, every
// member but the screen's with the same bytes and data, and that member's
// data changed only as its own kind allows, members of members alike.

#include "container/screen_file.h"
#include "container/zip_archive.h"
#include "fuzz_check.h"
#include "screen/screen_image.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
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
    {"PK\x03\x04"sv, 4, 0, ScreenFileKind::Zip},
    {"PK\x05\x06"sv, 4, 22, ScreenFileKind::Zip},       // an empty archive's end record
    {"\x1F\x8B\x08\x00"sv, 2, 18, ScreenFileKind::Raw}, // gzip: deflate, no flags
    {"\x89PNG\r\n\x1A\n"sv, 8, 0, ScreenFileKind::Raw},
    {"GIF87a"sv, 6, 0, ScreenFileKind::Raw},
    {"GIF89a"sv, 6, 0, ScreenFileKind::Raw},
    // BMP: pixels at 54, behind an information header of 40 bytes.
    {"BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0"sv, 2, 55, ScreenFileKind::Raw},
    {"RIFF"sv, 4, 12, ScreenFileKind::Raw},
    {"PZXT"sv, 4, 8, ScreenFileKind::Raw},
    {"Compressed Square Wave\x1A"sv, 23, 0, ScreenFileKind::Raw},
    {"SINCLAIR"sv, 8, 0, ScreenFileKind::Scl},
    {"MV - CPC"sv, 8, 0, ScreenFileKind::Dsk},
    {"EXTENDED"sv, 8, 0, ScreenFileKind::Dsk},
    {"PK\x06\x06"sv, 4, 98, ScreenFileKind::Zip}, // an empty ZIP64 archive's end record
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
                            file.Kind == ScreenFileKind::Plus3Dos ||
                            file.Kind == ScreenFileKind::Zip || file.Kind == ScreenFileKind::Scl ||
                            file.Kind == ScreenFileKind::Dsk;
    FUZZ_CHECK(!signedKind || sure != nullptr);
}

using Bytes = std::vector<std::uint8_t>;

// The same screens in the same places: a snapshot's coded pages after the
// one coded again move, so there the banks must match; a disk's screen
// lies in the same spans, an archive's in the same member.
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
            x.Custom != y.Custom || x.Spans != y.Spans || x.Member != y.Member ||
            x.MemberScreen != y.MemberScreen) {
            return false;
        }
    }
    return true;
}

// A custom loader's block whose checksum was wrong keeps it as it was.
bool KeepsChecksum(const inkswap::ScreenEntry& screen) {
    return screen.Custom && screen.ChecksumWrong;
}

// Where an .scl archive's sum lies: after its catalogue and every file's
// sectors, which must all be there; none when it is not all there.
constexpr std::size_t SclCatalogueAt = 9;
constexpr std::size_t SclEntrySize = 14;
constexpr std::size_t SclSectorsAt = 13;
constexpr std::size_t SclSumSize = 4;

std::optional<std::size_t> SclSumAt(const Bytes& bytes) {
    if (bytes.size() < SclCatalogueAt) {
        return std::nullopt;
    }
    const std::size_t count = bytes[SclCatalogueAt - 1];
    std::size_t at = SclCatalogueAt + count * SclEntrySize;
    if (at > bytes.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < count; ++i) {
        at += std::size_t{bytes[SclCatalogueAt + i * SclEntrySize + SclSectorsAt]} * 256;
    }
    if (at + SclSumSize > bytes.size()) {
        return std::nullopt;
    }
    return at;
}

bool SclSumRight(const Bytes& bytes) {
    const std::optional<std::size_t> at = SclSumAt(bytes);
    if (!at) {
        return false;
    }
    const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(*at);
    std::uint32_t said = 0;
    for (std::size_t i = 0; i < SclSumSize; ++i) {
        said |= std::uint32_t{bytes[*at + i]} << (8 * i);
    }
    return std::accumulate(bytes.begin(), end, std::uint32_t{0}) == said;
}

void WriteSclSum(Bytes& bytes) {
    const std::size_t at = *SclSumAt(bytes);
    const std::uint32_t sum = std::accumulate(
        bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), std::uint32_t{0});
    for (std::size_t i = 0; i < SclSumSize; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(sum >> (8 * i));
    }
}

// Whether byte `at` may differ after the screen was put back in place (of
// an .scl archive whose sum was right, the sum too).
bool MayChange(const inkswap::ScreenEntry& screen, std::size_t at, std::optional<std::size_t> sum) {
    if (!screen.Spans.empty()) {
        return std::any_of(screen.Spans.begin(), screen.Spans.end(), [at](const auto& span) {
            return at >= span.Offset && at < span.Offset + span.Length;
        });
    }
    const std::size_t end = screen.Offset + inkswap::ScreenFileSize;
    const bool copy = screen.CopyOffset != 0 && at >= screen.CopyOffset &&
                      at < screen.CopyOffset + inkswap::ScreenFileSize;
    const bool checksum = screen.Checksummed && at == end && !KeepsChecksum(screen);
    const bool summed = sum && at >= *sum && at < *sum + SclSumSize;
    return (at >= screen.Offset && at < end) || checksum || copy || summed;
}

// Whether the bytes differ from the original only in the page of screen
// `entry`, coded again, and in the length field before it.
bool OnlyPageChanged(const Bytes& original, const Bytes& bytes, const inkswap::ScreenEntry& entry,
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

std::uint8_t Xor(const Bytes& bytes, std::size_t from, std::size_t to) {
    std::uint8_t sum = 0;
    for (std::size_t at = from; at <= to; ++at) {
        sum ^= bytes[at];
    }
    return sum;
}

// A member's bytes as they lie in the archive (its local header, data and
// data descriptor) and as they inflate; whether they inflate.
struct MemberBytes {
    Bytes Raw;
    Bytes Data;
    bool Inflated;
};

std::vector<MemberBytes> MembersOf(const Bytes& archive, std::size_t& count) {
    inkswap::ZipDirectory directory;
    FUZZ_CHECK(inkswap::ReadZipDirectory(archive, directory));
    std::vector<MemberBytes> members;
    for (const inkswap::ZipMember& member : directory.Members) {
        MemberBytes bytes;
        bytes.Raw.assign(archive.begin() + static_cast<std::ptrdiff_t>(member.LocalOffset),
                         archive.begin() + static_cast<std::ptrdiff_t>(member.End));
        std::string damage;
        bytes.Inflated = inkswap::InflateMember(archive, member, bytes.Data, damage);
        members.push_back(std::move(bytes));
    }
    count = directory.Members.size();
    return members;
}

void CheckOnlyScreenChanged(const inkswap::ScreenFile& file, std::size_t index, const Bytes& before,
                            const Bytes& after);

// An archive with screen `index` put back: as many members, every other
// one's bytes and data as they were, the screen's member changed only as
// its own kind allows.
void CheckOtherMembersKept(const inkswap::ScreenFile& file, std::size_t index, const Bytes& before,
                           const Bytes& after) {
    std::size_t count = 0;
    std::size_t againCount = 0;
    const std::vector<MemberBytes> was = MembersOf(before, count);
    const std::vector<MemberBytes> is = MembersOf(after, againCount);
    FUZZ_CHECK(count == againCount);
    const inkswap::ScreenEntry& entry = file.Screens[index];
    const inkswap::ScreenFile& member = file.Members[static_cast<std::size_t>(entry.Member)];
    for (std::size_t i = 0; i < count; ++i) {
        if (i == member.MemberIndex) {
            FUZZ_CHECK(was[i].Inflated && is[i].Inflated);
            CheckOnlyScreenChanged(member, entry.MemberScreen, was[i].Data, is[i].Data);
            continue;
        }
        FUZZ_CHECK(was[i].Raw == is[i].Raw && was[i].Inflated == is[i].Inflated &&
                   was[i].Data == is[i].Data);
    }
}

// Whether `after`, the file read from `before` with screen `index` put
// back, differs from it only where the screen's kind allows.
void CheckOnlyScreenChanged(const inkswap::ScreenFile& file, std::size_t index, const Bytes& before,
                            const Bytes& after) {
    const inkswap::ScreenEntry& entry = file.Screens[index];
    if (file.Kind == ScreenFileKind::Zip) {
        CheckOtherMembersKept(file, index, before, after);
        return;
    }
    if (entry.Coding != inkswap::PageCoding::Stored) {
        FUZZ_CHECK(OnlyPageChanged(before, after, entry, file.Kind));
        return;
    }
    if (entry.Checksummed) {
        const std::size_t checksumAt = entry.Offset + inkswap::ScreenFileSize;
        FUZZ_CHECK(KeepsChecksum(entry) ? after[checksumAt] == before[checksumAt]
                                        : Xor(after, entry.ChecksumStart, checksumAt) == 0);
    }
    const bool scl = file.Kind == ScreenFileKind::Scl;
    const bool sumRight = scl && SclSumRight(before);
    if (scl) {
        FUZZ_CHECK(SclSumRight(after) == sumRight);
    }
    const std::optional<std::size_t> sum = sumRight ? SclSumAt(before) : std::nullopt;
    FUZZ_CHECK(after.size() == before.size());
    for (std::size_t at = 0; at < before.size(); ++at) {
        FUZZ_CHECK(after[at] == before[at] || MayChange(entry, at, sum));
    }
}

// The screen a put-back into the file writes: of an archive, the one in
// its member (however deep).
const inkswap::ScreenEntry& InnermostEntry(const inkswap::ScreenFile& file, std::size_t index) {
    std::size_t inner = 0;
    return inkswap::HolderOf(file, index, inner).Screens[inner];
}

// The model's own put-back of a stored screen (its bytes over the screen's
// or into its spans, the block's checksum by the rule, an .scl's right sum
// made right again) read again: the same kind, as many screens, and this
// one as put.
bool ReadsBackAsPut(const inkswap::ScreenFile& file, std::size_t index, const Screen& screen) {
    const inkswap::ScreenEntry& entry = file.Screens[index];
    const bool bitmapOnly = !inkswap::HasAttributes(file, index);
    inkswap::ScreenFile put{};
    put.Bytes = file.Bytes;
    std::size_t from = 0;
    for (const inkswap::ImageSpan& span : entry.Spans) {
        std::copy_n(screen.begin() + static_cast<std::ptrdiff_t>(from), span.Length,
                    put.Bytes.begin() + static_cast<std::ptrdiff_t>(span.Offset));
        from += span.Length;
    }
    if (entry.Spans.empty()) {
        std::copy(screen.begin(), screen.begin() + (bitmapOnly ? BitmapBytes : screen.size()),
                  put.Bytes.begin() + static_cast<std::ptrdiff_t>(entry.Offset));
    }
    if (entry.CopyOffset != 0) {
        std::copy(screen.begin(), screen.end(),
                  put.Bytes.begin() + static_cast<std::ptrdiff_t>(entry.CopyOffset));
    }
    const std::size_t checksumAt = entry.Offset + inkswap::ScreenFileSize;
    if (entry.Checksummed && !KeepsChecksum(entry)) {
        put.Bytes[checksumAt] = 0;
        put.Bytes[checksumAt] = Xor(put.Bytes, entry.ChecksumStart, checksumAt);
    }
    if (file.Kind == ScreenFileKind::Scl && SclSumRight(file.Bytes)) {
        WriteSclSum(put.Bytes);
    }
    if (inkswap::FindScreens(put).Kind != inkswap::RefusalKind::None || put.Kind != file.Kind ||
        put.Screens.size() != file.Screens.size()) {
        return false;
    }
    Screen back{};
    inkswap::CopyScreen(put, index, back.data());
    return back == Shown(file, index, screen);
}

// Why a put-back may be refused: of a stored screen, the model's own
// put-back does not read back as put; of a coded page, coding it again
// fails; of an archive, its directory is damaged (the member is not
// written into it) or the put-back into its member is refused.
bool MayRefuse(const inkswap::ScreenFile& file, std::size_t index, const Screen& screen) {
    const inkswap::ScreenEntry& entry = file.Screens[index];
    if (file.Kind != ScreenFileKind::Zip) {
        return entry.Coding != inkswap::PageCoding::Stored || !ReadsBackAsPut(file, index, screen);
    }
    inkswap::ZipDirectory directory;
    FUZZ_CHECK(inkswap::ReadZipDirectory(file.Bytes, directory));
    return !directory.Damage.empty() ||
           MayRefuse(file.Members[static_cast<std::size_t>(entry.Member)], entry.MemberScreen,
                     screen);
}

// Put back unchanged: nothing changes but a checksum mended (of a block in
// an archive's member, the member then written again).
void CheckUnchanged(inkswap::ScreenFile& file, std::size_t index) {
    const inkswap::ScreenFile before = file;
    const inkswap::ScreenEntry& entry = InnermostEntry(before, index);
    std::size_t inner = 0;
    const inkswap::ScreenFile& holder = inkswap::HolderOf(before, index, inner);
    Screen screen{};
    inkswap::CopyScreen(file, index, screen.data());
    if (!inkswap::HasAttributes(file, index)) {
        FUZZ_CHECK(std::equal(screen.begin(), screen.begin() + BitmapBytes, holder.Bytes.begin()));
        FUZZ_CHECK(Shown(file, index, screen) == screen);
    }
    const bool mended = entry.Checksummed && entry.ChecksumWrong && !KeepsChecksum(entry);
    if (!inkswap::PutScreen(file, index, screen.data())) {
        // Only a member mended is written again, into its archive.
        FUZZ_CHECK(file.Kind == ScreenFileKind::Zip && mended && MayRefuse(file, index, screen));
        FUZZ_CHECK(file.Bytes == before.Bytes);
        return;
    }
    CheckOnlyScreenChanged(before, index, before.Bytes, file.Bytes);
    FUZZ_CHECK(mended || file.Bytes == before.Bytes);
    FUZZ_CHECK(InnermostEntry(file, index).ChecksumWrong == KeepsChecksum(entry));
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
    const std::size_t index = choice % file.Screens.size();
    CheckUnchanged(file, index);

    Screen screen{};
    inkswap::CopyScreen(file, index, screen.data());
    inkswap::CorrectCell(screen.data(), cellX, cellY);
    const inkswap::ScreenFile uncorrected = file;
    if (!inkswap::PutScreen(file, index, screen.data())) {
        // Refused only when the corrected bytes would read otherwise: then
        // nothing changed.
        FUZZ_CHECK(file.Bytes == uncorrected.Bytes);
        FUZZ_CHECK(MayRefuse(file, index, screen));
        return 0;
    }
    inkswap::ScreenFile reread{};
    reread.Bytes = file.Bytes;
    FUZZ_CHECK(inkswap::FindScreens(reread).Kind == inkswap::RefusalKind::None);
    FUZZ_CHECK(SamePlaces(reread, file));
    FUZZ_CHECK(SamePlaces(reread, uncorrected));
    Screen back{};
    inkswap::CopyScreen(reread, index, back.data());
    FUZZ_CHECK(back == Shown(file, index, screen));
    std::size_t inner = 0;
    const inkswap::ScreenFile& holder = inkswap::HolderOf(reread, index, inner);
    if (const inkswap::ScreenEntry& entry = holder.Screens[inner]; entry.Checksummed) {
        const std::size_t checksumAt = entry.Offset + inkswap::ScreenFileSize;
        FUZZ_CHECK(entry.ChecksumWrong ==
                   (Xor(holder.Bytes, entry.ChecksumStart, checksumAt) != 0));
    }
    CheckOnlyScreenChanged(uncorrected, index, uncorrected.Bytes, reread.Bytes);
    return 0;
}
