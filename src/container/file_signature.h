#pragma once
// Common kinds of file that Inkswap does not read as screen files, known
// by their first bytes and a little of their structure: gzip archives,
// pictures (PNG, GIF, BMP, which picture_file.h makes screens of),
// recordings and other tapes (RIFF, PZX, CSW). Such a file is named in its
// refusal and never taken for a kind that is known by its size alone.

#include "screen/picture_import.h"

#include <cstdint>
#include <span>

namespace inkswap {

// How closely the bytes are looked at: their signature and a few fields,
// or enough of their structure to hold them a valid file of the kind
// (for bytes of a raw screen's size, which may begin like anything).
enum class SignatureCheck : std::uint8_t { Signature, Valid };

// The kind of picture the bytes are by their signature (and, checked for
// Valid, by enough of their structure), or None.
PictureKind PictureKindOf(std::span<const std::uint8_t> bytes, SignatureCheck check);

// What the kind is called in a sentence ("a ZIP archive"), or null when
// the bytes are of none of these kinds.
const char* ForeignKindOf(std::span<const std::uint8_t> bytes, SignatureCheck check);

} // namespace inkswap
