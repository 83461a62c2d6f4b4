#include "core/hugepages.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace carnetix {

void restartWithHugePages(char **argv)
{
    constexpr char Name[] = "GLIBC_TUNABLES";
    constexpr char Tunable[] = "glibc.malloc.hugetlb=1";
    const char *current = std::getenv(Name);
    if (current && std::strstr(current, "glibc.malloc.hugetlb"))
        return;  // set already: by the restart, or by the user
    // Under valgrind /proc/self/exe is the tool, not the program.
    const char *preload = std::getenv("LD_PRELOAD");
    if (preload && std::strstr(preload, "vgpreload"))
        return;
    const std::string value = current && *current ? std::string(current) + ':' + Tunable : std::string(Tunable);
    if (::setenv(Name, value.c_str(), 1) != 0)
        return;
    // By its real path: started as /proc/self/exe, the process would be
    // listed as "exe" (ps, top, pkill).
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) {
        path[length] = '\0';
        ::execv(path, argv);
    }
    // Not restarted: go on as before.
    if (current)
        ::setenv(Name, current, 1);
    else
        ::unsetenv(Name);
}

} // namespace carnetix
