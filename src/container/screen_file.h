#pragma once
// The files screens live in, and moving a screen between such a file and
// memory. A file is recognised by what it holds, whatever its name:
//
// - a raw screen: exactly 6,912 bytes; a bitmap-only one: exactly 6,144
//   bytes, shown black on white (it has no attributes to correct);
// - a +3DOS file: the 128-byte +3DOS header of a 6,912-byte CODE file,
//   then the screen;
// - a TAP tape: every block the ROM loader takes as 6,912 bytes of data,
//   then every block of 6,912 data bytes a custom loader takes;
// - a TZX tape (up to version 1.20): the same in its data blocks, and a
//   screen attached to the tape in a custom information block;
// - an emulator snapshot (SNA, Z80, SZX) of any machine with a Spectrum
//   screen (snapshot_machine.h): the screens its memory holds, the one the
//   machine shows first;
// - a TR-DOS disk (.trd image, .scl archive; trdos_disk.h) or a +3 disk
//   image (.dsk; plus3_disk.h): every CODE file of 6,912 bytes on it;
// - a ZIP archive (zip_archive.h, archive_file.h): the screens of its
//   members, each read as a file of its own, archives inside archives two
//   levels deep;
// - a picture (PNG, GIF, BMP) made into a screen (picture_file.h): a file
//   of kind Picture, whose screen belongs to no file until it is saved.
//
// Kinds with a signature decide first: bytes that begin with one (ours, or
// that of a common kind Inkswap does not read, file_signature.h) are that
// kind or are refused, never taken for a kind known by its size alone. A
// file damaged past some point (cut, a length past its end, a broken page)
// still gives the screens that lie wholly before the damage, and says
// where it is damaged; nothing is saved into it.
//
// The file's bytes are kept whole as last loaded or saved, so that a save
// puts one screen back in its place, makes its block's checksum right (or
// codes its page again as it was coded) and keeps every other byte. A save
// replaces the file in one step: the file on disk is always either the old
// content or the new one.

#include "container/snapshot_machine.h"
#include "screen/count_text.h"
#include "screen/picture_import.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace inkswap {

// Larger files are not taken for screen files: their bytes are held in
// memory while they are worked on.
inline constexpr std::int64_t LargestScreenFile = 64 * 1024 * 1024;

enum class ScreenFileKind : std::uint8_t {
    Raw,
    Bitmap,
    Plus3Dos,
    Tap,
    Tzx,
    Sna,
    Z80,
    Szx,
    Trd,
    Scl,
    Dsk,
    Zip,
    Picture
};

// Exactly a bitmap without attributes.
inline constexpr std::size_t BitmapOnlySize = 6144;

// Whether the kind is a tape, whose screens lie in data blocks.
constexpr bool IsTape(ScreenFileKind kind) {
    return kind == ScreenFileKind::Tap || kind == ScreenFileKind::Tzx;
}

// Whether the kind is an emulator snapshot, whose screens lie in memory
// pages.
constexpr bool IsSnapshot(ScreenFileKind kind) {
    return kind == ScreenFileKind::Sna || kind == ScreenFileKind::Z80 ||
           kind == ScreenFileKind::Szx;
}

// Whether the kind is a disk, whose screens are files on it.
constexpr bool IsDisk(ScreenFileKind kind) {
    return kind == ScreenFileKind::Trd || kind == ScreenFileKind::Scl ||
           kind == ScreenFileKind::Dsk;
}

// How the page that holds a screen is kept in its file.
enum class PageCoding : std::uint8_t {
    Stored,  // as it is: the screen's bytes lie in the file at Offset
    Z80Runs, // run-coded, the Z80 format's way
    Zlib,    // a zlib stream (SZX)
};

// A screen's name as its file gives it (a tape header's file name, an
// attached screen's description) in UTF-8, ended by a 0 byte; empty: none.
inline constexpr std::size_t ScreenNameCapacity = 64;
using ScreenName = std::array<char, ScreenNameCapacity>;

// A run of a screen's bytes in its file, for a screen that lies in pieces
// (a file on a +3 disk, in its blocks).
struct ImageSpan {
    std::uint32_t Offset;
    std::uint32_t Length;

    bool operator==(const ImageSpan&) const = default;
};

// Where one screen lies in its file.
struct ScreenEntry {
    std::uint32_t Offset; // its 6,912 bytes, or its coded page's first byte
    // A tape block's flag byte: the block's XOR checksum covers the bytes
    // from here to the screen's end and is the byte after them. Only when
    // Checksummed.
    std::uint32_t ChecksumStart;
    bool Checksummed;
    // The checksum does not match the block: a save mends it, but in a
    // custom loader's block, whose loader may check it its own way, leaves
    // it as it was.
    bool ChecksumWrong;
    bool Custom; // a custom loader's block of 6,912 data bytes (flag not 0xFF)
    ScreenName Name;
    // Of a snapshot: the bank of a 128K machine the screen lies in (5 or
    // 7), or -1 for a 48K one; where in its page the screen starts (a Timex
    // machine's second display file: 8,192); how its page is kept, its
    // coded bytes' length and the size it decodes to, and where the page's
    // length is kept (0: nowhere).
    std::int8_t Bank = -1;
    std::uint32_t ScreenAt = 0;
    PageCoding Coding = PageCoding::Stored;
    std::uint32_t CodedLength = 0;
    std::uint32_t PageSize = 0;
    std::uint32_t LengthAt = 0;
    std::vector<std::uint8_t> Decoded; // the screen of a coded page, decoded
    // Where the same bytes lie once more (an SNA's bank 5 when it is also
    // the paged bank), kept the same as the screen; 0: nowhere.
    std::uint32_t CopyOffset = 0;
    // Of a +3 disk image: where the screen's bytes lie, in order (Offset is
    // the first span's).
    std::vector<ImageSpan> Spans;
    // Of an archive: the member the screen lies in (an index into the
    // file's Members) and its index among that member's screens; -1: none.
    std::int32_t Member = -1;
    std::uint32_t MemberScreen = 0;
};

