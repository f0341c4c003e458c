/*
 * Reads a GIF from memory through giflib and turns its first one or two frames into full-canvas
 * pictures. ReadGif opens the bytes with ReadSource as giflib's input, then calls NextImage and
 * DrawImage once per frame, with the same canvas carried from frame to frame. NextImage passes
 * over extensions but keeps the latest graphics control it meets. DrawImage paints the frame over
 * the canvas, and Dispose then clears the frame's area for the frame that follows. Every giflib
 * failure goes through GiflibRefused, so the reason always reads as "that cannot be decoded: " and
 * a cause.
 */
#include "cli/gif_reader.h"

#include "cli/decode_reason.h"

#include <gif_lib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace inkswap::cli {

namespace {

// Only the first two frames are decoded; ReadGif stops the loop once it has this many.
constexpr std::size_t FramesRead = 2;

// The read position in the caller's bytes; DGifOpen keeps its address as UserData, so it must
// outlive the GifFile.
struct GifSource {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t At;
};

// Gives giflib at most the bytes that remain and returns how many it copied. With Size 10, At 8
// and count 4, it copies 2 and returns 2. giflib reports such a short read as
// D_GIF_ERR_READ_FAILED, which GiflibRefused turns into "cut short". A negative count is treated
// as 0.
int ReadSource(GifFileType* file, GifByteType* out, int count) {
    auto* source = static_cast<GifSource*>(file->UserData);
    const std::size_t given =
        std::min(static_cast<std::size_t>(std::max(count, 0)), source->Size - source->At);
    if (given > 0) {
        std::memcpy(out, source->Data + source->At, given);
        source->At += given;
    }
    return static_cast<int>(given);
}

// Lets unique_ptr close the handle; the close error is thrown away because nothing can be done
// with it by then.
struct GifCloser {
    void operator()(GifFileType* file) const {
        int error = 0;
        DGifCloseFile(file, &error);
    }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

// A short read gets its own cause. Any other code takes giflib's message, or a fixed one when
// there is none. Its first letter is made lower case, because the message follows "that cannot be
// decoded: " mid-sentence.
bool GiflibRefused(int error, std::string& reason) {
    if (error == D_GIF_ERR_READ_FAILED) {
        return Undecodable(reason, "cut short");
    }
    const char* said = GifErrorString(error);
    std::string cause = said != nullptr ? said : "giflib failed";
    if (!cause.empty()) {
        cause[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(cause[0])));
    }
    return Undecodable(reason, cause);
}

// What a Graphics Control Extension says of the frame after it.
struct FrameControl {
    // Until a graphics control is read, there is no disposal and no transparent index.
    // NO_TRANSPARENT_COLOR is -1, which a pixel index from a line never equals.
    int Disposal = DISPOSAL_UNSPECIFIED;
    int Transparent = NO_TRANSPARENT_COLOR;
};

// Reads an extension's blocks; the graphics control of the next frame
// from a well-formed one (a malformed one is passed over, as browsers do).
bool ReadExtension(GifFileType* file, FrameControl& control) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(file, &code, &block) != GIF_OK) {
        return false;
    }
    // block[0] is the length of the extension's first data block and block + 1 its bytes. The
    // control is replaced only when the block parses, so a later valid one before the same image
    // wins.
    GraphicsControlBlock graphics{};
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
        DGifExtensionToGCB(block[0], block + 1, &graphics) == GIF_OK) {
        control = {graphics.DisposalMode, graphics.TransparentColor};
    }
    // Every sub-block must be read before giflib can return the next record type.
    while (block != nullptr) {
        if (DGifGetExtensionNext(file, &block) != GIF_OK) {
            return false;
        }
    }
    return true;
}

// Failed means that giflib's Error field holds the cause.
enum class Record : std::uint8_t { Image, End, Failed };

// Reads records up to the next image's descriptor, the graphics control
// met on the way kept for it.
Record NextImage(GifFileType* file, const GifSource& source, FrameControl& control) {
    for (;;) {
        // A stream that ends before its trailer is checked here, before giflib is asked for a
        // record type. Without this check, a missing trailer would be reported as a short read.
        if (source.At == source.Size) {
            return Record::End; // no trailer: taken as one
        }
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(file, &type) != GIF_OK) {
            return Record::Failed;
        }
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
            // On success, file->Image holds the frame's place, size, interlacing and local colour
            // map, ready for DrawImage.
            return DGifGetImageDesc(file) == GIF_OK ? Record::Image : Record::Failed;
        case EXTENSION_RECORD_TYPE:
            if (!ReadExtension(file, control)) {
                return Record::Failed;
            }
            break;
        case TERMINATE_RECORD_TYPE:
            return Record::End;
        // Any record other than an image, an extension or a trailer stops decoding.
        default:
            return Record::Failed;
        }
    }
}

// The rows of an image in the order they are stored: of an interlaced one
// every 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
std::vector<int> StoredRowOrder(int height, bool interlaced) {
    // DGifGetLine hands back rows in stored order, so this list maps each line read to its canvas
    // row. For an interlaced image of height 10 it is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            order.push_back(y);
        }
        return order;
    }
    constexpr int Starts[] = {0, 4, 2, 1};
    constexpr int Steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = Starts[pass]; y < height; y += Steps[pass]) {
            order.push_back(y);
        }
    }
    return order;
}

// Skips the coded data of an image with no pixels, which no line reads.
bool SkipImageData(GifFileType* file) {
    // An image with no pixels still has coded data; it must be drained so that the next record
    // type is read at the right place.
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(file, &codeSize, &block) != GIF_OK) {
        return false;
    }
    while (block != nullptr) {
        if (DGifGetCodeNext(file, &block) != GIF_OK) {
            return false;
        }
    }
    return true;
}

