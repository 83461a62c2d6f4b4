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

// reached() for a reader's loop, every so many steps, and never when no one
// watches.
inline void reportProgress(ImportProgress *progress, std::size_t &steps, std::size_t done, std::size_t total)
{
    if (progress && (++steps & 1023) == 0)
        progress->reached(done, total);
}

} // namespace carnetix
