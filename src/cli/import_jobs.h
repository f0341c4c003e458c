#pragma once
// The pictures of an import batch, decoded and made into screens on every
// core: each depends on its own bytes alone, so worker threads take a
// group of them while the main thread writes the screens of the group
// before and reads the files of the next.

#include "cli/background_work.h"
#include "screen/picture_import.h"

#include <cstdint>
#include <string>
#include <vector>

namespace inkswap::cli {

struct ImportJob {
    std::vector<std::uint8_t> Bytes; // the picture file's; freed once it is imported
    PictureImport Import;
    std::string Reason; // why the picture could not be imported; empty: it was
};

// Imports one group of jobs at a time in the background, as new screens.
class PictureImporter {
public:
    explicit PictureImporter(ImportEncoding encoding) : encoding_(encoding) {}

    // Starts decoding and importing the jobs that have no reason yet; the
    // jobs must stay where they are, untouched, until Wait returns.
    void Start(std::vector<ImportJob>& jobs);
    // Waits until every job started is done.
    void Wait() { work_.Wait(); }

private:
    ImportEncoding encoding_;
    BackgroundWork work_;
};

} // namespace inkswap::cli
