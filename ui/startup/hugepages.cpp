#include "ui/startup/hugepages.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace carnetix {

namespace {

constexpr char Tunables[] = "GLIBC_TUNABLES";
constexpr char Tunable[] = "glibc.malloc.hugetlb=1";
// Set for the restarted program only: the user's own GLIBC_TUNABLES, or
// Unset when there was none.
constexpr char Before[] = "CARNETIX_TUNABLES_BEFORE";
constexpr char Unset[] = "-";

void restore(const char *name, const char *value)
{
    if (!value || std::strcmp(value, Unset) == 0)
        ::unsetenv(name);
    else
        ::setenv(name, value, 1);
}

} // namespace

void restartWithHugePages(char **argv)
{
    if (const char *before = std::getenv(Before)) {
        // Restarted: the C library has read the setting already.
        restore(Tunables, before);
        ::unsetenv(Before);
        return;
    }
    const char *off = std::getenv(HugePagesSwitch);
    if (off && std::strcmp(off, "0") == 0)
        return;
    const char *current = std::getenv(Tunables);
    if (current && std::strstr(current, "glibc.malloc.hugetlb"))
        return;  // the user's own choice
    // Under valgrind /proc/self/exe is the tool, not the program.
    const char *preload = std::getenv("LD_PRELOAD");
    if (preload && std::strstr(preload, "vgpreload"))
        return;
    const std::string saved = current ? std::string(current) : std::string(Unset);
    const std::string value = current && *current ? std::string(current) + ':' + Tunable : std::string(Tunable);
    if (::setenv(Before, saved.c_str(), 1) != 0 || ::setenv(Tunables, value.c_str(), 1) != 0) {
        ::unsetenv(Before);
        restore(Tunables, saved.c_str());
        return;
    }
    // By its real path: started as /proc/self/exe, the process would be
    // listed as "exe" (ps, top, pkill).
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) {
        path[length] = '\0';
        ::execv(path, argv);
    }
    // Not restarted: go on as before.
    ::unsetenv(Before);
    restore(Tunables, saved.c_str());
}

} // namespace carnetix
