// Any bytes as a TZX tape, as the first byte says: 0, as they come; below
// 0x80, as the blocks behind a valid header; else as a recipe for a tape a
// model writes block by block (data blocks of the three kinds, screens
// attached in custom information blocks, other blocks, a block of an ID
// no TZX block has, a last block cut short). The reader is only given
// bytes with the TZX signature; it must never read outside them, say
// damage when they end inside the header and refuse a version other than
// 1.0 to 1.20.
// Of a written tape it must find exactly what the model's walk over the
// data blocks finds (tape_model.h), the attached screens among the
// standard ones, none at or past the unknown or cut block, and say the
// damage at that block. Of other bytes every screen it finds must lie
// inside them where the format puts one, the standard screens before the
// custom loaders' blocks.

#include "container/screen_file.h"
#include "container/tzx_file.h"
#include "fuzz_check.h"
#include "tape_model.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t Signature[] = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A};
constexpr std::uint8_t LatestMinor = 20;
constexpr std::uint8_t BuiltTape = 0x80; // and above: the input is a recipe
constexpr std::size_t ScreenBytes = 6912;
constexpr std::size_t MostBlocks = 24;
constexpr std::uint8_t UnknownIds[] = {0x00, 0x36, 0x5B, 0xFF};
constexpr char ScreenMark[] = "Spectrum Screen ";
constexpr char OtherMark[] = "POKEs           ";

void Append(Bytes& bytes, std::size_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void Append(Bytes& bytes, std::span<const std::uint8_t> more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// A tape the model writes, what its walk finds, and where it is damaged.
struct Tape {
    Bytes File;
    fuzzsupport::ModelTape Walk;
    std::size_t DamageAt = 0; // 0: whole
    bool Known = true;        // a version the reader reads
    bool HeaderCut = false;
};

// A tape data block: 6,912 bytes of data, a screen header or any bytes.
Bytes DataBlock(FuzzedDataProvider& input) {
    Bytes block;
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {
        block.push_back(input.ConsumeBool() ? input.ConsumeIntegral<std::uint8_t>() : 0xFF);
        const auto seed = input.ConsumeIntegral<std::uint8_t>();
        for (std::size_t i = 0; i < ScreenBytes; ++i) {
            block.push_back(static_cast<std::uint8_t>(seed + i));
        }
        break;
    }
    case 1: {
        block = {0x00, 0x03};
        Bytes name = input.ConsumeBytes<std::uint8_t>(10);
        name.resize(10, ' ');
        Append(block, name);
        Append(block, ScreenBytes, 2);
        Append(block, 0x4000, 2);
        Append(block, 0x8000, 2);
        break;
    }
    default:
        return input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 24));
    }
    const std::uint8_t wrong = input.ConsumeBool() ? 0x01 : 0x00;
    block.push_back(fuzzsupport::Xor(block) ^ wrong);
    return block;
}

// Standard speed, turbo speed or pure data: their own fields, then the block.
void WriteDataBlock(FuzzedDataProvider& input, Tape& tape) {
    const Bytes block = DataBlock(input);
    Bytes& file = tape.File;
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        file.push_back(0x10);
        Append(file, 1000, 2);
        Append(file, block.size(), 2);
        break;
    case 1:
        file.push_back(0x11);
        file.insert(file.end(), 15, 0);
        Append(file, block.size(), 3);
        break;
    default:
        file.push_back(0x14);
        file.insert(file.end(), 7, 0);
        Append(file, block.size(), 3);
        break;
    }
    Append(file, block);
    tape.Walk.DataBlock(file, file.size() - block.size(), block.size());
}

// A custom information block: an attached screen (a description, a border,
// then 6,912 bytes, or another number of them), or other information.
void WriteInformation(FuzzedDataProvider& input, Tape& tape) {
    const bool screenMark = !input.ConsumeBool();
    const Bytes description =
        input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegral<std::uint8_t>());
    const std::size_t length = input.ConsumeBool()
                                   ? input.ConsumeIntegralInRange<std::size_t>(0, ScreenBytes + 2)
                                   : ScreenBytes;
    Bytes info{static_cast<std::uint8_t>(description.size())};
    Append(info, description);
    info.push_back(input.ConsumeIntegral<std::uint8_t>()); // the border
    info.resize(info.size() + length, input.ConsumeIntegral<std::uint8_t>());
    Bytes& file = tape.File;
    file.push_back(0x35);
    file.insert(file.end(), screenMark ? ScreenMark : OtherMark,
                (screenMark ? ScreenMark : OtherMark) + 16);
    Append(file, info.size(), 4);
    Append(file, info);
    if (screenMark && length == ScreenBytes) {
        tape.Walk.AttachedScreen(file.size() - ScreenBytes, fuzzsupport::ModelName(description));
    }
}

// The signature, then a version, or the header cut short.
void WriteHeader(FuzzedDataProvider& input, Tape& tape) {
    Append(tape.File, Signature);
    switch (input.ConsumeIntegralInRange<int>(0, 7)) {
    case 6: {
        const auto major = input.ConsumeIntegral<std::uint8_t>();
        const auto minor = input.ConsumeIntegral<std::uint8_t>();
        tape.File.insert(tape.File.end(), {major, minor});
        tape.Known = major == 1 && minor <= LatestMinor;
        break;
    }
    case 7:
        tape.File.resize(tape.File.size() + input.ConsumeIntegralInRange<std::size_t>(0, 1));
        tape.HeaderCut = true;
        break;
    default:
        tape.File.insert(tape.File.end(),
                         {1, input.ConsumeIntegralInRange<std::uint8_t>(0, LatestMinor)});
        break;
    }
}

