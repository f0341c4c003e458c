#pragma once
// Correct for Size on a thread of its own: the search packs the screen
// tens of times, a second or more, which the window must not wait for.
// The worker searches a copy of the screen, keeps how far it got for a
// progress bar, stops early once cancelled, and posts
// SizeCorrectedMessage to the window when it has finished (or stopped).

#include "packing/screen_packer.h"
#include "packing/size_correction.h"
#include "platform/win32/win32.h"
#include "screen/screen_image.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <thread>

namespace inkswap {

// Posted to the window when the search has finished or stopped.
inline constexpr UINT SizeCorrectedMessage = WM_APP + 2;

class SizeCorrectionWorker {
public:
    // Starts searching the screen's 6,912 bytes on a thread of its own.
    SizeCorrectionWorker(HWND window, std::span<const std::uint8_t, ScreenFileSize> screen,
                         Packer packer, bool cleanHidden);
    // Cancels the search and waits for its thread.
    ~SizeCorrectionWorker();
    SizeCorrectionWorker(const SizeCorrectionWorker&) = delete;
    SizeCorrectionWorker& operator=(const SizeCorrectionWorker&) = delete;

    // Asks the search to stop at its next step; its result is then the
    // screen unchanged.
    void Cancel();
    bool CancelAsked() const;

    // How far the search got, in thousandths.
    std::int32_t Progress() const;

    // Whether the search has finished or stopped: Result and OutOfMemory
    // may be read from then on.
    bool Finished() const;
    const SizeCorrection& Result() const;
    // The search found no room for its work: Result holds nothing.
    bool OutOfMemory() const;

private:
    void Run();

    HWND window_;
    std::array<std::uint8_t, ScreenFileSize> screen_;
    Packer packer_;
    bool cleanHidden_;

    std::atomic<bool> cancel_{false};
    std::atomic<std::int32_t> progress_{0};
    std::atomic<bool> finished_{false}; // set last, after the result
    SizeCorrection result_;
    bool outOfMemory_ = false;

    std::thread thread_; // last: it starts once the fields above exist
};

} // namespace inkswap
