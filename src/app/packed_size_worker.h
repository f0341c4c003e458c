#pragma once
// The screen's packed size, found on a thread of its own: packing a screen
// takes tens of milliseconds, longer than a click, a key or a pointer
// movement may wait. The window asks after every event (Follow); only a
// screen or a packer that changed gives the thread work, a request it has
// not taken yet is replaced by the newer one, and each size found is
// posted to the window as PackedSizeMessage, which wakes its event loop to
// show it.

#include "container/status_line.h"
#include "packing/screen_packer.h"
#include "platform/win32/win32.h"
#include "screen/screen_image.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>

namespace inkswap {

// Posted to the window when a size was found; its event code is this.
inline constexpr UINT PackedSizeMessage = WM_APP + 1;

class PackedSizeWorker {
public:
    // Starts the thread; sizes found are posted to window.
    explicit PackedSizeWorker(HWND window);
    // Waits for the size being found, if any, and ends the thread.
    ~PackedSizeWorker();
    PackedSizeWorker(const PackedSizeWorker&) = delete;
    PackedSizeWorker& operator=(const PackedSizeWorker&) = delete;

    // Asks for the size of the screen (6,912 bytes, or a 6,144-byte
    // bitmap) packed with the packer, unless that is what was asked last.
    void Follow(std::span<const std::uint8_t> screen, Packer packer);

    // The size found last (not Known before the first).
    PackedSizeFacts Latest() const;

    // Whether the size found last is that of the last request; asked by
    // the thread that calls Follow.
    bool IsCurrent() const;

private:
    struct Request {
        std::array<std::uint8_t, ScreenFileSize> Screen;
        std::size_t Length;
        Packer Packing;
        std::uint64_t Number; // 0: none
    };

    void Run();

    HWND window_;
    Request asked_{}; // the last request, kept by the asking thread alone

    mutable std::mutex mutex_; // guards what follows
    std::condition_variable wake_;
    Request waiting_{}; // Number 0: nothing to do
    bool ending_ = false;
    PackedSizeFacts found_{};
    std::uint64_t foundNumber_ = 0;

    std::thread thread_; // last: it starts once the fields above exist
};

} // namespace inkswap
