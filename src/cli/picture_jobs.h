#pragma once
// The pictures of a batch, made and encoded on every core: each depends
// on its screen alone, so worker threads take a group of them while the
// main thread writes the outputs of the group before and reads the files
// of the next.

#include "cli/arguments.h"
#include "cli/background_work.h"
#include "screen/screen_image.h"

#include <array>
#include <cstdint>
#include <vector>

namespace inkswap::cli {

struct PictureJob {
    std::array<std::uint8_t, ScreenFileSize> Screen;
    std::int32_t Border = Borderless;  // the colour of the picture's border, or none
    std::vector<std::uint8_t> Encoded; // the image file's bytes
    bool BitmapOnly = false;           // pack: the bitmap's 6,144 bytes alone
    bool Done = false;                 // false: the encoder failed
};

// Encodes one group of jobs at a time in the background.
class PictureEncoder {
public:
    // Every picture in the look, each with its own job's border.
    PictureEncoder(const PictureLook& look, ImageFormat format) : look_(look), format_(format) {}

    // Starts making and encoding the jobs' pictures; the jobs must stay
    // where they are, untouched, until Wait returns.
    void Start(std::vector<PictureJob>& jobs);
    // Waits until every job started is done.
    void Wait() { work_.Wait(); }

private:
    PictureLook look_;
    ImageFormat format_;
    BackgroundWork work_;
};

} // namespace inkswap::cli