// The tape the input describes. A block of an unknown ID is followed by
// the rest of the input as it comes.
Tape WriteTape(FuzzedDataProvider& input) {
    Tape tape;
    const bool cut = input.ConsumeBool();
    const auto cutAt = input.ConsumeIntegral<std::uint16_t>();
    WriteHeader(input, tape);
    fuzzsupport::ModelTape before = tape.Walk;
    std::size_t last = 0; // where the last block starts
    for (std::size_t i = 0; i < MostBlocks && !tape.HeaderCut && input.remaining_bytes() > 0; ++i) {
        before = tape.Walk;
        last = tape.File.size();
        switch (input.ConsumeIntegralInRange<int>(0, 5)) {
        case 0:
        case 1:
            WriteDataBlock(input, tape);
            break;
        case 2:
            WriteInformation(input, tape);
            break;
        case 3: { // a text description
            const Bytes text =
                input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegral<std::uint8_t>());
            tape.File.push_back(0x30);
            tape.File.push_back(static_cast<std::uint8_t>(text.size()));
            Append(tape.File, text);
            break;
        }
        case 4: // a pause
            tape.File.insert(tape.File.end(), {0x20, 0xE8, 0x03});
            break;
        default:
            tape.File.push_back(input.PickValueInArray(UnknownIds));
            Append(tape.File, input.ConsumeRemainingBytes<std::uint8_t>());
            tape.DamageAt = last;
            return tape;
        }
    }
    if (cut && last != 0) {
        tape.File.resize(last + 1 + cutAt % (tape.File.size() - last - 1));
        tape.Walk = before;
        tape.DamageAt = last;
    }
    return tape;
}

void CheckWrittenTape(const Tape& tape) {
    FUZZ_CHECK(inkswap::HasTzxSignature(tape.File));
    inkswap::FileScan scan;
    inkswap::FindTzxScreens(tape.File, scan);
    FUZZ_CHECK(scan.Machine == inkswap::SnapshotMachine::None);
    if (tape.HeaderCut || !tape.Known) {
        FUZZ_CHECK(scan.Screens.empty());
        FUZZ_CHECK(scan.Damage.empty() == !tape.HeaderCut);
        FUZZ_CHECK((scan.Unread.Kind == inkswap::RefusalKind::NotAKind) == !tape.Known);
        FUZZ_CHECK(tape.Known || !scan.Unread.Reason.empty());
        return;
    }
    FUZZ_CHECK(scan.Unread.Kind == inkswap::RefusalKind::None);
    FUZZ_CHECK(scan.Damage.empty() == (tape.DamageAt == 0));
    FUZZ_CHECK(tape.DamageAt == 0 || fuzzsupport::SaysByte(scan.Damage, tape.DamageAt));
    fuzzsupport::CheckTapeScreens(scan.Screens, tape.Walk.Offered());
}

// Where each screen must lie whatever the bytes: inside them, after a
// 0xFF flag for a standard block, another flag for a custom one, in file
// order within each kind, the standard ones first.
void CheckScreensInside(std::span<const std::uint8_t> file,
                        const std::vector<inkswap::ScreenEntry>& screens) {
    std::size_t end = 0;
    bool custom = false;
    for (const inkswap::ScreenEntry& screen : screens) {
        FUZZ_CHECK(!custom || screen.Custom);
        if (screen.Custom != custom) {
            custom = true;
            end = 0;
        }
        FUZZ_CHECK(screen.Offset >= end && screen.Offset + ScreenBytes <= file.size());
        FUZZ_CHECK(std::memchr(screen.Name.data(), '\0', screen.Name.size()) != nullptr);
        FUZZ_CHECK(screen.Checksummed || !screen.Custom);
        if (screen.Checksummed) {
            FUZZ_CHECK(screen.ChecksumStart + 1 == screen.Offset);
            FUZZ_CHECK((file[screen.ChecksumStart] == 0xFF) == !screen.Custom);
            FUZZ_CHECK(screen.Offset + ScreenBytes < file.size());
            const auto block = file.subspan(screen.ChecksumStart, ScreenBytes + 2);
            FUZZ_CHECK(screen.ChecksumWrong == (fuzzsupport::Xor(block) != 0));
        }
        end = screen.Offset + ScreenBytes;
    }
}

void CheckAnyBytes(std::span<const std::uint8_t> file) {
    const bool signature =
        file.size() >= sizeof Signature && std::memcmp(file.data(), Signature, 8) == 0;
    FUZZ_CHECK(inkswap::HasTzxSignature(file) == signature);
    if (!signature) {
        return;
    }
    inkswap::FileScan scan;
    inkswap::FindTzxScreens(file, scan);
    FUZZ_CHECK(scan.Machine == inkswap::SnapshotMachine::None);
    if (file.size() < sizeof Signature + 2) {
        FUZZ_CHECK(!scan.Damage.empty() && scan.Screens.empty());
        FUZZ_CHECK(scan.Unread.Kind == inkswap::RefusalKind::None);
        return;
    }
    const bool known = file[8] == 1 && file[9] <= LatestMinor;
    FUZZ_CHECK(scan.Unread.Kind ==
               (known ? inkswap::RefusalKind::None : inkswap::RefusalKind::NotAKind));
    FUZZ_CHECK(known || (scan.Screens.empty() && scan.Damage.empty()));
    CheckScreensInside(file, scan.Screens);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    if (data[0] >= BuiltTape) {
        FuzzedDataProvider input(data + 1, size - 1);
        CheckWrittenTape(WriteTape(input));
        return 0;
    }
    Bytes file;
    if (data[0] != 0) {
        Append(file, Signature);
        file.insert(file.end(), {1, LatestMinor});
    }
    file.insert(file.end(), data + 1, data + size);
    CheckAnyBytes(file);
    return 0;
}
