#pragma once
// Helpers shared by the core and window tests.

#include "core/phonelist.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <numeric>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace carnetix::test {

// A small plain record for the containers' tests, compared against
// std::vector holding the same.
struct Record {
    int key;
    char tag;
};

inline bool operator==(const Record &a, const Record &b)
{
    return a.key == b.key && a.tag == b.tag;
}

// The names of the list's rows, top row first.
inline QStringList names(const PhoneList &list)
{
    QStringList out;
    for (int r = 0; r < list.count(); ++r)
        out << QString::fromLatin1(list.field(r, FieldName));
    return out;
}

// The oracle for the sorts: the texts' indexes in the order of a stable sort
// by compare (negative: less), equal texts in the order given.
template <class Compare>
std::vector<std::size_t> stableOrder(const std::vector<std::string> &texts, Compare compare)
{
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return compare(texts[a], texts[b]) < 0; });
    return order;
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

// A file's rights bits; 07777 when it cannot be read.
inline mode_t rightsOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

} // namespace carnetix::test
