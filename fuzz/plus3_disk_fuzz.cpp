// Any bytes as a +3 disk image, as the first byte says: below 0x80, as
// they come after the signature of either layout; else as a recipe for a
// disk the generator writes (layout, format, interleaving, files of every
// kind, deleted ones), its bytes then changed where the rest of the input
// says. The reader must never read outside the bytes, and every screen it
// gives must lie in them in 6,912 bytes; a screen put back must read back
// as put, the disk giving the same screens in the same places and the same
// damage. Of a disk written and not changed it must give exactly the
// screen files written, named as the directory names them, in the places
// the generator put their bytes, and no damage.

#include "container/plus3_disk.h"
#include "fuzz_check.h"
#include "plus3_disk_fixtures.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using fixtures::Bytes;

constexpr std::uint8_t BuiltDisk = 0x80;
constexpr std::size_t ScreenBytes = 6912;
constexpr std::size_t HeaderSize = 128;
constexpr std::size_t MostFiles = 12;
constexpr std::size_t BlockBudget = 160; // of 1 KiB: fits every format's disk
constexpr std::size_t MostChanges = 16;
constexpr std::uint8_t CodeType = 3;

enum class FileKind : std::uint8_t { Screen, DeletedScreen, OtherCode, Program, Raw };
constexpr FileKind Kinds[] = {FileKind::Screen, FileKind::DeletedScreen, FileKind::OtherCode,
                              FileKind::Program, FileKind::Raw};

struct Expected {
    std::string Name;
    std::size_t File;
};

std::vector<inkswap::ImageSpan> SpansAfterHeader(const std::vector<std::uint32_t>& where) {
    std::vector<inkswap::ImageSpan> spans;
    for (std::size_t i = HeaderSize; i < HeaderSize + ScreenBytes; ++i) {
        if (!spans.empty() && spans.back().Offset + spans.back().Length == where[i]) {
            ++spans.back().Length;
        } else {
            spans.push_back({where[i], 1});
        }
    }
    return spans;
}

// A file of the kind, numbered i so that no two share a name.
fixtures::DiskFileSpec FileOf(FuzzedDataProvider& input, FileKind kind, std::size_t i) {
    const char* const extensions[] = {"SCR", "", "BIN", "C"};
    fixtures::DiskFileSpec file{input.ConsumeIntegralInRange<std::uint8_t>(0, 15),
                                "F" + std::to_string(i),
                                input.PickValueInArray(extensions),
                                {},
                                kind == FileKind::DeletedScreen};
    switch (kind) {
    case FileKind::Screen:
    case FileKind::DeletedScreen:
        file.Data = input.ConsumeBytes<std::uint8_t>(ScreenBytes);
        file.Data.resize(ScreenBytes, 0);
        file.Data = fixtures::Plus3DosHeaded(CodeType, file.Data);
        file.Data.resize(HeaderSize + ScreenBytes + input.ConsumeIntegralInRange(0, 300), 0);
        break;
    case FileKind::OtherCode: {
        std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 20000);
        length += length == ScreenBytes ? 1 : 0;
        file.Data = fixtures::Plus3DosHeaded(CodeType, Bytes(length, 0x3C));
        break;
    }
    case FileKind::Program:
        file.Data = fixtures::Plus3DosHeaded(0, Bytes(input.ConsumeIntegralInRange(0, 3000), 0xF5));
        break;
    case FileKind::Raw:
        file.Data.assign(HeaderSize + ScreenBytes, 0);
        break;
    }
    return file;
}

std::string NameOf(const fixtures::DiskFileSpec& file) {
    const std::string name = file.Name + (file.Extension.empty() ? "" : "." + file.Extension);
    return file.User == 0 ? name : std::to_string(file.User) + ":" + name;
}

inkswap::DiskScan Scan(const Bytes& image) {
    inkswap::DiskScan scan;
    inkswap::FindPlus3DiskScreens(image, scan);
    return scan;
}

