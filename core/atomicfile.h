#pragma once

#include <QSaveFile>
#include <QString>
#include <string>
#include <string_view>

namespace carnetix {

// A file replaced whole or not at all, and durably: the bytes go to a
// temporary file beside it, which commit() flushes to the disk and renames
// over the old one, then the folder is flushed so the new name survives a
// power cut. A path that is a link is replaced where the link points. Every
// failure throws FileCreateError naming the path and leaves the old file.
class AtomicFile {
public:
    explicit AtomicFile(const QString &path);
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    void write(std::string_view bytes);
    void commit();
    // The temporary file's descriptor, for its owner and rights.
    int handle() const { return m_file.handle(); }

private:
    [[noreturn]] void fail();

    QString m_path;
    QSaveFile m_file;
    qint64 m_written = 0;
    qint64 m_started = 0;  // bytes whose write to the disk has been started
};

// One AtomicFile written with the whole text.
void saveTextFileAtomic(const QString &path, std::string_view text);

} // namespace carnetix
