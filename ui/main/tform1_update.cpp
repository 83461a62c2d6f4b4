// The update check: the floating update panel, its buttons and its drag.
#include "ui/main/tform1.h"

#include "net/httpclient.h"
#include "net/internetdetect.h"
#include "net/updatefile.h"
#include "ui/dialogs.h"
#include "ui/download/tdownform.h"
#include "ui/guard.h"
#include "ui/settings/tform3.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <functional>

namespace carnetix {

namespace {

constexpr int PanelWidth = 201;
constexpr int PanelHeight = 121;

// Hands the title strip's mouse events to the drag handlers. The events are
// taken, so the strip keeps the mouse while a button is held.
class TitleStripDrag : public QObject {
public:
    using Handler = std::function<void(QMouseEvent *)>;
    TitleStripDrag(Handler down, Handler move, Handler up, QObject *parent)
        : QObject(parent), m_down(std::move(down)), m_move(std::move(move)), m_up(std::move(up))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const Handler *handler = nullptr;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            handler = &m_down;
            break;
        case QEvent::MouseMove:
            handler = &m_move;
            break;
        case QEvent::MouseButtonRelease:
            handler = &m_up;
            break;
        default:
            return false;
        }
        guarded([&] { (*handler)(static_cast<QMouseEvent *>(event)); });
        return true;
    }

private:
    Handler m_down, m_move, m_up;
};

} // namespace

void TForm1::setupUpdate()
{
    m_updateHost = defaultUpdateHost();

    NetDetect = new TInternetDetect(this);
    NetDetect->setObjectName(QStringLiteral("NetDetect"));
    NetDetect->setCheckInterval(0);  // stored only; it still checks every second

    HTTP = new HttpClient(this);
    HTTP->setObjectName(QStringLiteral("HTTP"));
    connectGuarded(HTTP, &HttpClient::hostResolved, this, [this] { HTTPHostResolved(); });
    connectGuarded(HTTP, &HttpClient::connected, this, [this] { HTTPConnect(); });

    connectGuarded(Update1, &QAction::triggered, this, [this] { Update1Click(); });
    connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connectGuarded(Button2, &QPushButton::clicked, this, [this] { Button1Click(Button2); });
    const auto at = [](QMouseEvent *e) { return e->position().toPoint(); };
    Label3->installEventFilter(new TitleStripDrag(
        [this, at](QMouseEvent *e) { Label3MouseDown(e->button(), e->modifiers(), at(e).x(), at(e).y()); },
        [this, at](QMouseEvent *e) { Label3MouseMove(e->modifiers(), at(e).x(), at(e).y()); },
        [this, at](QMouseEvent *e) { Label3MouseUp(e->button(), e->modifiers(), at(e).x(), at(e).y()); },
        Label3));
}

QSize TForm1::clientSize() const
{
    // Below the menu bar: the central area and the status bar.
    return {width(), height() - centralWidget()->y()};
}

void TForm1::Update1Click()
{
    // The client serves one request at a time; the running check goes on.
    if (HTTP->busy())
        return;
    if (!NetDetect->Connected() && m_form3 && m_form3->checksConnectionFirst()) {
        Dialogs::current().warning(m_messages.notConnected);
        return;
    }
    Button1->setText(QStringLiteral("Cancel"));
    Label4->setText(QStringLiteral("Connecting to host..."));
    fitUpdatePanel();
    const QSize client = clientSize();
    Panel6->move((client.width() - Panel6->width()) / 2, (client.height() - PanelHeight) / 2);
    Panel6->show();
    Panel6->raise();

    QByteArray body;
    try {
        body = HTTP->get(updateUrl(m_updateHost));
    } catch (const Fault &) {
        // Shown on the panel only; the last good update file is kept.
        Label4->setText(QStringLiteral("ERROR! Host not found. Retry"));
        Button1->setText(QStringLiteral("Close"));
        fitUpdatePanel();
        return;
    }
    UpdateInfo = TextLines::fromBytes(std::string(body.constData(), std::size_t(body.size())));
    Label4->setText(QStringLiteral("Version recieved!"));
    Label5->show();
    Label6->show();
    Button2->show();
    const std::string line1(UpdateInfo.at(1));
    Label6->setText(QStringLiteral("Latest version is ") + versionText(line1));
    if (isNewerVersion(line1)) {
        Button1->setText(QStringLiteral("Download"));
    } else {
        Button1->setText(QStringLiteral("Ok. Close"));
        Label6->setText(QStringLiteral("You have the latest version [1.2] There are no updates"));
    }
    fitUpdatePanel();
}

void TForm1::fitUpdatePanel()
{
    // A font wider than the design's must not cut a text: the panel widens
    // around the widest one and keeps its centre.
    int wanted = PanelWidth;
    for (QLabel *l : {Label4, Label5, Label6})
        wanted = qMax(wanted, l->sizeHint().width() + 16);
    const int grow = wanted - PanelWidth;
    if (Panel6->width() == wanted)
        return;
    const int centre = Panel6->x() + Panel6->width() / 2;
    Panel6->setGeometry(centre - wanted / 2, Panel6->y(), wanted, PanelHeight);
    Label3->resize(197 + grow, Label3->height());
    Shape1->resize(197 + grow, Shape1->height());
    Label4->resize(201 + grow, Label4->height());
    Label5->resize(185 + grow, Label5->height());
    Label6->resize(185 + grow, Label6->height());
    Button1->move(72 + grow / 2, Button1->y());
    Button2->move(24 + grow / 2, Button2->y());
}

void TForm1::Button1Click(QObject *sender)
{
    if (sender == Button1) {
        if (Button1->text() == QLatin1String("Cancel"))
            HTTP->Abort();
        if (Button1->text() == QLatin1String("Download") && m_down)
            m_down->open(UpdateInfo);
    }
    Panel6->hide();
    Label5->hide();
    Label6->hide();
    Button2->hide();
}

void TForm1::HTTPHostResolved()
{
    Label4->setText(QStringLiteral("Host resolved..."));
    fitUpdatePanel();
}

void TForm1::HTTPConnect()
{
    Label4->setText(QStringLiteral("Connected..."));
    fitUpdatePanel();
}

void TForm1::Label3MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    m_dragging = button == Qt::LeftButton;
    m_grab = QPoint(x, y);
}

void TForm1::Label3MouseMove(Qt::KeyboardModifiers, int x, int y)
{
    if (!m_dragging)
        return;
    // Bounds are tested before the step and the step is taken whole, so the
    // panel can pass a bound by up to one step.
    int left = Panel6->x();
    int top = Panel6->y();
    const QSize client = clientSize();
    if (x > m_grab.x() && left < client.width() - Panel6->width())
        left += x - m_grab.x();
    if (x < m_grab.x() && left > 1)
        left -= m_grab.x() - x;
    if (y > m_grab.y() && top < client.height() - PanelHeight)
        top += y - m_grab.y();
    if (y < m_grab.y() && top > 1)
        top -= m_grab.y() - y;
    Panel6->move(left, top);
}

void TForm1::Label3MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    m_dragging = false;
}

} // namespace carnetix
