#pragma once
// TR-DOS disks, as the Beta Disk interface keeps them, in their two file
// forms: a .trd image and an .scl archive.
//
// A .trd image is the disk's 256-byte sectors in order, 16 to a track,
// the tracks of a two-sided disk taken side by side (logical track =
// cylinder * 2 + side), which is also the order TR-DOS counts them in: a
// file's sectors follow one another from its first sector and track. Track
// 0 holds the catalogue (sectors 0 to 7: up to 128 entries of 16 bytes,
// ended by a name whose first byte is 0; 1 marks a deleted file) and the
// disk information sector (sector 8), with the disk's type, the file
// count and the TR-DOS identification byte 0x10. It has no signature: it
// is known by that structure. Real images end after the last sector they
// use, so an image of any whole number of sectors from track 0's 16 up to
// the largest disk's (80 tracks, two sides: 655,360 bytes) is taken.
//
// An .scl archive is "SINCLAIR", a file count, the catalogue entries
// without their first sector and track (14 bytes each), every file's
// sectors one after the other, and the 32-bit little-endian sum of all the
// bytes before it.
//
// Every CODE file (type 'C') of exactly 6,912 bytes is a screen, in
// catalogue order, named by its name and type ("LOADING.C"); deleted files
// are passed over. Damage (an entry that points outside the disk, a file
// whose sectors run past the disk or the file, an archive cut short or of
// a wrong sum) keeps the screens of the entries before it.

#include "container/screen_file.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace inkswap {

inline constexpr std::size_t TrdosSectorSize = 256;

// Whether the bytes are a .trd image, whole or damaged; what it holds goes
// to scan.
bool FindTrdScreens(std::span<const std::uint8_t> image, FileScan& scan);

// Whether the bytes begin with the .scl signature.
bool HasSclSignature(std::span<const std::uint8_t> file);

// Reads the bytes of an .scl archive (they have its signature) into scan.
void FindSclScreens(std::span<const std::uint8_t> file, FileScan& scan);

// Whether the archive (signed, its files all there) ends with the right
// sum; false too when there is no sum.
bool SclSumRight(std::span<const std::uint8_t> file);

// Puts the screen's 6,912 bytes at offset in a .trd image. TR-DOS keeps no
// sum or length of a file's bytes: nothing else changes.
void PutTrdScreen(std::span<std::uint8_t> image, std::uint32_t offset, const std::uint8_t* screen);

// Puts the screen's 6,912 bytes at offset in an .scl archive and makes the
// sum at its end right again, when it was right before; a wrong sum is
// left as it was (it says nothing of what the archive should hold, and the
// archive is damaged).
void PutSclScreen(std::span<std::uint8_t> file, std::uint32_t offset, const std::uint8_t* screen);

// Writes the sum of the bytes before it at the end of an .scl archive
// (read whole, its files all there).
void MendSclSum(std::span<std::uint8_t> file);

} // namespace inkswap
