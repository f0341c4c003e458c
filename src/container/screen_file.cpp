#include "container/screen_file.h"

#include "container/archive_file.h"
#include "container/file_signature.h"
#include "container/plus3_disk.h"
#include "container/plus3dos_file.h"
#include "container/sna_file.h"
#include "container/szx_file.h"
#include "container/tap_file.h"
#include "container/trdos_disk.h"
#include "container/tzx_file.h"
#include "container/z80_file.h"
#include "container/zip_archive.h"
#include "runtime/file.h"
#include "runtime/file_replacement.h"
#include "screen/screen_image.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace inkswap {

namespace {

constexpr std::int32_t ReadNumber = 0; // the file number of every read
// Black ink on white paper, for a screen saved without its attributes.
constexpr std::uint8_t BitmapOnlyAttribute = 0x38;

// A file's bytes and nothing more: the caller's file changes only when
// every byte came and nothing followed.
RefusalKind ReadWholeFile(const char* name, std::vector<std::uint8_t>& bytes) {
    if (rook::ReadFile(ReadNumber, name) == 0) {
        return RefusalKind::Unreadable;
    }
    const std::int64_t length = rook::OpenFileLength(ReadNumber);
    if (length < 0) {
        return RefusalKind::Unreadable;
    }
    if (length > LargestScreenFile) {
        return RefusalKind::TooLarge;
    }
    bytes.resize(static_cast<std::size_t>(length));
    const auto wanted = static_cast<std::int32_t>(length);
    if (wanted > 0 && rook::ReadData(ReadNumber, bytes.data(), wanted) != wanted) {
        return RefusalKind::Unreadable; // it shrank while it was read
    }
    std::uint8_t beyond = 0;
    if (rook::ReadData(ReadNumber, &beyond, 1) != 0) {
        return RefusalKind::Unreadable; // it grew while it was read
    }
    return RefusalKind::None;
}

Refusal RefusalOf(RefusalKind kind) {
    switch (kind) {
    case RefusalKind::Unreadable:
        return {kind, "cannot be read whole: it could not be opened, or it changed while it "
                      "was read"};
    case RefusalKind::TooLarge:
        return {kind, "too large: Inkswap reads files of up to 64 MiB"};
    default:
        return {kind, "not a kind of file Inkswap reads"};
    }
}

// A +3 disk's screens as the files' screens: each in the spans it lies in.
void FindDskScreens(std::span<const std::uint8_t> bytes, FileScan& scan) {
    DiskScan disk;
    FindPlus3DiskScreens(bytes, disk);
    for (DiskScreen& screen : disk.Screens) {
        ScreenEntry entry{};
        entry.Offset = screen.Spans.front().Offset;
        entry.Name = screen.Name;
        entry.Spans = std::move(screen.Spans);
        scan.Screens.push_back(std::move(entry));
    }
    scan.Damage = std::move(disk.Damage);
    scan.Unread = std::move(disk.Unread);
}

// The kinds a signature makes known, each with its reader.
struct SignedReader {
    ScreenFileKind Kind;
    bool (*HasSignature)(std::span<const std::uint8_t>);
    void (*Find)(std::span<const std::uint8_t>, FileScan&);
};
constexpr SignedReader SignedReaders[] = {
    {ScreenFileKind::Tzx, HasTzxSignature, FindTzxScreens},
    {ScreenFileKind::Szx, HasSzxSignature, FindSzxScreens},
    {ScreenFileKind::Plus3Dos, HasPlus3DosSignature, FindPlus3DosScreen},
    {ScreenFileKind::Scl, HasSclSignature, FindSclScreens},
    {ScreenFileKind::Dsk, HasPlus3DiskSignature, FindDskScreens},
};

// The kinds known by their structure or their size alone, in the order
// they are tried.
struct UnsignedReader {
    ScreenFileKind Kind;
    bool (*Find)(std::span<const std::uint8_t>, FileScan&);
};
constexpr UnsignedReader UnsignedReaders[] = {
    // A TR-DOS image's disk information sector is the strictest structure,
    // and a full image walked as a tape would be read as thousands of empty
    // blocks first.
    {ScreenFileKind::Trd, FindTrdScreens},
    {ScreenFileKind::Tap, FindTapScreens},
    {ScreenFileKind::Sna, FindSnaScreens},
    {ScreenFileKind::Z80, FindZ80Screens},
};

// The bytes as a file of the kind: its screens, or why it holds none.
Refusal Take(ScreenFile& file, ScreenFileKind kind, FileScan& scan) {
    if (scan.Screens.empty()) {
        if (scan.Unread.Kind != RefusalKind::None) {
            return scan.Unread;
        }
        if (!scan.Damage.empty()) {
            return {RefusalKind::Damaged, "damaged: " + scan.Damage};
        }
        return {RefusalKind::NoScreen, "holds no screen"};
    }
    file.Kind = kind;
    file.Screens = std::move(scan.Screens);
    file.Machine = scan.Machine;
    file.Border = scan.Border;
    file.Damage = std::move(scan.Damage);
    return {};
}

bool IsRawSize(std::size_t size) {
    return size == static_cast<std::size_t>(ScreenFileSize) || size == BitmapOnlySize;
}

Refusal FindRawScreen(ScreenFile& file) {
    FileScan scan;
    scan.Screens.push_back(ScreenEntry{});
    return Take(file,
                file.Bytes.size() == BitmapOnlySize ? ScreenFileKind::Bitmap : ScreenFileKind::Raw,
                scan);
}

// Codes the page of a coded screen again with the screen in it, the file's
// way; the pages after it move, so the screens must be found again.
bool RecodeScreen(ScreenFile& file, std::size_t index, const std::uint8_t* screen) {
    const ScreenEntry& entry = file.Screens[index];
    if (std::memcmp(entry.Decoded.data(), screen, ScreenFileSize) == 0) {
        return true; // unchanged: the page keeps the coding it has
    }
    return entry.Coding == PageCoding::Z80Runs ? RecodeZ80Page(file.Bytes, entry, screen)
                                               : RecodeSzxPage(file.Bytes, entry, screen);
}

std::span<std::uint8_t> BlockOf(ScreenFile& file, const ScreenEntry& entry) {
    return std::span(file.Bytes)
        .subspan(entry.ChecksumStart, entry.Offset + ScreenFileSize - entry.ChecksumStart + 1);
}

// Puts the screen's bytes in the place of screen `index`, as the file keeps
// it: over its bytes with its block's checksum, or coded into its page.
bool PutBytes(ScreenFile& file, std::size_t index, const std::uint8_t* screen) {
    if (file.Kind == ScreenFileKind::Picture) {
        return false; // a picture is never written over: its screen is saved as a file
    }
    ScreenEntry& entry = file.Screens[index];
    if (entry.Coding != PageCoding::Stored) {
        return RecodeScreen(file, index, screen);
    }
    switch (file.Kind) {
    case ScreenFileKind::Zip:
        return PutArchiveScreen(file, index, screen);
    case ScreenFileKind::Dsk:
        return PutDiskScreen(file.Bytes, entry.Spans, screen);
    case ScreenFileKind::Scl:
        PutSclScreen(file.Bytes, entry.Offset, screen);
        return true;
    case ScreenFileKind::Trd:
        PutTrdScreen(file.Bytes, entry.Offset, screen);
        return true;
    default:
        break;
    }
    if (!HasAttributes(file, index)) {
        std::memcpy(file.Bytes.data() + entry.Offset, screen, BitmapOnlySize);
        return true;
    }
    std::memcpy(file.Bytes.data() + entry.Offset, screen, ScreenFileSize);
    if (entry.CopyOffset != 0) {
        std::memcpy(file.Bytes.data() + entry.CopyOffset, screen, ScreenFileSize);
    }
    // A custom loader may check its block its own way: a checksum that
    // did not match is left as it was.
    if (entry.Checksummed && !(entry.Custom && entry.ChecksumWrong)) {
        const std::span<std::uint8_t> block = BlockOf(file, entry);
        block.back() = BlockChecksum(block.first(block.size() - 1));
    }
    return true;
}

// Reads the changed file again (a member as deep as it lies), which then
// describes it as it now is: it must be the same kind with as many
// screens, screen `index` as it was put.
// Bytes of a raw screen's size could otherwise come to make a valid file of
// a signed kind, and a file that Inkswap itself would refuse must never be
// written.
bool ReadsBackWith(ScreenFile& changed, std::size_t index, const std::uint8_t* screen) {
    ScreenFile reread{};
    reread.Bytes = std::move(changed.Bytes);
    reread.MemberName = changed.MemberName;
    reread.MemberIndex = changed.MemberIndex;
    if (FindScreensWithin(reread, changed.Depth).Kind != RefusalKind::None ||
        reread.Kind != changed.Kind || reread.Screens.size() != changed.Screens.size()) {
        return false;
    }
    std::uint8_t back[ScreenFileSize];
    CopyScreen(reread, index, back);
    const std::size_t size = HasAttributes(reread, index) ? ScreenFileSize : BitmapOnlySize;
    if (std::memcmp(back, screen, size) != 0) {
        return false;
    }
    changed = std::move(reread);
    return true;
}

} // namespace

