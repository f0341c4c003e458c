/*
 * Recognises a +3DOS file by its signature and, when its header describes a CODE file of
 * ScreenFileSize bytes, records one screen just after the 128-byte header. A bad header checksum
 * or wrong length is reported as damage but does not stop the screen being found.
 */
#include "container/plus3dos_file.h"

#include "container/byte_order.h"
#include "screen/screen_image.h"

#include <cstring>
#include <numeric>

namespace inkswap {

namespace {

constexpr char Signature[] = "PLUS3DOS\x1A";
constexpr std::size_t SignatureLength = sizeof Signature - 1;
constexpr std::size_t FileLengthAt = 11;
constexpr std::size_t TypeAt = 15; // the +3 BASIC header
constexpr std::uint8_t CodeType = 3;
constexpr std::size_t DataLengthAt = 16;
constexpr std::size_t ChecksumAt = 127;

std::string HeaderDamage(std::span<const std::uint8_t> file) {
    // The caller has already checked that the file holds the whole 128-byte header, so bytes
    // 0..126 and the checksum byte exist.
    const std::span<const std::uint8_t> header = file.first(ChecksumAt);
    // Only the low byte of the sum counts: a sum of 0x1234 must match a checksum byte of 0x34.
    const auto sum = std::accumulate(header.begin(), header.end(), 0U);
    if ((sum & 0xFF) != file[ChecksumAt]) {
        return "its +3DOS header's checksum is wrong";
    }
    const std::uint32_t length = ReadLittleEndian(file, FileLengthAt, 4);
    if (length != file.size()) {
        return "its +3DOS header gives a length of " + WithThousands(length) +
               " bytes, the file has " + WithThousands(file.size());
    }
    return {};
}

} // namespace

bool HasPlus3DosSignature(std::span<const std::uint8_t> file) {
    return file.size() >= SignatureLength &&
           std::memcmp(file.data(), Signature, SignatureLength) == 0;
}

void FindPlus3DosScreen(std::span<const std::uint8_t> file, FileScan& scan) {
    if (file.size() < Plus3DosHeaderSize) {
        scan.Damage = "the file ends inside its +3DOS header";
        return;
    }
    // Damage is set before the type check, so a damaged header is reported even when no screen
    // follows.
    scan.Damage = HeaderDamage(file);
    if (file[TypeAt] != CodeType || ReadLittleEndian(file, DataLengthAt, 2) != ScreenFileSize) {
        return; // a program or data of another size: no screen
    }
    // The header may promise a screen that the file's bytes do not hold.
    if (file.size() < Plus3DosHeaderSize + ScreenFileSize) {
        return; // the screen itself is cut
    }
    ScreenEntry entry{};
    entry.Offset = Plus3DosHeaderSize;
    scan.Screens.push_back(entry);
}

} // namespace inkswap