struct ScreenFile {
    ScreenFileKind Kind;
    std::vector<std::uint8_t> Bytes;  // the whole file as last loaded or saved
    std::vector<ScreenEntry> Screens; // in the order offered; none: not a screen file
    SnapshotMachine Machine = SnapshotMachine::None; // of a snapshot
    // The border colour (0..7) the file keeps with its screens: a
    // snapshot's, a tape's attached screen's, a picture's; -1: none.
    std::int8_t Border = -1;
    // Where the file is damaged ("the block at byte 1,234 runs past the
    // end"); empty: whole.
    std::string Damage;
    PictureImport Picture{}; // of a picture: what the import made of it
    // Of an archive: its members that hold screens, each read as a file of
    // its own, in the archive's order; and why the others gave none
    // ("readme.txt: not a kind of file Inkswap reads"), for the user.
    std::vector<ScreenFile> Members;
    std::vector<std::string> Notes;
    // Of a member: its name in its archive and its place among the
    // archive's members (zip_archive.h), and how many archives it lies in.
    std::string MemberName;
    std::size_t MemberIndex = 0;
    int Depth = 0;
};

// Why a file was not taken.
enum class RefusalKind : std::uint8_t {
    None,       // it was taken
    Unreadable, // it could not be opened or read
    TooLarge,   // over LargestScreenFile
    NotAKind,   // not a kind Inkswap reads
    Damaged,    // damaged before any screen
    NoScreen,   // a kind Inkswap reads, holding no screen
};

struct Refusal {
    RefusalKind Kind = RefusalKind::None;
    std::string Reason; // one line for the user: "a ZIP archive, not a kind
                        // of file Inkswap reads"; empty when taken
};

// What one kind's reader made of bytes it takes for its kind: the screens,
// the machine, the damage, or why it cannot read them (a newer version, a
// machine it does not know).
struct FileScan {
    std::vector<ScreenEntry> Screens;
    SnapshotMachine Machine = SnapshotMachine::None;
    std::int8_t Border = -1;
    std::string Damage;
    Refusal Unread;
};

// Finds the screens in file.Bytes by what they hold and sets Kind, Machine
// and Damage; the refusal says why when the bytes hold none.
Refusal FindScreens(ScreenFile& file);

// FindScreens for a file that lies inside `depth` archives, which it then
// records.
Refusal FindScreensWithin(ScreenFile& file, int depth);

// The file that holds screen `index` itself: the member of an archive
// (however deep) it lies in, or the file (also for an index past its
// screens); inner becomes its index there.
const ScreenFile& HolderOf(const ScreenFile& file, std::size_t index, std::size_t& inner);

// Reads the whole file (of up to LargestScreenFile bytes) into bytes, which
// change only when every byte came; the refusal says why not.
Refusal ReadFileBytes(const char* name, std::vector<std::uint8_t>& bytes);

// Reads the whole file and finds its screens; file changes only when it is
// taken. The size is asked through the handle that is read, and the file
// must end where that size says.
Refusal LoadScreenFile(const char* name, ScreenFile& file);

// Which display file of a Timex machine the screen is (1, or 2 for the one
// at 24,576); 0 for a screen of any other machine or file.
int DisplayFileOf(const ScreenFile& file, const ScreenEntry& entry);

// The border colour (0..7) the file gives screen `index` (of an archive:
// its member), or -1 when it gives none.
int BorderColourOf(const ScreenFile& file, std::size_t index);

// Whether screen `index` can be corrected: it has attributes (a
// bitmap-only screen has none). Of a file without screens: whether its
// kind has them.
bool HasAttributes(const ScreenFile& file, std::size_t index);

// The 6,912 bytes of screen `index` (which must exist) go to screen; a
// bitmap-only screen gets black ink on white paper.
void CopyScreen(const ScreenFile& file, std::size_t index, std::uint8_t* screen);

// Puts the 6,912 bytes of screen into the file's bytes in place of screen
// `index` (of a bitmap-only screen, its bitmap) and makes its block's
// checksum right (of a custom block, only when it was right); nothing else
// changes. A coded page is coded again (when the screen differs from the
// one it holds) and its length follows. The file is then read again and
// describes the bytes as they are: it must be the same kind with as many
// screens and this one as put, or nothing changes and the result is false
// (so also when the page could not be coded again). Bytes of a raw
// screen's size that a correction would turn into a valid file of a signed
// kind are never put back.
bool PutScreen(ScreenFile& file, std::size_t index, const std::uint8_t* screen);

// Writes the file named name as file.Bytes with the screen put in place of
// screen `index`; false when that could not be done completely, and then
// both the file on disk and file stay as they were. The caller refuses a
// damaged file first, unless told to write it all the same.
bool SaveScreenFile(const char* name, ScreenFile& file, std::size_t index,
                    const std::uint8_t* screen);

// Writes the screen as a plain 6,912-byte file named name, which file then
// describes; false (file and the disk as they were) when that could not be
// done completely, or when those bytes would read as another kind of file.
bool SaveScreenFileAs(const char* name, ScreenFile& file, const std::uint8_t* screen);

// The XOR of the bytes: a tape block's checksum over its flag and data.
std::uint8_t BlockChecksum(std::span<const std::uint8_t> bytes);

} // namespace inkswap
