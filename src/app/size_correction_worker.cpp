/*
 * Runs CorrectForSize on a private copy of the screen in a thread the constructor starts. The
 * window's thread polls the atomics for cancel, progress and finish. It reads result_ and
 * outOfMemory_ only after Finished returns true, since the release store in Run orders those
 * writes before it. The destructor cancels and then joins.
 */
#include "app/size_correction_worker.h"

#include <algorithm>
#include <new>

namespace inkswap {

SizeCorrectionWorker::SizeCorrectionWorker(HWND window,
                                           std::span<const std::uint8_t, ScreenFileSize> screen,
                                           Packer packer, bool cleanHidden)
    : window_(window), packer_(packer), cleanHidden_(cleanHidden) {
    // The copy is made before the thread starts, so the search never reads the caller's buffer.
    std::copy(screen.begin(), screen.end(), screen_.begin());
    thread_ = std::thread([this] { Run(); });
}

SizeCorrectionWorker::~SizeCorrectionWorker() {
    Cancel();
    thread_.join();
}

void SizeCorrectionWorker::Cancel() {
    cancel_.store(true);
}

bool SizeCorrectionWorker::CancelAsked() const {
    return cancel_.load();
}

std::int32_t SizeCorrectionWorker::Progress() const {
    return progress_.load();
}

bool SizeCorrectionWorker::Finished() const {
    return finished_.load(std::memory_order_acquire);
}

const SizeCorrection& SizeCorrectionWorker::Result() const {
    return result_;
}

bool SizeCorrectionWorker::OutOfMemory() const {
    return outOfMemory_;
}

void SizeCorrectionWorker::Run() {
    const auto progress = [this](int done, int total) {
        if (total > 0) {
            // Done 3 of 12 gives 3 * 1000 / 12 = 250; the 64-bit product keeps large counts from
            // overflowing. A total of 0 keeps the last value.
            progress_.store(static_cast<std::int32_t>(std::int64_t{done} * 1000 / total));
        }
        return !cancel_.load();
    };
    try {
        result_ = CorrectForSize(screen_, packer_, cleanHidden_, progress);
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
    }
    // Posted after a cancel or a failed allocation too, so the window always learns the search has
    // ended.
    finished_.store(true, std::memory_order_release);
    ::PostMessageA(window_, SizeCorrectedMessage, 0, 0);
}

} // namespace inkswap
