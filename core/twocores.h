#pragma once

#include <cstddef>
#include <future>
#include <system_error>
#include <thread>

namespace carnetix {

// Below this many elements a second thread costs more than it saves.
inline constexpr std::size_t WorthTwoCores = 1 << 16;

// Runs first on a second thread while second runs on this one, and returns
// when both are done. Without a second core, or a thread to be had, they run
// one after the other. The two must not write to the same memory.
template <typename First, typename Second>
void onTwoCores(First first, Second second)
{
    std::future<void> other;
    if (std::thread::hardware_concurrency() >= 2) {
        try {
            other = std::async(std::launch::async, first);
        } catch (const std::system_error &) {
        }
    }
    if (!other.valid())
        first();
    second();
    if (other.valid())
        other.get();
}

// work(from, to) over 0 .. count - 1, in two halves on two cores when the
// range is large enough to pay for a thread.
template <typename Work>
void inTwoHalves(std::size_t count, Work work)
{
    if (count < WorthTwoCores) {
        work(std::size_t(0), count);
        return;
    }
    const std::size_t half = count / 2;
    onTwoCores([&work, half] { work(std::size_t(0), half); }, [&work, half, count] { work(half, count); });
}

} // namespace carnetix
