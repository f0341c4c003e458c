/*
 * Decodes picture bytes of a known kind into frames by handing them to that kind's reader. PNG and
 * BMP give one frame, which becomes the picture's only one; GIF fills the picture itself. Any
 * other kind is refused with a reason.
 */
#include "cli/picture_decoder.h"

#include "cli/bmp_reader.h"
#include "cli/decode_reason.h"
#include "cli/gif_reader.h"
#include "cli/png_reader.h"

#include <utility>

namespace inkswap::cli {

namespace {

bool ReadOneFrame(bool (*read)(std::span<const std::uint8_t>, PictureFrame&, std::string&),
                  std::span<const std::uint8_t> bytes, DecodedPicture& picture,
                  std::string& reason) {
    PictureFrame frame;
    if (!read(bytes, frame, reason)) {
        return false;
    }
    // assign replaces any frames present with just this one.
    picture.Frames.assign(1, std::move(frame));
    return true;
}

} // namespace

bool DecodePicture(PictureKind kind, std::span<const std::uint8_t> bytes, DecodedPicture& picture,
                   std::string& reason) {
    // Frames are cleared first, so a failed or refused decode leaves none behind.
    picture.Frames.clear();
    switch (kind) {
    case PictureKind::Png:
        return ReadOneFrame(ReadPng, bytes, picture, reason);
    case PictureKind::Gif:
        return ReadGif(bytes, picture, reason);
    case PictureKind::Bmp:
        return ReadOneFrame(ReadBmp, bytes, picture, reason);
    default:
        return Undecodable(reason, "not a PNG, GIF or BMP picture");
    }
}

} // namespace inkswap::cli
