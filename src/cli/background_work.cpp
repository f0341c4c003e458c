/*
 * Runs jobs 0 to count - 1 on worker threads that share an atomic counter. Each thread claims the
 * next index until the indices run out, and Wait joins the threads and empties the list so that
 * Start can run again.
 */
#include "cli/background_work.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace inkswap::cli {

void BackgroundWork::Start(std::size_t count, std::function<void(std::size_t)> job,
                           std::size_t threads) {
    Wait();
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    // The job is moved into shared storage, so every worker calls the same copy and it lives as
    // long as any worker does.
    auto shared = std::make_shared<std::function<void(std::size_t)>>(std::move(job));
    if (threads == 0) {
        threads = std::max(1u, std::thread::hardware_concurrency());
    }
    // Capped at count, so a count of 0 starts no thread.
    threads = std::min(threads, count);
    for (std::size_t i = 0; i < threads; ++i) {
        workers_.emplace_back([count, next, shared] {
            for (std::size_t at = (*next)++; at < count; at = (*next)++) {
                (*shared)(at);
            }
        });
    }
}

void BackgroundWork::Wait() {
    for (std::thread& worker : workers_) {
        worker.join();
    }
    workers_.clear();
}

} // namespace inkswap::cli
