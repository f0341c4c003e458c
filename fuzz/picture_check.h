#pragma once
// What the command-line tool's picture decoder owes any bytes: frames (one,
// of a GIF two at most) of 1 to 8,192 pixels each way, all of one size,
// with a pixel each; or a refusal with a reason and no frame. And the
// bytes the fuzz input gives, with a damage it asks for.

#include "cli/picture_decoder.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <span>
#include <string>
#include <vector>

namespace fuzzsupport {

// Decodes the bytes as the kind and checks what came out; whether they
// were read.
inline bool DecodeChecked(inkswap::PictureKind kind, std::span<const std::uint8_t> bytes,
                          inkswap::DecodedPicture& picture) {
    picture.Frames.assign(1, {}); // a refusal leaves none
    std::string reason;
    if (!inkswap::cli::DecodePicture(kind, bytes, picture, reason)) {
        FUZZ_CHECK(!reason.empty());
        FUZZ_CHECK(picture.Frames.empty());
        return false;
    }
    FUZZ_CHECK(reason.empty());
    FUZZ_CHECK(!picture.Frames.empty());
    FUZZ_CHECK(picture.Frames.size() <= (kind == inkswap::PictureKind::Gif ? 2u : 1u));
    const inkswap::PictureFrame& first = picture.Frames.front();
    for (const inkswap::PictureFrame& frame : picture.Frames) {
        FUZZ_CHECK(frame.Width >= 1 && frame.Width <= inkswap::LargestPictureSide);
        FUZZ_CHECK(frame.Height >= 1 && frame.Height <= inkswap::LargestPictureSide);
        FUZZ_CHECK(frame.Width == first.Width && frame.Height == first.Height);
        FUZZ_CHECK(frame.Pixels.size() == static_cast<std::size_t>(frame.Width) * frame.Height);
    }
    return true;
}

enum class Damage { None, Cut, Changed };

// Cuts the bytes short or changes one byte where the input says, or
// leaves them whole.
inline Damage Damaged(FuzzedDataProvider& input, std::vector<std::uint8_t>& bytes) {
    const auto choice = input.ConsumeIntegralInRange(0, 3);
    if (choice < 2 || bytes.empty()) {
        return Damage::None;
    }
    const auto at = input.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - 1);
    if (choice == 2) {
        bytes.resize(at);
        return Damage::Cut;
    }
    bytes[at] ^= input.ConsumeIntegralInRange<std::uint8_t>(1, 255);
    return Damage::Changed;
}

// The input's first byte picks whether the rest is taken as it is, with
// the signature written over its start, or describes a picture.
inline bool TakenAsItIs(FuzzedDataProvider& input, std::vector<std::uint8_t>& bytes,
                        std::span<const std::uint8_t> signature) {
    const auto mode = input.ConsumeIntegral<std::uint8_t>();
    if (mode % 4 == 3) {
        return false;
    }
    bytes = input.ConsumeRemainingBytes<std::uint8_t>();
    if (mode % 4 == 1) {
        bytes.resize(std::max(bytes.size(), signature.size()));
        std::copy(signature.begin(), signature.end(), bytes.begin());
    }
    return true;
}

} // namespace fuzzsupport
