/*
 * Finds the screens inside a ZIP archive by inflating each readable member that is not a folder,
 * in directory order, and scanning it as a file of its own with `depth` one greater, so an archive
 * inside the archive comes back through here. A member that gives screens is kept in file.Members,
 * and each of its screens gets an entry naming that member's position and its screen number there;
 * a member that gives none leaves a note. CopyArchiveScreen, PutArchiveScreen and MemberPathOf all
 * follow such entries in file.Screens into file.Members, so they rely on the scan having filled
 * both.
 */
#include "container/archive_file.h"

#include "container/file_signature.h"
#include "container/status_line.h"
#include "container/zip_archive.h"
#include "screen/count_text.h"

#include <string_view>
#include <utility>

namespace inkswap {

namespace {

// A name ending in '/' counts as a folder only when it also has no bytes; such a name with content
// is still read.
bool IsFolder(const ZipMember& member) {
    return !member.Name.empty() && member.Name.back() == '/' && member.Size == 0;
}

// Why a member that is no screen file gave none, for the archive's notes.
std::string NoteOn(const ZipMember& member, const ScreenFile& inner, const Refusal& refusal) {
    // Valid rather than Signature, so that a member which merely begins like a picture is not
    // described as one.
    if (PictureKindOf(inner.Bytes, SignatureCheck::Valid) != PictureKind::None) {
        return member.Name + ": a picture, which Inkswap imports when it is opened on its own";
    }
    return member.Name + ": " + refusal.Reason;
}

// `members` counts only the readable members that are not folders: 3 gives "holds no screen in its
// 3 members", 1 gives "member", and 0 gives its own sentence.
std::string NoScreenReason(std::size_t members) {
    if (members == 0) {
        return "holds no screen: the ZIP archive has no member Inkswap can read";
    }
    return "holds no screen in its " + WithThousands(members) +
           (members == 1 ? " member" : " members");
}

// Reads one member as a file of its own into inner; the damage, when
// reading it is damage to the archive.
std::string ReadMember(std::span<const std::uint8_t> archive, const ZipMember& member, int depth,
                       ScreenFile& inner, Refusal& refusal) {
    std::string damage;
    // A member that does not inflate is damage to the archive as a whole, not a refusal of that
    // member.
    if (!InflateMember(archive, member, inner.Bytes, damage)) {
        return damage;
    }
    // `depth` counts the archives this one lies in. A top-level archive (depth 0) reads a nested
    // ZIP at depth 1, but a ZIP found while at depth 1 would sit at depth 2, so it is damage.
    if (depth + 1 >= DeepestArchive && HasZipSignature(inner.Bytes)) {
        return member.Name + " is an archive nested deeper than " + std::to_string(DeepestArchive) +
               " levels";
    }
    // A refusal here only makes a note. The damage returned below ends the whole scan.
    refusal = FindScreensWithin(inner, depth + 1);
    // Damaged before any screen it is damage all the same, as it is after
    // one: the refusal says "damaged: " and what.
    if (refusal.Kind == RefusalKind::Damaged) {
        const std::string_view said = "damaged: ";
        const std::string& reason = refusal.Reason;
        return member.Name + ": " +
               (reason.starts_with(said) ? reason.substr(said.size()) : reason);
    }
    // Empty means no damage. The refusal may still be set for the caller to act on.
    return {};
}

} // namespace

void FindArchiveScreens(ScreenFile& file, int depth, FileScan& scan) {
    ZipDirectory directory;
    if (!ReadZipDirectory(file.Bytes, directory)) {
        scan.Unread = {RefusalKind::NotAKind, "a ZIP archive Inkswap cannot read"};
        return;
    }
    // The directory's own notes come first, and the notes on members are appended after them.
    file.Notes = std::move(directory.Notes);
    std::uint64_t inflated = 0;
    std::size_t files = 0;
    for (std::size_t i = 0; i < directory.Members.size(); ++i) {
        const ZipMember& member = directory.Members[i];
        if (!member.Readable || IsFolder(member)) {
            continue; // the notes say why an unreadable one was passed over
        }
        ++files;
        // The sizes the directory gives are summed before each member is inflated, so no member is
        // inflated once the total would pass the limit.
        inflated += member.Size;
        if (inflated > LargestArchiveContent) {
            scan.Damage = "its members inflate to more than " +
                          WithThousands(LargestArchiveContent / (1024 * 1024)) + " MiB in all";
            return;
        }
        ScreenFile inner{};
        Refusal refusal;
        if (std::string damage = ReadMember(file.Bytes, member, depth, inner, refusal);
            !damage.empty()) {
            scan.Damage = std::move(damage);
            return;
        }
        // A refused member is dropped along with its inflated bytes; only its note stays.
        if (refusal.Kind != RefusalKind::None) {
            file.Notes.push_back(NoteOn(member, inner, refusal));
            continue;
        }
        inner.MemberName = member.Name;
        inner.MemberIndex = i;
        for (std::size_t j = 0; j < inner.Screens.size(); ++j) {
            ScreenEntry entry{};
            // The member's position is the one `inner` takes at the push_back below, taken before
            // that push changes the size.
            entry.Member = static_cast<std::int32_t>(file.Members.size());
            entry.MemberScreen = static_cast<std::uint32_t>(j);
            scan.Screens.push_back(std::move(entry));
        }
        file.Members.push_back(std::move(inner));
        // Damage inside the member's own file keeps the member and its screens, but no later
        // member is read.
        if (const ScreenFile& read = file.Members.back(); !read.Damage.empty()) {
            scan.Damage = member.Name + ": " + read.Damage;
            return; // the members after a damaged one do not lie before the damage
        }
    }
    // The directory's damage is set only when every member was read without damage of its own.
    scan.Damage = std::move(directory.Damage);
    if (scan.Screens.empty() && scan.Damage.empty()) {
        scan.Unread = {RefusalKind::NoScreen, NoScreenReason(files)};
    }
}

void CopyArchiveScreen(const ScreenFile& file, std::size_t index, std::uint8_t* screen) {
    const ScreenEntry& entry = file.Screens[index];
    CopyScreen(file.Members[static_cast<std::size_t>(entry.Member)], entry.MemberScreen, screen);
}

bool PutArchiveScreen(ScreenFile& file, std::size_t index, const std::uint8_t* screen) {
    const ScreenEntry& entry = file.Screens[index];
    ScreenFile& member = file.Members[static_cast<std::size_t>(entry.Member)];
    const std::vector<std::uint8_t> before = member.Bytes;
    if (!PutScreen(member, entry.MemberScreen, screen)) {
        return false;
    }
    // When the bytes are unchanged, the archive is not rewritten, so the member keeps its stored
    // coding.
    if (member.Bytes == before) {
        return true; // the member keeps the coding it has
    }
    // MemberIndex is the member's position in the archive's directory, which is not its position
    // in file.Members.
    return ReplaceMember(file.Bytes, member.MemberIndex, member.Bytes);
}

std::string MemberPathOf(const ScreenFile& file, std::size_t index) {
    std::string path;
    const ScreenFile* holder = &file;
    // Goes down one archive level per pass and stops at a member that is not a ZIP or at an index
    // out of range. A file that is not a ZIP gives an empty path.
    while (holder->Kind == ScreenFileKind::Zip && index < holder->Screens.size()) {
        const ScreenEntry& entry = holder->Screens[index];
        holder = &holder->Members[static_cast<std::size_t>(entry.Member)];
        index = entry.MemberScreen;
        path += (path.empty() ? "" : MemberSeparator) + holder->MemberName;
    }
    return path;
}

} // namespace inkswap
