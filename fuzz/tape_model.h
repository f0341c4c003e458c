#pragma once
// What the tape fuzz targets' models share: a walk over a tape's data
// blocks (flag, data, checksum) and the screens it must find. Every block
// of 6,912 data bytes is a screen, those of flag 0xFF first and then the
// custom loaders' ones, each in tape order; a screen header right before
// it (flag 0, type 3, 6,912 bytes) names it, and its checksum is judged. A
// block the ROM saves (flag 0x00 or 0xFF, at least a flag and a checksum,
// the checksum right) is noted: a TAP that breaks off after one is a
// damaged tape.

#include "container/screen_file.h"
#include "fuzz_check.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace fuzzsupport {

constexpr std::size_t ScreenBlockLength = 6914; // flag, 6,912 bytes, checksum

inline std::uint8_t Xor(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : bytes) {
        sum ^= byte;
    }
    return sum;
}

inline std::size_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | static_cast<std::size_t>(bytes[at + 1]) << 8;
}

// Spectrum text as a screen's name: trailing spaces dropped, the up
// arrow, pound and copyright signs in UTF-8, other printable ASCII as it
// is, anything else '?', cut at a whole character where 63 bytes are full.
inline std::string ModelName(std::span<const std::uint8_t> text) {
    while (!text.empty() && text.back() == ' ') {
        text = text.first(text.size() - 1);
    }
    std::string name;
    for (const std::uint8_t code : text) {
        std::string character = code == 0x5E   ? "\xE2\x86\x91"
                                : code == 0x60 ? "\xC2\xA3"
                                : code == 0x7F ? "\xC2\xA9"
                                : code >= 0x20 && code < 0x7F
                                    ? std::string(1, static_cast<char>(code))
                                    : "?";
        if (name.size() + character.size() > inkswap::ScreenNameCapacity - 1) {
            break;
        }
        name += character;
    }
    return name;
}

struct ExpectedScreen {
    std::size_t Offset;
    bool Checksummed;
    bool ChecksumWrong;
    bool Custom;
    std::string Name;
};

class ModelTape {
public:
    // The data block of `length` bytes at `start` in the file.
    void DataBlock(std::span<const std::uint8_t> file, std::size_t start, std::size_t length) {
        const std::span<const std::uint8_t> block = file.subspan(start, length);
        const bool romFlag = length > 0 && (block[0] == 0x00 || block[0] == 0xFF);
        sawRomBlock_ = sawRomBlock_ || (romFlag && length >= 2 && Xor(block) == 0);
        if (length == ScreenBlockLength) {
            const bool custom = block[0] != 0xFF;
            (custom ? custom_ : standard_)
                .push_back({start + 1, true, Xor(block) != 0, custom,
                            afterHeader_ ? headerName_ : std::string()});
        }
        afterHeader_ = length == 19 && block[0] == 0 && block[1] == 3 && Word(block, 12) == 6912;
        if (afterHeader_) {
            headerName_ = ModelName(block.subspan(2, 10));
        }
    }

    // A screen attached to a TZX tape, its 6,912 bytes at offset.
    void AttachedScreen(std::size_t offset, std::string name) {
        standard_.push_back({offset, false, false, false, std::move(name)});
    }

    bool SawRomBlock() const { return sawRomBlock_; }

    std::vector<ExpectedScreen> Offered() const {
        std::vector<ExpectedScreen> screens = standard_;
        screens.insert(screens.end(), custom_.begin(), custom_.end());
        return screens;
    }

private:
    std::vector<ExpectedScreen> standard_;
    std::vector<ExpectedScreen> custom_;
    bool afterHeader_ = false;
    std::string headerName_;
    bool sawRomBlock_ = false;
};

inline void CheckTapeScreens(const std::vector<inkswap::ScreenEntry>& found,
                             const std::vector<ExpectedScreen>& expected) {
    FUZZ_CHECK(found.size() == expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const inkswap::ScreenEntry& screen = found[i];
        const ExpectedScreen& model = expected[i];
        FUZZ_CHECK(screen.Offset == model.Offset && screen.Checksummed == model.Checksummed);
        FUZZ_CHECK(!model.Checksummed || screen.ChecksumStart + 1 == screen.Offset);
        FUZZ_CHECK(screen.ChecksumWrong == model.ChecksumWrong);
        FUZZ_CHECK(screen.Custom == model.Custom);
        FUZZ_CHECK(std::memchr(screen.Name.data(), '\0', screen.Name.size()) != nullptr);
        FUZZ_CHECK(model.Name == screen.Name.data());
        FUZZ_CHECK(screen.Coding == inkswap::PageCoding::Stored && screen.Bank == -1);
        FUZZ_CHECK(screen.CopyOffset == 0);
    }
}

} // namespace fuzzsupport