// Decodes the image just described and draws it on the canvas, clipped.
bool DrawImage(GifFileType* file, const FrameControl& control, PictureFrame& canvas,
               std::string& reason) {
    const GifImageDesc& image = file->Image;
    // The size is checked before the line buffer is allocated.
    if (TooLarge(image.Width, image.Height)) {
        reason = TooLargeReason;
        return false;
    }
    // A frame without its own colour map uses the global one.
    const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : file->SColorMap;
    if (map == nullptr) {
        return Undecodable(reason, "a frame with no colour map");
    }
    if (image.Width <= 0 || image.Height <= 0) {
        // When skipping succeeds the frame draws nothing; otherwise giflib's error becomes the
        // reason.
        return SkipImageData(file) || GiflibRefused(file->Error, reason);
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(image.Width));
    for (const int row : StoredRowOrder(image.Height, image.Interlace)) {
        if (DGifGetLine(file, line.data(), image.Width) != GIF_OK) {
            return GiflibRefused(file->Error, reason);
        }
        const int y = image.Top + row;
        for (int x = 0; x < image.Width; ++x) {
            const int index = line[static_cast<std::size_t>(x)];
            // A transparent pixel leaves whatever the canvas already holds there: transparent, or
            // the previous frame's colour.
            if (index == control.Transparent) {
                continue;
            }
            // The map check comes after the transparency check, so a transparent index outside the
            // map is accepted. It also comes before clipping, so a bad index is refused even where
            // it would be clipped.
            if (index >= map->ColorCount) {
                return Undecodable(reason, "a colour index outside its colour map");
            }
            // Clipping happens only at the right and bottom edges of the canvas.
            if (y >= canvas.Height || image.Left + x >= canvas.Width) {
                continue;
            }
            const GifColorType colour = map->Colors[index];
            // Red goes in the low byte, green in the next and blue in the third, with OpaquePixel
            // ORed in.
            canvas.Pixels[static_cast<std::size_t>(y) * canvas.Width + image.Left + x] =
                OpaquePixel | PicturePixel{colour.Red} | PicturePixel{colour.Green} << 8 |
                PicturePixel{colour.Blue} << 16;
        }
    }
    return true;
}

// Clears the image's place on the canvas (clipped) to transparent, as the
// disposals "to background" and "to previous" leave it after a first frame.
void Dispose(const GifImageDesc& image, const FrameControl& control, PictureFrame& canvas) {
    // Any other disposal leaves the frame on the canvas for the next frame to draw over.
    if (control.Disposal != DISPOSE_BACKGROUND && control.Disposal != DISPOSE_PREVIOUS) {
        return;
    }
    // A negative size counts as zero; the area is clipped to the canvas the same way DrawImage
    // clips.
    const int right = std::min(canvas.Width, image.Left + std::max(image.Width, 0));
    const int bottom = std::min(canvas.Height, image.Top + std::max(image.Height, 0));
    for (int y = image.Top; y < bottom; ++y) {
        for (int x = image.Left; x < right; ++x) {
            canvas.Pixels[static_cast<std::size_t>(y) * canvas.Width + x] = 0;
        }
    }
}

} // namespace

bool ReadGif(std::span<const std::uint8_t> bytes, DecodedPicture& picture, std::string& reason) {
    GifSource source{bytes.data(), bytes.size(), 0};
    int error = 0;
    // source is declared before file, so it is destroyed after the handle that points to it.
    const GifFile file(DGifOpen(&source, ReadSource, &error));
    if (file == nullptr) {
        return GiflibRefused(error, reason);
    }
    // The screen size is checked before the canvas is allocated. At most 8,192 × 8,192 is allowed,
    // which is 67,108,864 pixels.
    if (TooLarge(file->SWidth, file->SHeight)) {
        reason = TooLargeReason;
        return false;
    }
    if (file->SWidth <= 0 || file->SHeight <= 0) {
        return Undecodable(reason, "a logical screen of no pixels");
    }
    PictureFrame canvas{file->SWidth, file->SHeight, {}};
    // Every pixel starts as 0, the transparent value that Dispose also writes.
    canvas.Pixels.assign(static_cast<std::size_t>(canvas.Width) * canvas.Height, 0);
    DecodedPicture read;
    FrameControl control;
    while (read.Frames.size() < FramesRead) {
        const Record record = NextImage(file.get(), source, control);
        if (record == Record::Failed) {
            return GiflibRefused(file->Error, reason);
        }
        if (record == Record::End) {
            break;
        }
        if (!DrawImage(file.get(), control, canvas, reason)) {
            return false;
        }
        // The last frame wanted is moved out of the canvas, since nothing is drawn after it.
        if (read.Frames.size() + 1 == FramesRead) {
            read.Frames.push_back(std::move(canvas));
            break;
        }
        // The first frame is copied, because the canvas is kept, disposed and drawn over for the
        // second frame.
        read.Frames.push_back(canvas);
        Dispose(file->Image, control, canvas);
        // A graphics control applies only to the frame that follows it, so it is cleared here.
        control = {};
    }
    // A stream that ends before any image descriptor gives no frame.
    if (read.Frames.empty()) {
        reason = NoFrameReason;
        return false;
    }
    // picture is changed only on success; a failure leaves it as the caller passed it.
    picture = std::move(read);
    return true;
}

} // namespace inkswap::cli