Refusal FindScreens(ScreenFile& file) {
    return FindScreensWithin(file, 0);
}

Refusal FindScreensWithin(ScreenFile& file, int depth) {
    file.Depth = depth;
    file.Screens.clear();
    file.Machine = SnapshotMachine::None;
    file.Border = -1;
    file.Damage.clear();
    file.Members.clear();
    file.Notes.clear();
    const std::span<const std::uint8_t> bytes = file.Bytes;
    if (bytes.empty()) {
        return {RefusalKind::NoScreen, "holds no screen: the file is empty"};
    }
    // Bytes of a raw screen's size may begin like anything: only a valid
    // file of a signed kind is taken for one.
    const bool rawSize = IsRawSize(bytes.size());
    if (const char* foreign =
            ForeignKindOf(bytes, rawSize ? SignatureCheck::Valid : SignatureCheck::Signature)) {
        return {RefusalKind::NotAKind, std::string(foreign) + ", not a kind of file Inkswap reads"};
    }
    if (HasZipSignature(bytes)) {
        FileScan scan;
        FindArchiveScreens(file, depth, scan);
        const bool valid = scan.Damage.empty() && scan.Unread.Kind == RefusalKind::None;
        if (!rawSize || valid) {
            return Take(file, ScreenFileKind::Zip, scan);
        }
        file.Members.clear();
        file.Notes.clear();
    }
    for (const SignedReader& reader : SignedReaders) {
        if (!reader.HasSignature(bytes)) {
            continue;
        }
        FileScan scan;
        reader.Find(bytes, scan);
        const bool valid = scan.Damage.empty() && scan.Unread.Kind == RefusalKind::None;
        if (!rawSize || valid) {
            return Take(file, reader.Kind, scan);
        }
    }
    if (rawSize) {
        return FindRawScreen(file);
    }
    // Of the kinds known by structure, the first that finds a screen
    // decides; one that knows the bytes but finds none gives the reason
    // when no other takes them.
    Refusal refusal = RefusalOf(RefusalKind::NotAKind);
    for (const UnsignedReader& reader : UnsignedReaders) {
        FileScan scan;
        if (!reader.Find(bytes, scan)) {
            continue;
        }
        Refusal taken = Take(file, reader.Kind, scan);
        if (taken.Kind == RefusalKind::None) {
            return taken;
        }
        if (refusal.Kind == RefusalKind::NotAKind) {
            refusal = std::move(taken);
        }
    }
    return refusal;
}

