#include "core/openbook.h"

#include "core/atomicfile.h"
#include "core/phonelist.h"
#include "core/rescuefile.h"

#include <QFile>
#include <sys/stat.h>

namespace carnetix {

namespace {

// Hears the reader's values on their way to the window, so that what the
// file held is known without reading it twice.
class RecordingTarget : public PhoneBookTarget {
public:
    RecordingTarget(PhoneBookTarget &target, PhoneBookState &state)
        : m_target(target), m_state(state)
    {
    }

    void applyValue(int line, int value) override
    {
        m_state.at(line) = value;
        m_target.applyValue(line, value);
    }
    void restoreLanguage(int value, std::string_view text) override
    {
        m_state.langIndex = value;
        m_target.restoreLanguage(value, text);
    }
    void reportFault(const Fault &fault) override { m_target.reportFault(fault); }
    void appendEntries(EntryStore &&entries) override { m_target.appendEntries(std::move(entries)); }
    void entriesLeftUnread() override
    {
        unread = true;
        m_target.entriesLeftUnread();
    }

    bool unread = false;

private:
    PhoneBookTarget &m_target;
    PhoneBookState &m_state;
};

} // namespace

OpenBook::OpenBook(const QString &bookFolder, const QString &rescueFolder)
    : m_file(bookFolder)
    , m_rescue(m_file.dataPath(), rescueFolder)
{
}

OpenBook::Stamp OpenBook::stampOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool OpenBook::load(PhoneBookTarget &target, const PhoneList &list)
{
    m_disk = {};
    // What saves killed midway left (a copy of the book each) goes first.
    m_file.removeLeftovers();
    if (!m_file.exists()) {
        m_loaded = true;
        return false;
    }
    const Stamp before = stampOf(m_file.dataPath());
    PhoneBookState state;
    RecordingTarget recording(target, state);
    try {
        m_file.load(recording);
    } catch (...) {
        // Whatever stopped it (a bad line, out of memory), the list now
        // lacks entries the file holds.
        m_loaded = true;
        m_keepAside = true;
        throw;
    }
    m_loaded = true;
    if (recording.unread) {
        m_keepAside = true;
        return true;
    }
    // A file in another form than the writer's (a hand-edited header, lines
    // after the last entry, numbers written otherwise) is written again at
    // the next save; its size tells, without a second pass over its bytes.
    if (before.size >= 0 && stampOf(m_file.dataPath()) == before
        && std::size_t(before.size) == phoneBookSize(state, list))
        m_disk = {true, state, list.revision(), before};
    return true;
}

void OpenBook::loadSkipped()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_keepAside = true;
}

bool OpenBook::entriesOnDisk(const PhoneList &list) const
{
    // No book and no entries: nothing to keep.
    if (!m_disk.known && list.count() == 0 && !m_keepAside && !m_file.exists())
        return true;
    return m_disk.known && m_disk.revision == list.revision() && stampOf(m_file.dataPath()) == m_disk.stamp;
}

bool OpenBook::isSaved(const PhoneBookState &state, const PhoneList &list) const
{
    return entriesOnDisk(list) && m_disk.state == state;
}

void OpenBook::remember(const PhoneBookState &state, const PhoneList &list)
{
    const Stamp written = stampOf(m_file.dataPath());
    m_disk = {written.size >= 0, state, list.revision(), written};
}

OpenBook::SaveResult OpenBook::save(const PhoneBookState &state, const PhoneList &list)
{
    if (!m_loaded)
        return SaveResult::NotLoaded;
    if (isSaved(state, list))
        return SaveResult::Unchanged;
    if (m_keepAside) {
        m_file.keepAside();
        m_keepAside = false;
    }
    // A failed save leaves the file as it was, which its stamp then tells.
    const bool backedUp = m_file.save(state, list);
    remember(state, list);
    return backedUp ? SaveResult::Written : SaveResult::WrittenWithoutBackup;
}

void OpenBook::saveCopy(const QString &path, const PhoneBookState &state, const PhoneList &list) const
{
    saveTextFileAtomic(path, phoneBookText(state, list), m_file.dataPath());
    m_rescue.note(path);
}

QString OpenBook::rescue(const PhoneBookState &state, const PhoneList &list) const
{
    return m_rescue.save(state, list);
}

QStringList OpenBook::leftElsewhere() const
{
    return m_rescue.noted();
}

void OpenBook::dealtWith(const QString &path) const
{
    m_rescue.forget(path);
}

} // namespace carnetix
