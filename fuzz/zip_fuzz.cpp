// The ZIP archive module against a model of the archives it writes. The
// first byte picks what the rest is:
//
// - even: any bytes as an archive. Every member listed lies inside the
//   bytes, none overlaps another, one that inflates gives as many bytes as
//   its size says (at most LargestZipMember) with its CRC-32; a member
//   replaced reads back with its new data, every other member's local
//   header, data and descriptor kept at their place or shifted past it.
// - odd: up to three members, their layouts (stored or deflated, data
//   descriptors, ZIP64 fields, comments), the archive's comment and ZIP64
//   end records as the input says, written by the fixtures' generator: the
//   archive reads as built; a member replaced with data from the input
//   reads back so, with the others kept; cut where the input says, what it
//   lists lies wholly before the cut.

#include "container/zip_archive.h"

#include "fuzz_check.h"
#include "zip_fixtures.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using namespace inkswap;
using Bytes = std::vector<std::uint8_t>;

// Takes bytes from the front of the input, zeros when it is used up.
struct Input {
    std::span<const std::uint8_t> Rest;
    std::uint8_t Byte() {
        if (Rest.empty()) {
            return 0;
        }
        const std::uint8_t value = Rest[0];
        Rest = Rest.subspan(1);
        return value;
    }
    Bytes Take(std::size_t count) {
        count = std::min(count, Rest.size());
        Bytes taken(Rest.begin(), Rest.begin() + static_cast<std::ptrdiff_t>(count));
        Rest = Rest.subspan(count);
        return taken;
    }
};

std::uint32_t CrcOf(const Bytes& data) {
    return static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size())));
}

Bytes Part(const Bytes& bytes, std::uint64_t from, std::uint64_t to) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(to)};
}

void CheckListed(const Bytes& bytes, const ZipDirectory& directory) {
    for (std::size_t i = 0; i < directory.Members.size(); ++i) {
        const ZipMember& member = directory.Members[i];
        FUZZ_CHECK(member.LocalOffset < member.DataOffset);
        FUZZ_CHECK(member.DataOffset + member.CompressedSize <= member.End);
        FUZZ_CHECK(member.End <= bytes.size());
        for (std::size_t j = 0; j < i; ++j) {
            const ZipMember& other = directory.Members[j];
            FUZZ_CHECK(member.End <= other.LocalOffset || other.End <= member.LocalOffset);
        }
        Bytes data;
        std::string damage;
        if (InflateMember(bytes, member, data, damage)) {
            FUZZ_CHECK(member.Readable && data.size() == member.Size);
            FUZZ_CHECK(data.size() <= LargestZipMember && CrcOf(data) == member.Crc);
        } else {
            FUZZ_CHECK(!damage.empty() && data.empty());
        }
    }
}

// Replaces member `index` and checks the result against the archive before.
void CheckReplace(const Bytes& before, const ZipDirectory& old, std::size_t index,
                  const Bytes& newData, bool mustWork) {
    Bytes after = before;
    if (!ReplaceMember(after, index, newData)) {
        FUZZ_CHECK(!mustWork && after == before);
        return;
    }
    ZipDirectory directory;
    FUZZ_CHECK(ReadZipDirectory(after, directory) && directory.Damage.empty());
    FUZZ_CHECK(directory.Members.size() == old.Members.size());
    Bytes data;
    std::string damage;
    FUZZ_CHECK(InflateMember(after, directory.Members[index], data, damage) && data == newData);
    const std::int64_t delta =
        static_cast<std::int64_t>(after.size()) - static_cast<std::int64_t>(before.size());
    for (std::size_t i = 0; i < old.Members.size(); ++i) {
        const ZipMember& was = old.Members[i];
        const ZipMember& now = directory.Members[i];
        FUZZ_CHECK(now.Name == was.Name);
        if (i == index) {
            FUZZ_CHECK(now.LocalOffset == was.LocalOffset && now.DataOffset == was.DataOffset);
            continue;
        }
        const std::uint64_t shift = was.LocalOffset > old.Members[index].LocalOffset
                                        ? static_cast<std::uint64_t>(delta)
                                        : 0;
        FUZZ_CHECK(now.LocalOffset == was.LocalOffset + shift);
        FUZZ_CHECK(Part(after, now.LocalOffset, now.End) == Part(before, was.LocalOffset, was.End));
    }
}

void AnyBytes(Input input) {
    const Bytes bytes = input.Take(input.Rest.size());
    ZipDirectory directory;
    if (!ReadZipDirectory(bytes, directory)) {
        FUZZ_CHECK(!HasZipSignature(bytes) && directory.Members.empty());
        return;
    }
    CheckListed(bytes, directory);
    if (!directory.Members.empty()) {
        const Bytes newData(bytes.size() % 97, 0x5A);
        CheckReplace(bytes, directory, bytes.size() % directory.Members.size(), newData, false);
    }
}

void Generated(Input input) {
    const std::size_t count = input.Byte() % 4;
    std::vector<fixtures::ZipEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t layout = input.Byte();
        fixtures::ZipEntry entry;
        entry.Name = "m" + std::to_string(i);
        entry.Method = (layout & 1) != 0 ? 8 : 0;
        entry.Descriptor = static_cast<fixtures::ZipDescriptor>((layout >> 1) % 3);
        entry.Zip64 = (layout & 8) != 0;
        entry.Comment = std::string((layout >> 4) & 3, 'c');
        if ((layout & 0x40) != 0) {
            entry.Extra = fixtures::TimestampExtra(layout);
        }
        entry.Data = input.Take(input.Byte() * 8u);
        entries.push_back(entry);
    }
    const std::uint8_t options = input.Byte();
    const fixtures::BuiltZip zip =
        fixtures::ZipArchive(entries, std::string(options % 8, 'a'), (options & 8) != 0);
    ZipDirectory directory;
    FUZZ_CHECK(ReadZipDirectory(zip.Bytes, directory) && directory.Damage.empty());
    FUZZ_CHECK(directory.Members.size() == count);
    for (std::size_t i = 0; i < count; ++i) {
        const ZipMember& member = directory.Members[i];
        FUZZ_CHECK(member.Name == entries[i].Name && member.LocalOffset == zip.Members[i].Local &&
                   member.DataOffset == zip.Members[i].Data && member.End == zip.Members[i].End);
        Bytes data;
        std::string damage;
        FUZZ_CHECK(InflateMember(zip.Bytes, member, data, damage) && data == entries[i].Data);
    }
    if (count != 0) {
        const std::size_t index = input.Byte() % count;
        CheckReplace(zip.Bytes, directory, index, input.Take(input.Byte() * 16u), true);
    }
    const std::size_t cut = zip.Bytes.size() * input.Byte() / 256;
    const Bytes cutBytes = Part(zip.Bytes, 0, cut);
    ZipDirectory cutDirectory;
    if (ReadZipDirectory(cutBytes, cutDirectory)) {
        CheckListed(cutBytes, cutDirectory);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    Input input{std::span<const std::uint8_t>(data + 1, size - 1)};
    if ((data[0] & 1) == 0) {
        AnyBytes(input);
    } else {
        Generated(input);
    }
    return 0;
}
