#pragma once

#include <atomic>
#include <cstddef>
#include <exception>

namespace carnetix {

// An import stopped by its user; nothing of it reaches the list.
class ImportCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "import cancelled"; }
};

// Shared by an import that runs on a worker thread and the window that
// shows how far it got and may stop it.
class ImportProgress {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    int percent() const { return m_percent.load(std::memory_order_relaxed); }

    // A reader says how far through its text it is; throws ImportCancelled
    // once cancel() was called.
    void reached(std::size_t done, std::size_t total)
    {
        if (cancelled())
            throw ImportCancelled();
        if (total > 0)
            m_percent.store(int(double(done) * 100.0 / double(total)), std::memory_order_relaxed);
    }

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_percent{0};
};

// How far a reader's loop got since it last said so.
struct ProgressPace {
    std::size_t steps = 0;
    std::size_t said = 0;  // bytes done when last said
};

// reached() for a reader's loop, every so many steps or bytes (a line may be
// megabytes long), and never when no one watches.
inline void reportProgress(ImportProgress *progress, ProgressPace &pace, std::size_t done, std::size_t total)
{
    constexpr std::size_t Bytes = 256 * 1024;
    if (!progress || ((++pace.steps & 1023) != 0 && done - pace.said < Bytes))
        return;
    pace.said = done;
    progress->reached(done, total);
}

} // namespace carnetix