Refusal ReadFileBytes(const char* name, std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> read;
    const RefusalKind kind = ReadWholeFile(name, read);
    rook::CloseFile(ReadNumber);
    if (kind != RefusalKind::None) {
        return RefusalOf(kind);
    }
    bytes = std::move(read);
    return {};
}

Refusal LoadScreenFile(const char* name, ScreenFile& file) {
    ScreenFile loaded{};
    if (Refusal read = ReadFileBytes(name, loaded.Bytes); read.Kind != RefusalKind::None) {
        return read;
    }
    Refusal refusal = FindScreens(loaded);
    if (refusal.Kind == RefusalKind::None) {
        file = std::move(loaded);
    }
    return refusal;
}

int DisplayFileOf(const ScreenFile& file, const ScreenEntry& entry) {
    if (ScreenMemoryOf(file.Machine) != ScreenMemory::TwoDisplayFiles) {
        return 0;
    }
    return entry.ScreenAt != 0 ? 2 : 1;
}

const ScreenFile& HolderOf(const ScreenFile& file, std::size_t index, std::size_t& inner) {
    if (file.Kind != ScreenFileKind::Zip || index >= file.Screens.size()) {
        inner = index;
        return file;
    }
    const ScreenEntry& entry = file.Screens[index];
    return HolderOf(file.Members[static_cast<std::size_t>(entry.Member)], entry.MemberScreen,
                    inner);
}

