#pragma once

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
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

    // Handlers.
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

    static constexpr char DialogTitle[] = "Select download location";
    static constexpr char DialogFilter[] = "Archive|*.zip;*.rar;*.cab|AllFiles|*.*";

private:
    TextLines m_info;
    QString m_programFolder;
    bool m_placed = false;
};

} // namespace carnetix
