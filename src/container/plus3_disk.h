#pragma once
// Screens on Spectrum +3 disks kept as CPCEMU disk images (dsk_image.h).
// The disk holds a CP/M 2.2 file system as +3DOS writes it: the +3's
// standard format (40 tracks, one side, 9 sectors of 512 bytes numbered 1
// to 9, one reserved track, 1 KiB blocks, 64 directory entries in 2
// blocks), or what the disk's boot sector (track 0, sector 1) declares in
// its first 10 bytes, or the Amstrad CPC's system and data formats, known
// by their sector numbers (0x41 to 0x49, 0xC1 to 0xC9).
//
// A screen is a file whose first 128 bytes are the +3DOS header of a CODE
// file of 6,912 bytes (with a right checksum) and whose records hold those
// bytes, named as the directory names it (`SCREEN.SCR`, `1:SCREEN.SCR` in
// user area 1); screens come in directory order. A file's bytes lie in the
// blocks its directory entries list, extent after extent, each block in
// sectors after the reserved tracks, so a screen's 6,912 bytes are
// scattered over the image: its place is a list of spans.
//
// Damage (a block outside the disk or in the directory, a block of two
// files, a sector or track missing, records past the blocks, a cut image)
// is said in one sentence, the first found; the screens the damage does
// not touch are still given.

#include "container/screen_file.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace inkswap {

struct DiskScreen {
    ScreenName Name;
    std::vector<ImageSpan> Spans; // in the file's order, 6,912 bytes in all
};

struct DiskScan {
    std::vector<DiskScreen> Screens;
    std::string Damage; // empty: whole
    // Why the disk is not read (a file system +3DOS does not use); the
    // screens are then empty.
    Refusal Unread;
};

// Whether the bytes begin with the signature of a CPCEMU disk image.
bool HasPlus3DiskSignature(std::span<const std::uint8_t> file);

// Reads the bytes of a disk image (they have its signature) into scan.
void FindPlus3DiskScreens(std::span<const std::uint8_t> file, DiskScan& scan);

// Gathers the screen's 6,912 bytes from the image.
void CopyDiskScreen(std::span<const std::uint8_t> file, std::span<const ImageSpan> spans,
                    std::uint8_t* bytes);

// Puts 6,912 bytes in the screen's place, nothing else changing: its file's
// +3DOS header keeps its length and checksum, which cover the header alone.
// False, and the image as it was, when the spans do not lie in the image or
// do not make 6,912 bytes.
bool PutDiskScreen(std::span<std::uint8_t> file, std::span<const ImageSpan> spans,
                   const std::uint8_t* bytes);

} // namespace inkswap
