#pragma once
// Generated phone books and timing helpers shared by the benchmarks.

#include "core/phoneentry.h"

#include <functional>
#include <vector>

namespace carnetix::bench {

double millisecondsOf(const std::function<void()> &work);
// Short operations are repeated and averaged so the figure is not just noise.
double averageMilliseconds(const std::function<void()> &work);
// Realistic, repeatable entries: Romanian names with code-page letters.
std::vector<TPhoneEntry> makeEntries(int count);

} // namespace carnetix::bench
