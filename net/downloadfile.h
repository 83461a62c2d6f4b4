#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <memory>

namespace carnetix {

class FileInFolder;

// The target of a download. Its folder is opened once, here; the body is
// written to a temporary file made inside that folder and renamed into place
// relative to it. So a link planted at the name, or in place of the folder,
// after the folder was checked is never written through: the rename replaces
// a link at the name, and the folder is the one that was opened.
class DownloadFile {
public:
    // Throws FileCreateError when the folder cannot be opened.
    explicit DownloadFile(const QString &path);
    ~DownloadFile();  // drops the temporary file unless committed
    DownloadFile(const DownloadFile &) = delete;
    DownloadFile &operator=(const DownloadFile &) = delete;

    QString path() const { return m_path; }
    // The opened folder's real path and the file's name in it: what a check
    // of the target must look at.
    QString realPath() const;

    // The temporary file; throws FileCreateError.
    void create();
    bool write(const char *data, std::size_t size);
    // Flushes the file, renames it over the name and flushes the folder.
    bool commit();
    // Drops the temporary file; the name keeps what it held.
    void discard();

private:
    QString m_path;
    QByteArray m_name;
    int m_folder = -1;
    std::unique_ptr<FileInFolder> m_file;  // the temporary file, once made
};

} // namespace carnetix