// Every screen lies in the image; each put back reads back as put, and
// the disk reads as before.
void CheckPutBack(const Bytes& image, const inkswap::DiskScan& scan) {
    for (const inkswap::DiskScreen& screen : scan.Screens) {
        std::size_t total = 0;
        for (const inkswap::ImageSpan& span : screen.Spans) {
            FUZZ_CHECK(span.Length > 0 && span.Offset + std::size_t{span.Length} <= image.size());
            total += span.Length;
        }
        FUZZ_CHECK(total == ScreenBytes);
        Bytes put(ScreenBytes);
        inkswap::CopyDiskScreen(image, screen.Spans, put.data());
        for (std::uint8_t& byte : put) {
            byte = static_cast<std::uint8_t>(~byte);
        }
        Bytes after = image;
        FUZZ_CHECK(inkswap::PutDiskScreen(after, screen.Spans, put.data()));
        const inkswap::DiskScan again = Scan(after);
        FUZZ_CHECK(again.Damage == scan.Damage && again.Screens.size() == scan.Screens.size());
        for (std::size_t i = 0; i < scan.Screens.size(); ++i) {
            FUZZ_CHECK(again.Screens[i].Spans == scan.Screens[i].Spans);
            FUZZ_CHECK(std::strcmp(again.Screens[i].Name.data(), scan.Screens[i].Name.data()) == 0);
        }
        Bytes read(ScreenBytes);
        inkswap::CopyDiskScreen(after, screen.Spans, read.data());
        FUZZ_CHECK(read == put);
    }
}

void CheckWritten(FuzzedDataProvider& input) {
    const fixtures::DiskOptions options{
        input.ConsumeBool() ? fixtures::DskLayout::Extended : fixtures::DskLayout::Standard,
        input.PickValueInArray({fixtures::DiskSystem::Plus3, fixtures::DiskSystem::Plus3Declared,
                                fixtures::DiskSystem::PcwDouble, fixtures::DiskSystem::CpcSystem,
                                fixtures::DiskSystem::CpcData}),
        input.ConsumeBool()};
    std::vector<fixtures::DiskFileSpec> files;
    std::vector<Expected> expected;
    std::size_t blocks = 0;
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, MostFiles);
    for (std::size_t i = 0; i < count; ++i) {
        const FileKind kind = input.PickValueInArray(Kinds);
        fixtures::DiskFileSpec file = FileOf(input, kind, i);
        blocks += (file.Data.size() + 1023) / 1024;
        if (blocks > BlockBudget) {
            break;
        }
        if (kind == FileKind::Screen) {
            expected.push_back({NameOf(file), files.size()});
        }
        files.push_back(std::move(file));
    }
    const fixtures::DiskFixture disk = fixtures::Plus3DiskImage(files, options);
    Bytes image = disk.Image;
    std::size_t changes = 0;
    while (input.remaining_bytes() > 0 && changes++ < MostChanges) {
        const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, image.size() - 1);
        image[at] = input.ConsumeIntegral<std::uint8_t>();
    }
    const inkswap::DiskScan scan = Scan(image);
    CheckPutBack(image, scan);
    if (image != disk.Image) {
        return;
    }
    FUZZ_CHECK(scan.Damage.empty() && scan.Unread.Kind == inkswap::RefusalKind::None);
    FUZZ_CHECK(scan.Screens.size() == expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        FUZZ_CHECK(scan.Screens[i].Name.data() == expected[i].Name);
        FUZZ_CHECK(scan.Screens[i].Spans == SpansAfterHeader(disk.Where[expected[i].File]));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    if (data[0] >= BuiltDisk) {
        FuzzedDataProvider input(data + 1, size - 1);
        CheckWritten(input);
        return 0;
    }
    Bytes image(data + 1, data + size);
    image.resize(std::max<std::size_t>(image.size(), 8));
    std::memcpy(image.data(), (data[0] & 1) != 0 ? "EXTENDED" : "MV - CPC", 8);
    FUZZ_CHECK(inkswap::HasPlus3DiskSignature(image));
    const inkswap::DiskScan scan = Scan(image);
    FUZZ_CHECK(scan.Unread.Kind == inkswap::RefusalKind::None || scan.Screens.empty());
    CheckPutBack(image, scan);
    return 0;
}
