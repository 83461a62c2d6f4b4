#pragma once

// The download window. Its controls keep the design's names, as objectName
// too: Label1 what is downloaded, Gauge1 the progress (Bevel1 its frame),
// Label2 the total size, Label3 what has arrived, Button1 Cancel; HTTP is its
// own HTTP client.

#include "core/textlines.h"

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace carnetix {

class HttpClient;

// The download window of a new release: asks where to save the archive named
// in the update file and shows the progress while it arrives.
class TDownForm : public QWidget {
    Q_OBJECT

public:
    explicit TDownForm(QWidget *parent = nullptr);
    ~TDownForm() override;

    // Shows the window with the lines of an update file and runs the dialog
    // and the download; returns when the dialog was cancelled or the download
    // has ended. A window already shown is only brought to the front.
    void open(const TextLines &updateInfo);

    // The folder of the program's own files, which a download never replaces.
    // The book's path when it does not lie in the program folder.
    void setProgramFolder(const QString &folder, const QString &bookPath = {})
    {
        m_programFolder = folder;
        m_bookPath = bookPath;
    }

    static constexpr char DialogTitle[] = "Select download location";
    static constexpr char DialogFilter[] = "Archive|*.zip;*.rar;*.cab|AllFiles|*.*";

private:
    void FormShow();
    void HTTPPacketRecvd();
    void Button1Click();

    QLabel *Label1 = nullptr;
    QFrame *Bevel1 = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *Button1 = nullptr;
    HttpClient *HTTP = nullptr;

    TextLines m_info;
    QString m_programFolder;
    QString m_bookPath;
    bool m_placed = false;
};

} // namespace carnetix
