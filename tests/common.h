#pragma once
// Helpers shared by the core and window tests.

#include "core/phonelist.h"

#include <QStringList>
#include <csignal>
#include <sys/resource.h>

namespace carnetix::test {

// The names of the list's rows, top row first.
inline QStringList names(const PhoneList &list)
{
    QStringList out;
    for (int r = 0; r < list.count(); ++r)
        out << QString::fromLatin1(list.field(r, FieldName));
    return out;
}

// While one of these lives, every write beyond the given size fails (as on a
// full disk), also for root.
class WritesFail {
public:
    explicit WritesFail(rlim_t bytes = 64)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~WritesFail()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    WritesFail(const WritesFail &) = delete;
    WritesFail &operator=(const WritesFail &) = delete;
    bool active() const { return m_active; }

private:
    struct rlimit m_saved;
    void (*m_oldHandler)(int);
    bool m_active = false;
};

} // namespace carnetix::test