int BorderColourOf(const ScreenFile& file, std::size_t index) {
    std::size_t inner = 0;
    return HolderOf(file, index, inner).Border;
}

bool HasAttributes(const ScreenFile& file, std::size_t index) {
    std::size_t inner = 0;
    return HolderOf(file, index, inner).Kind != ScreenFileKind::Bitmap;
}

void CopyScreen(const ScreenFile& file, std::size_t index, std::uint8_t* screen) {
    const ScreenEntry& entry = file.Screens[index];
    if (file.Kind == ScreenFileKind::Zip) {
        CopyArchiveScreen(file, index, screen);
        return;
    }
    if (file.Kind == ScreenFileKind::Dsk) {
        CopyDiskScreen(file.Bytes, entry.Spans, screen);
        return;
    }
    if (!HasAttributes(file, index)) {
        std::memcpy(screen, file.Bytes.data() + entry.Offset, BitmapOnlySize);
        std::memset(screen + BitmapOnlySize, BitmapOnlyAttribute, ScreenFileSize - BitmapOnlySize);
        return;
    }
    const bool decoded = entry.Coding != PageCoding::Stored || file.Kind == ScreenFileKind::Picture;
    const std::uint8_t* from = decoded ? entry.Decoded.data() : file.Bytes.data() + entry.Offset;
    std::memcpy(screen, from, ScreenFileSize);
}

bool PutScreen(ScreenFile& file, std::size_t index, const std::uint8_t* screen) {
    ScreenFile changed = file;
    if (!PutBytes(changed, index, screen) || !ReadsBackWith(changed, index, screen)) {
        return false;
    }
    file = std::move(changed);
    return true;
}

bool SaveScreenFile(const char* name, ScreenFile& file, std::size_t index,
                    const std::uint8_t* screen) {
    ScreenFile saved = file;
    if (!PutScreen(saved, index, screen) ||
        !rook::ReplaceFileContent(name, saved.Bytes.data(),
                                  static_cast<std::int32_t>(saved.Bytes.size()))) {
        return false;
    }
    file = std::move(saved);
    return true;
}

bool SaveScreenFileAs(const char* name, ScreenFile& file, const std::uint8_t* screen) {
    ScreenFile plain{};
    plain.Bytes.assign(screen, screen + ScreenFileSize);
    if (FindScreens(plain).Kind != RefusalKind::None || plain.Kind != ScreenFileKind::Raw) {
        return false; // these bytes would read as another kind of file
    }
    if (!rook::ReplaceFileContent(name, screen, ScreenFileSize)) {
        return false;
    }
    file = std::move(plain);
    return true;
}

std::uint8_t BlockChecksum(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : bytes) {
        sum ^= byte;
    }
    return sum;
}

} // namespace inkswap
