#include "ui/download/tdownform.h"

#include "core/codepage.h"
#include "net/downloadfile.h"
#include "net/httpclient.h"
#include "net/updatefile.h"
#include "ui/dialogs.h"
#include "core/phonebookfile.h"
#include "ui/programfiles.h"
#include "ui/guard.h"

#include <QCoreApplication>

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <climits>

namespace carnetix {

TDownForm::TDownForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("DownForm"));
    m_programFolder = QCoreApplication::applicationDirPath();
    setWindowTitle(QStringLiteral("Downloading..."));
    setFixedSize(361, 129);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);

    Label1 = new QLabel(QStringLiteral("Downloading the latest version of Carnetix..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 8, 209, 13);
    Label1->adjustSize();

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Bevel1->setGeometry(15, 31, 331, 22);

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setGeometry(16, 32, 329, 20);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setTextVisible(true);
    Gauge1->setAlignment(Qt::AlignCenter);
    Gauge1->setFormat(QStringLiteral("0%"));
    QPalette gauge = Gauge1->palette();
    gauge.setColor(QPalette::Highlight, gauge.color(QPalette::Dark));
    gauge.setColor(QPalette::Base, gauge.color(QPalette::Button));
    gauge.setColor(QPalette::Window, gauge.color(QPalette::Button));
    gauge.setColor(QPalette::Text, QColor(0, 0, 128));
    gauge.setColor(QPalette::HighlightedText, QColor(0, 0, 128));
    Gauge1->setPalette(gauge);

    Label2 = new QLabel(QStringLiteral("Total Size:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(16, 56);
    Label2->setMinimumWidth(0);
    Label3 = new QLabel(QStringLiteral("Downloaded:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->move(16, 72);
    for (QLabel *l : {Label2, Label3}) {
        l->adjustSize();
        l->resize(329, l->height());
    }

    Button1 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(144, 96, 75, 25);

    HTTP = new HttpClient(this);
    HTTP->setObjectName(QStringLiteral("HTTP"));
    connectGuarded(HTTP, &HttpClient::packet, this, [this] { HTTPPacketRecvd(); });
    connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TDownForm::~TDownForm() = default;

void TDownForm::open(const TextLines &updateInfo)
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    m_info = updateInfo;
    if (!m_placed) {
        m_placed = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    show();
    raise();
    guarded([this] { FormShow(); });
}

void TDownForm::FormShow()
{
    // Both lines are needed before anything is asked.
    const std::string url(m_info.at(2));
    const std::string offered(m_info.at(3));
    const QString path = Dialogs::current().saveFileName(
        QString::fromLatin1(DialogTitle), QString::fromLatin1(DialogFilter), QDir::currentPath(),
        offeredFileName(offered));
    if (path.isEmpty()) {
        hide();
        return;
    }
    // A link, even one to nothing yet, could lead the download anywhere.
    if (QFileInfo(path).isSymLink()) {
        Dialogs::current().warning(QStringLiteral("\"") + path
                                   + QStringLiteral("\" is a link; a download is never written through "
                                                    "a link. Nothing was saved; choose another name."));
        hide();
        return;
    }
    const auto refuseProgramFile = [&] {
        Dialogs::current().warning(QStringLiteral("\"") + path
                                   + QStringLiteral("\" belongs to Carnetix and cannot be replaced by the "
                                                    "download. Nothing was saved; choose another name."));
        hide();
    };
    const QString book = m_bookPath.isEmpty() ? PhoneBookFile(m_programFolder).dataPath() : m_bookPath;
    if (isProgramFile(m_programFolder, book, path))
        return refuseProgramFile();
    // The folder is opened once: the check and the final rename see the same one.
    DownloadFile target(path);
    if (isProgramFile(m_programFolder, book, target.realPath()))
        return refuseProgramFile();
    Gauge1->setValue(Gauge1->minimum());
    Gauge1->setFormat(QStringLiteral("0%"));
    Label2->clear();
    Label3->clear();
    HTTP->getToFile(decodeText(url), target);
}

void TDownForm::HTTPPacketRecvd()
{
    const qint64 total = HTTP->total();
    const qint64 received = HTTP->received();
    if (total <= 0) {
        // No announced size: the bar only shows that data is coming.
        Label2->setText(QStringLiteral("Total size: unknown"));
        Label3->setText(QStringLiteral("Downloaded: ") + QString::number(received) + QStringLiteral(" bytes"));
        Gauge1->setRange(0, 0);
        return;
    }
    const qint64 percent = received * 100 / total;
    Label2->setText(QStringLiteral("Total size: ") + QString::number(total) + QStringLiteral(" bytes"));
    Label3->setText(QStringLiteral("Downloaded: ") + QString::number(received) + QStringLiteral(" bytes,  ")
                    + QString::number(percent) + QStringLiteral(" %"));
    // The bar counts in int; very large files are counted in coarser units.
    const qint64 unit = total / INT_MAX + 1;
    Gauge1->setRange(0, int(total / unit));
    Gauge1->setValue(int(std::min(received, total) / unit));
    Gauge1->setFormat(QString::number(std::min<qint64>(percent, 100)) + QLatin1Char('%'));
}

void TDownForm::Button1Click()
{
    HTTP->Abort();
    hide();
}

} // namespace carnetix
