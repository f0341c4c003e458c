#pragma once
// The screens in a ZIP archive's members. Every member the archive can
// give (zip_archive.h) is inflated and read as a file of its own, found by
// what it holds as any file is, so a tape, a snapshot or a disk image in
// an archive gives its screens in the archive's order; an archive inside
// the archive is read the same way, two levels deep. A screen is put back
// into its member as into any file, and the member back into the archive
// with every other member's bytes kept.
//
// Damage (the archive's own, a member that does not inflate as its entry
// says or inflates too far, a damaged member's file, an archive nested
// deeper than two levels) keeps the screens of the members before it.

#include "container/screen_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace inkswap {

// Members of members are read; an archive a level deeper is damage.
inline constexpr int DeepestArchive = 2;

// All the members of one archive together inflate to no more: past it the
// archive is taken for a decompression bomb.
inline constexpr std::uint64_t LargestArchiveContent = 4 * std::uint64_t{LargestScreenFile};

// Reads the archive in file.Bytes (which lies inside `depth` archives): its
// members that hold screens go to file.Members, the notes on the others
// to file.Notes, and the screens, damage or refusal to scan.
void FindArchiveScreens(ScreenFile& file, int depth, FileScan& scan);

// The 6,912 bytes of screen `index`, from its member.
void CopyArchiveScreen(const ScreenFile& file, std::size_t index, std::uint8_t* screen);

// Puts the screen into its member as PutScreen puts it into a file, then
// the member's new bytes into the archive (zip_archive.h's ReplaceMember);
// a member whose bytes did not change stays as it is. False when either
// could not be done; the file is then to be thrown away, as PutScreen
// throws away its copy.
bool PutArchiveScreen(ScreenFile& file, std::size_t index, const std::uint8_t* screen);

// The members screen `index` lies in, outermost first ("inner.zip ›
// game.tzx"); empty for a screen in no archive.
std::string MemberPathOf(const ScreenFile& file, std::size_t index);

} // namespace inkswap
