#pragma once
// Pictures (PNG, GIF, BMP) among the files screens come from. The screen
// layer knows a picture by its signature; decoding it is the platform's
// (the Windows Imaging Component in the program, libpng, giflib and a BMP
// reader of our own in the command-line tool), handed in as a decoder.
// A picture opened makes a screen of its own, a file of kind Picture that
// nothing is put back into; a picture imported replaces a screen shown.

#include "container/file_signature.h"
#include "container/screen_file.h"
#include "screen/picture_import.h"

#include <cstdint>
#include <span>

namespace inkswap {

// The kind of picture the bytes are, by their signature; bytes of a raw
// screen's size (which may begin like anything) only when they are a valid
// picture of the kind.
PictureKind PictureOf(std::span<const std::uint8_t> bytes);

// "PNG", "GIF", "BMP".
const char* PictureKindName(PictureKind kind);

// Decodes the bytes of a picture of the kind into its frames (of a GIF the
// first two at most, each as shown): false, with the reason, when they
// cannot be decoded, are larger than LargestPictureSide either way (checked
// before anything is allocated), or hold no frame. A reason follows "a PNG
// picture " in a sentence ("that cannot be decoded: bad CRC", "larger than
// 8,192 x 8,192 pixels", "with no frame").
using PictureDecoder = bool (*)(PictureKind kind, std::span<const std::uint8_t> bytes,
                                DecodedPicture& picture, std::string& reason);

// How pictures are read: the platform's decoder, and the encoding a new
// screen is made with.
struct PictureReading {
    PictureDecoder Decoder = nullptr; // null: pictures are refused by name
    ImportEncoding Encoding = ImportEncoding::FewestInk;
};

// Decodes the bytes as the picture their signature says (kind); the
// refusal names the kind ("a PNG picture that cannot be decoded: ...") or
// says that they are no picture.
Refusal DecodePictureBytes(std::span<const std::uint8_t> bytes, PictureDecoder decoder,
                           PictureKind& kind, DecodedPicture& picture);

// Makes the decoded picture into a screen in the replaced one's place (or
// a new one, for null), as ImportPicture does; the import records the
// kind, and the refusal names it.
Refusal MakePictureScreen(PictureKind kind, const DecodedPicture& picture, ImportEncoding encoding,
                          const std::uint8_t* replaced, PictureImport& import);

// Finds the screens in file.Bytes as FindScreens does, and takes a picture
// as a file of kind Picture with the one screen made of it.
Refusal FindScreensOrPicture(ScreenFile& file, const PictureReading& reading);

// Reads the whole file and finds its screens or its picture; file changes
// only when it is taken.
Refusal LoadScreenOrPicture(const char* name, const PictureReading& reading, ScreenFile& file);

// Reads the named picture and makes it into the replaced screen's place
// (6,912 bytes, kept in the import's Screen, or null for a new screen) with
// the encoding; a file that is no picture is refused with the reason.
Refusal LoadPicture(const char* name, const PictureReading& reading, ImportEncoding encoding,
                    const std::uint8_t* replaced, PictureImport& import);

} // namespace inkswap
