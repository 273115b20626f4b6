// Work on a list spread over threads, its results taken in list order.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace cli {

// Runs work(i) for every i below count on up to jobs threads, from the moment it is made. Once stop()
// answers true no further item is started; the items under way are finished.
template <class Result> class OrderedRun
{
public:
    OrderedRun(std::size_t count, unsigned jobs, std::function<Result(std::size_t)> work,
               std::function<bool()> stop = nullptr)
        : m_results(count), m_work(std::move(work)), m_stop(std::move(stop))
    {
        for (std::size_t k = 0; k < std::min<std::size_t>(jobs, count); ++k)
            m_workers.emplace_back([this] { runWorker(); });
    }

    // The result of item i, waited for; nothing when a stop left the item undone.
    std::optional<Result> take(std::size_t i)
    {
        std::unique_lock lock(m_mutex);
        // A stop leaves items that no worker will take; a signal cannot wake the wait, so poll.
        while (!m_results[i] && !(stopped() && m_next.load() <= i))
            m_ready.wait_for(lock, std::chrono::milliseconds(100));
        std::optional<Result> result;
        result.swap(m_results[i]);
        return result;
    }

private:
    bool stopped() const { return m_stop && m_stop(); }

    void runWorker()
    {
        while (!stopped()) {
            const std::size_t i = m_next++;
            if (i >= m_results.size())
                return;
            Result result = m_work(i);
            {
                const std::lock_guard lock(m_mutex);
                m_results[i] = std::move(result);
            }
            m_ready.notify_all();
        }
    }

    std::vector<std::optional<Result>> m_results;
    const std::function<Result(std::size_t)> m_work;
    const std::function<bool()> m_stop;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::atomic<std::size_t> m_next{0};
    std::vector<std::jthread> m_workers; // last, so the threads end before what they use goes
};

} // namespace cli
