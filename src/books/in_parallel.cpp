/*
 * Shares indices out among threads through one atomic counter: each worker, the calling thread
 * included, takes the next free index until none is left, so short and long calls even out.
 */
#include "books/in_parallel.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

void inParallel(size_t count, const std::function<void(size_t index)>& work) {
    // One slot for each index: no two threads write the same one, so no lock is needed, and join()
    // makes them visible here.
    std::vector<std::exception_ptr> failures(count);
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        for (size_t index = next++; index < count; index = next++) {
            try {
                work(index);
            } catch (...) {
                failures[index] = std::current_exception();
            }
        }
    };
    const size_t threads = std::min(count, size_t(std::max(QThread::idealThreadCount(), 1)));
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < threads; ++i)
        helpers.emplace_back(worker);
    worker();
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}
