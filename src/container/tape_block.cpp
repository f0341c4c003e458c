/*
 * Reads tape data blocks one at a time into a TapeScan and names screens from the header before
 * them. ReadTapeBlock must see the blocks in tape order, because AfterScreenHeader carries from
 * one call to the next whether the last block was a screen's CODE header. OfferedTapeScreens then
 * gives the standard screens first and the custom loaders' ones after.
 */
#include "container/tape_block.h"

#include "container/byte_order.h"
#include "screen/screen_image.h"

#include <cstring>
#include <utility>

namespace inkswap {

namespace {

// A standard header block: flag 0, then type, a 10-character name, the
// data length, two parameters, and the checksum.
constexpr std::size_t HeaderBlockLength = 19;
constexpr std::size_t HeaderNameAt = 2;
constexpr std::size_t HeaderNameLength = 10;
constexpr std::size_t HeaderDataLengthAt = 12;
constexpr std::uint8_t CodeType = 3;
// 6,912 screen bytes plus the flag and checksum bytes: 6,914.
constexpr std::size_t ScreenBlockLength = ScreenFileSize + 2; // flag and checksum

// The UTF-8 form of one character of Spectrum text.
const char* SpectrumCharacter(std::uint8_t code, char (&ascii)[2]) {
    switch (code) {
    case 0x5E:
        return "\u2191"; // up arrow
    case 0x60:
        return "\u00A3"; // pound
    case 0x7F:
        return "\u00A9"; // copyright
    default:
        // Only printable ASCII passes through as one byte, ended in the caller's buffer; every
        // other code becomes '?'.
        ascii[0] = code >= 0x20 && code < 0x7F ? static_cast<char>(code) : '?';
        ascii[1] = '\0';
        return ascii;
    }
}

// A 19-byte block with flag 0, type 3 (CODE) and 6,912 in its 2-byte data length at offset 12.
bool IsScreenHeader(std::span<const std::uint8_t> block) {
    return block.size() == HeaderBlockLength && block[0] == HeaderFlag && block[1] == CodeType &&
           ReadLittleEndian(block, HeaderDataLengthAt, 2) == ScreenFileSize;
}

} // namespace

void ReadTapeBlock(std::span<const std::uint8_t> file, std::size_t start, std::size_t length,
                   TapeScan& scan) {
    const std::span<const std::uint8_t> block = file.subspan(start, length);
    // Read before it is overwritten: a screen takes the header's name only when the block right
    // before it was a screen header, and any other block clears that.
    const bool named = scan.AfterScreenHeader;
    scan.AfterScreenHeader = IsScreenHeader(block);
    if (scan.AfterScreenHeader) {
        SpectrumTextToName(block.subspan(HeaderNameAt, HeaderNameLength), scan.HeaderName);
        return;
    }
    if (block.size() != ScreenBlockLength) {
        return;
    }
    ScreenEntry entry{};
    // Offset skips the flag to the first screen byte, while the checksum is counted from the flag,
    // which it covers too.
    entry.Offset = static_cast<std::uint32_t>(start + 1);
    entry.ChecksumStart = static_cast<std::uint32_t>(start);
    entry.Checksummed = true;
    entry.ChecksumWrong = BlockChecksum(block.first(length - 1)) != block[length - 1];
    // Any flag other than 0xFF, so a 6,914-byte block with flag 0 is offered as a custom screen as
    // well.
    entry.Custom = block[0] != DataFlag;
    if (named) {
        entry.Name = scan.HeaderName;
    }
    (entry.Custom ? scan.CustomScreens : scan.Screens).push_back(entry);
}

std::vector<ScreenEntry> OfferedTapeScreens(TapeScan& scan) {
    // Moves the standard screens out, so the scan is emptied and this is meant to be called once,
    // at the end of a walk.
    std::vector<ScreenEntry> screens = std::move(scan.Screens);
    screens.insert(screens.end(), scan.CustomScreens.begin(), scan.CustomScreens.end());
    return screens;
}

std::string BlockPastEnd(std::size_t at) {
    return "the block at byte " + WithThousands(at) + " runs past the end";
}

void SpectrumTextToName(std::span<const std::uint8_t> text, ScreenName& name) {
    while (!text.empty() && text.back() == ' ') {
        text = text.first(text.size() - 1);
    }
    std::size_t length = 0;
    for (const std::uint8_t code : text) {
        char ascii[2];
        const char* character = SpectrumCharacter(code, ascii);
        const std::size_t size = std::strlen(character);
        // The >= keeps a byte for the terminator and stops before a character that would not fit,
        // so the 3-byte UTF-8 up arrow is never split.
        if (length + size >= name.size()) {
            break;
        }
        std::memcpy(name.data() + length, character, size);
        length += size;
    }
    name[length] = '\0';
}

} // namespace inkswap
