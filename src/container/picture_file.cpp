/*
 * Tells a picture from a screen file by its signature and makes a screen of a picture through the
 * decoder handed in with PictureReading. Decoding comes first, and its failure is refused as
 * NotAKind; making the screen comes next, and its failure is refused as NoScreen. Both reasons are
 * put into a sentence by PictureReason. Each entry point builds its result in a local and moves it
 * into the caller's object only on success, so a refusal leaves that object as it was.
 * FindScreensOrPicture falls back to FindScreens for anything that is no picture, while
 * LoadPicture refuses it.
 */
#include "container/picture_file.h"

#include "screen/screen_image.h"

#include <cstring>
#include <utility>

namespace inkswap {

namespace {

// A raw screen, or a bitmap alone, may begin with any bytes, so for these sizes PictureOf asks for
// a valid picture and not just a signature.
bool IsRawSize(std::size_t size) {
    return size == static_cast<std::size_t>(ScreenFileSize) || size == BitmapOnlySize;
}

// Puts a decoder's or importer's reason into a sentence: kind Gif and "with no frame" give "a GIF
// picture with no frame".
std::string PictureReason(PictureKind kind, const std::string& reason) {
    return std::string("a ") + PictureKindName(kind) + " picture " + reason;
}

// Decodes and imports the picture of the kind the bytes are.
Refusal ImportBytes(PictureKind kind, std::span<const std::uint8_t> bytes,
                    const PictureReading& reading, ImportEncoding encoding,
                    const std::uint8_t* replaced, PictureImport& import) {
    DecodedPicture picture;
    std::string reason;
    if (!reading.Decoder(kind, bytes, picture, reason)) {
        return {RefusalKind::NotAKind, PictureReason(kind, reason)};
    }
    return MakePictureScreen(kind, picture, encoding, replaced, import);
}

constexpr char NotAPicture[] = "not a picture: PNG, GIF and BMP pictures are imported";

} // namespace

PictureKind PictureOf(std::span<const std::uint8_t> bytes) {
    return PictureKindOf(bytes, IsRawSize(bytes.size()) ? SignatureCheck::Valid
                                                        : SignatureCheck::Signature);
}

const char* PictureKindName(PictureKind kind) {
    switch (kind) {
    case PictureKind::Png:
        return "PNG";
    case PictureKind::Gif:
        return "GIF";
    case PictureKind::Bmp:
        return "BMP";
    default:
        // PictureKind::None, and any other kind not listed, has no name.
        return "";
    }
}

Refusal DecodePictureBytes(std::span<const std::uint8_t> bytes, PictureDecoder decoder,
                           PictureKind& kind, DecodedPicture& picture) {
    kind = PictureOf(bytes);
    // Without a decoder a picture cannot be read, so it is refused as though it were no picture.
    if (kind == PictureKind::None || decoder == nullptr) {
        return {RefusalKind::NotAKind, NotAPicture};
    }
    std::string reason;
    if (!decoder(kind, bytes, picture, reason)) {
        return {RefusalKind::NotAKind, PictureReason(kind, reason)};
    }
    return {};
}

Refusal MakePictureScreen(PictureKind kind, const DecodedPicture& picture, ImportEncoding encoding,
                          const std::uint8_t* replaced, PictureImport& import) {
    PictureImport made;
    std::string reason;
    if (!ImportPicture(picture, encoding, replaced, made, reason)) {
        return {RefusalKind::NoScreen, PictureReason(kind, reason)};
    }
    made.Kind = kind;
    import = std::move(made);
    return {};
}

Refusal FindScreensOrPicture(ScreenFile& file, const PictureReading& reading) {
    const PictureKind kind = PictureOf(file.Bytes);
    if (kind == PictureKind::None || reading.Decoder == nullptr) {
        return FindScreens(file);
    }
    PictureImport import;
    if (Refusal refusal = ImportBytes(kind, file.Bytes, reading, reading.Encoding, nullptr, import);
        refusal.Kind != RefusalKind::None) {
        return refusal;
    }
    file.Kind = ScreenFileKind::Picture;
    // A picture file holds exactly one screen, copied from the import's screen bytes; file.Bytes
    // stays as it was read.
    file.Screens.assign(1, ScreenEntry{});
    file.Screens[0].Decoded.assign(import.Screen.begin(), import.Screen.end());
    file.Machine = SnapshotMachine::None;
    // NoBorder becomes -1, and any other colour keeps only its low three bits, so 9 becomes 1.
    file.Border = import.BorderColour == NoBorder
                      ? std::int8_t{-1}
                      : static_cast<std::int8_t>(import.BorderColour & 7);
    file.Damage.clear();
    file.Picture = std::move(import);
    return {};
}

Refusal LoadScreenOrPicture(const char* name, const PictureReading& reading, ScreenFile& file) {
    ScreenFile loaded{};
    if (Refusal read = ReadFileBytes(name, loaded.Bytes); read.Kind != RefusalKind::None) {
        return read;
    }
    Refusal refusal = FindScreensOrPicture(loaded, reading);
    if (refusal.Kind == RefusalKind::None) {
        file = std::move(loaded);
    }
    return refusal;
}

Refusal LoadPicture(const char* name, const PictureReading& reading, ImportEncoding encoding,
                    const std::uint8_t* replaced, PictureImport& import) {
    std::vector<std::uint8_t> bytes;
    if (Refusal read = ReadFileBytes(name, bytes); read.Kind != RefusalKind::None) {
        return read;
    }
    const PictureKind kind = PictureOf(bytes);
    if (kind == PictureKind::None || reading.Decoder == nullptr) {
        return {RefusalKind::NotAKind, NotAPicture};
    }
    PictureImport made;
    if (Refusal refusal = ImportBytes(kind, bytes, reading, encoding, replaced, made);
        refusal.Kind != RefusalKind::None) {
        return refusal;
    }
    import = std::move(made);
    return {};
}

} // namespace inkswap
