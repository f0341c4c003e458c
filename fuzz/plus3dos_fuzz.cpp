// Any bytes as a +3DOS file, the first byte saying which fields of the
// header are made right before they are read: the signature, a CODE
// header of 6,912 bytes, the file's length, the checksum (last, over the
// others). The reader is only given bytes with the signature; it must
// never read outside them, say damage exactly when they end inside the
// header, its checksum is wrong or its length is not the file's, and find
// the screen, after the header, exactly when the header is that of a
// 6,912-byte CODE file and all of the screen's bytes are there.

#include "container/plus3dos_file.h"
#include "container/screen_file.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace {

constexpr char Signature[] = "PLUS3DOS\x1A";
constexpr std::size_t SignatureLength = 9;
constexpr std::size_t HeaderSize = 128;
constexpr std::size_t ScreenBytes = 6912;
constexpr std::uint8_t MakeSignature = 1;
constexpr std::uint8_t MakeCodeHeader = 2;
constexpr std::uint8_t MakeLength = 4;
constexpr std::uint8_t MakeChecksum = 8;

std::size_t Number(const std::vector<std::uint8_t>& file, std::size_t at, int count) {
    std::size_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | file[at + static_cast<std::size_t>(i)];
    }
    return value;
}

void Put(std::vector<std::uint8_t>& file, std::size_t at, std::size_t value, int count) {
    for (int i = 0; i < count; ++i) {
        file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint8_t HeaderSum(const std::vector<std::uint8_t>& file) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < HeaderSize - 1; ++i) {
        sum += file[i];
    }
    return static_cast<std::uint8_t>(sum);
}

// The bytes with the fields the choice names made right.
std::vector<std::uint8_t> FileOf(std::uint8_t choice, std::vector<std::uint8_t> file) {
    if ((choice & MakeSignature) != 0) {
        file.resize(std::max(file.size(), SignatureLength));
        std::memcpy(file.data(), Signature, SignatureLength);
    }
    if (file.size() < HeaderSize) {
        return file;
    }
    if ((choice & MakeCodeHeader) != 0) {
        file[15] = 3;
        Put(file, 16, ScreenBytes, 2);
    }
    if ((choice & MakeLength) != 0) {
        Put(file, 11, file.size(), 4);
    }
    if ((choice & MakeChecksum) != 0) {
        file[HeaderSize - 1] = HeaderSum(file);
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::vector<std::uint8_t> file = FileOf(data[0], {data + 1, data + size});
    const bool signature =
        file.size() >= SignatureLength && std::memcmp(file.data(), Signature, 9) == 0;
    FUZZ_CHECK(inkswap::HasPlus3DosSignature(file) == signature);
    if (!signature) {
        return 0;
    }
    inkswap::FileScan scan;
    inkswap::FindPlus3DosScreen(file, scan);
    FUZZ_CHECK(scan.Machine == inkswap::SnapshotMachine::None);
    FUZZ_CHECK(scan.Unread.Kind == inkswap::RefusalKind::None);
    if (file.size() < HeaderSize) {
        FUZZ_CHECK(!scan.Damage.empty() && scan.Screens.empty());
        return 0;
    }
    const bool damaged =
        HeaderSum(file) != file[HeaderSize - 1] || Number(file, 11, 4) != file.size();
    FUZZ_CHECK(scan.Damage.empty() == !damaged);
    const bool screen = file[15] == 3 && Number(file, 16, 2) == ScreenBytes &&
                        file.size() >= HeaderSize + ScreenBytes;
    FUZZ_CHECK(scan.Screens.size() == (screen ? 1u : 0u));
    if (screen) {
        const inkswap::ScreenEntry& entry = scan.Screens[0];
        FUZZ_CHECK(entry.Offset == HeaderSize && !entry.Checksummed && !entry.Custom);
        FUZZ_CHECK(entry.Coding == inkswap::PageCoding::Stored && entry.Bank == -1);
    }
    return 0;
}
