/*
 * Reads a command's input, either a named file or, for "-", all of standard input, and turns it
 * into screens or a picture screen through the container layer. Each function turns a Refusal into
 * a bool and the reason a user is told. Picture decoding and screen making are separate so that
 * import can decode once and make a screen as often as it needs.
 */
#include "cli/input_file.h"

#include "cli/arguments.h"
#include "cli/picture_decoder.h"
#include "container/picture_file.h"

#include <cstdio>

namespace inkswap::cli {

namespace {

// Pictures opened among screen files make new screens, fewest ink.
constexpr PictureReading Pictures{DecodePicture, ImportEncoding::FewestInk};

// Standard input up to its end; false when it holds more than a screen
// file may or cannot be read.
bool ReadStandardInput(std::vector<std::uint8_t>& bytes, std::string& reason) {
    // Reading in 64 KiB chunks, the size is checked before each append, so memory never grows past
    // LargestScreenFile.
    std::uint8_t chunk[65536];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
        if (bytes.size() + count > static_cast<std::size_t>(LargestScreenFile)) {
            reason = "too large: Inkswap reads files of up to 64 MiB";
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    // fread returns 0 at both end of input and error; ferror tells the two apart.
    if (std::ferror(stdin) != 0) {
        reason = "cannot be read";
        return false;
    }
    return true;
}

} // namespace

bool ReadInput(const std::string& name, ScreenFile& file, std::string& reason) {
    Refusal refusal;
    if (name == StandardStream) {
        // The input is read into a local so that `file` is left as it was when no screen is found.
        ScreenFile read{};
        if (!ReadStandardInput(read.Bytes, reason)) {
            return false;
        }
        refusal = FindScreensOrPicture(read, Pictures);
        if (refusal.Kind == RefusalKind::None) {
            file = std::move(read);
        }
    } else {
        refusal = LoadScreenOrPicture(name.c_str(), Pictures, file);
    }
    // The reason is copied even on success.
    reason = refusal.Reason;
    return refusal.Kind == RefusalKind::None;
}

bool ReadInputBytes(const std::string& name, std::vector<std::uint8_t>& bytes,
                    std::string& reason) {
    if (name == StandardStream) {
        return ReadStandardInput(bytes, reason);
    }
    const Refusal refusal = ReadFileBytes(name.c_str(), bytes);
    reason = refusal.Reason;
    return refusal.Kind == RefusalKind::None;
}

bool DecodeInputPicture(std::span<const std::uint8_t> bytes, PictureKind& kind,
                        DecodedPicture& picture, std::string& reason) {
    const Refusal refusal = DecodePictureBytes(bytes, DecodePicture, kind, picture);
    reason = refusal.Reason;
    return refusal.Kind == RefusalKind::None;
}

bool MakeScreen(PictureKind kind, const DecodedPicture& picture, ImportEncoding encoding,
                const std::uint8_t* replaced, PictureImport& import, std::string& reason) {
    const Refusal refusal = MakePictureScreen(kind, picture, encoding, replaced, import);
    reason = refusal.Reason;
    return refusal.Kind == RefusalKind::None;
}

} // namespace inkswap::cli
