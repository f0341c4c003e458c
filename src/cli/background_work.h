#pragma once
// Jobs spread over every core: a number of jobs that depend on nothing but
// themselves, each done by a function of its index, taken one after
// another by worker threads in the background while the caller goes on.

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace inkswap::cli {

class BackgroundWork {
public:
    BackgroundWork() = default;
    ~BackgroundWork() { Wait(); }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Starts doing job(0) .. job(count - 1) (after waiting for any work
    // started before) on a thread a core, or on as many threads as given
    // (jobs that mostly wait, for a disk); what the jobs touch must stay
    // untouched until Wait returns.
    void Start(std::size_t count, std::function<void(std::size_t)> job, std::size_t threads = 0);
    // Waits until every job started is done.
    void Wait();

private:
    std::vector<std::thread> workers_;
};

} // namespace inkswap::cli
