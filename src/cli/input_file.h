#pragma once
// The files a command reads: a named file, loaded as the program loads it,
// or standard input ("-"), read whole; either way its screens found by
// what it holds, a picture (PNG, GIF, BMP) made into a screen of its own.
// import reads pictures alone, decoded once and made into screens as often
// as it needs.

#include "container/file_signature.h"
#include "container/screen_file.h"
#include "screen/picture_import.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace inkswap::cli {

// false, with the reason a user is told, when the file cannot be read or
// holds no screen.
bool ReadInput(const std::string& name, ScreenFile& file, std::string& reason);

// The whole file, or standard input; false, with the reason, when it
// cannot be read or is too large.
bool ReadInputBytes(const std::string& name, std::vector<std::uint8_t>& bytes, std::string& reason);

// The picture the bytes are, decoded; false, with the reason, when they
// are no picture or it cannot be decoded.
bool DecodeInputPicture(std::span<const std::uint8_t> bytes, PictureKind& kind,
                        DecodedPicture& picture, std::string& reason);

// The decoded picture made into a screen in the place of `replaced` (6,912
// bytes, or null for a new screen); false, with the reason, when it
// cannot be one.
bool MakeScreen(PictureKind kind, const DecodedPicture& picture, ImportEncoding encoding,
                const std::uint8_t* replaced, PictureImport& import, std::string& reason);

} // namespace inkswap::cli
