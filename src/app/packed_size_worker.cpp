/*
 * Works out the packed size of the screen on a background thread, so packing runs off the thread
 * that calls Follow. Follow copies the screen into asked_, numbers the request and hands the copy
 * over in waiting_ under mutex_. Run takes that copy, packs it without holding the lock, stores
 * the size and its number in found_ and foundNumber_, and posts PackedSizeMessage to the window.
 * Latest and IsCurrent read the results under the lock, and a result whose number lags asked_ is
 * stale.
 */
#include "app/packed_size_worker.h"

#include <algorithm>
#include <new>

namespace inkswap {

PackedSizeWorker::PackedSizeWorker(HWND window) : window_(window), thread_([this] { Run(); }) {}

PackedSizeWorker::~PackedSizeWorker() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    // join waits for a packing already under way, because ending_ is only checked between
    // requests.
    thread_.join();
}

void PackedSizeWorker::Follow(std::span<const std::uint8_t> screen, Packer packer) {
    // A screen longer than asked_.Screen is cut to that length.
    const std::size_t length = std::min(screen.size(), asked_.Screen.size());
    // Number 0 means nothing has been asked yet, so the first call always sends a request; the
    // same screen with the same packer sends none.
    if (asked_.Number != 0 && asked_.Packing == packer && asked_.Length == length &&
        std::equal(screen.begin(), screen.begin() + static_cast<std::ptrdiff_t>(length),
                   asked_.Screen.begin())) {
        return;
    }
    std::copy_n(screen.begin(), length, asked_.Screen.begin());
    asked_.Length = length;
    asked_.Packing = packer;
    ++asked_.Number;
    {
        const std::lock_guard lock(mutex_);
        waiting_ = asked_; // replaces a request not taken yet
    }
    wake_.notify_one();
}

PackedSizeFacts PackedSizeWorker::Latest() const {
    const std::lock_guard lock(mutex_);
    return found_;
}

bool PackedSizeWorker::IsCurrent() const {
    const std::lock_guard lock(mutex_);
    return foundNumber_ == asked_.Number;
}

void PackedSizeWorker::Run() {
    Request taken{};
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // A zero Number in waiting_ means nothing is waiting; it is reset after taking, so the
            // same request is not packed twice.
            wake_.wait(lock, [this] { return ending_ || waiting_.Number != 0; });
            if (ending_) {
                return;
            }
            taken = waiting_;
            waiting_.Number = 0;
        }
        std::size_t bytes = 0;
        try {
            bytes = PackedScreenSize(
                std::span<const std::uint8_t>(taken.Screen.data(), taken.Length), taken.Packing);
        } catch (const std::bad_alloc&) {
            continue; // no room for the packer's work: this size stays unknown
        }
        {
            const std::lock_guard lock(mutex_);
            // found_ keeps the last size worked out; after a failed request it holds an older size
            // and IsCurrent stays false.
            found_ = {true, taken.Packing, bytes};
            foundNumber_ = taken.Number;
        }
        ::PostMessageA(window_, PackedSizeMessage, 0, 0);
    }
}

} // namespace inkswap
