#include "cli/input_file.h"

#include "cli/arguments.h"

#include <cstdio>

namespace inkswap::cli {

namespace {

// Standard input up to its end; false when it holds more than a screen
// file may or cannot be read.
bool ReadStandardInput(std::vector<std::uint8_t>& bytes, std::string& reason) {
    std::uint8_t chunk[65536];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
        if (bytes.size() + count > static_cast<std::size_t>(LargestScreenFile)) {
            reason = "too large: Inkswap reads files of up to 64 MiB";
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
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
        ScreenFile read{};
        if (!ReadStandardInput(read.Bytes, reason)) {
            return false;
        }
        refusal = FindScreens(read);
        if (refusal.Kind == RefusalKind::None) {
            file = std::move(read);
        }
    } else {
        refusal = LoadScreenFile(name.c_str(), file);
    }
    reason = refusal.Reason;
    return refusal.Kind == RefusalKind::None;
}

} // namespace inkswap::cli
