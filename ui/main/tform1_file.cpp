// Start-up, loading, saving and closing of the main window.
#include "ui/main/tform1.h"

#include "core/filterlist.h"
#include "core/numbers.h"
#include "core/phonelist.h"
#include "ui/guard.h"
#include "ui/main/listview.h"
#include "ui/main/panesplitter.h"
#include "ui/main/windowplace.h"
#include "ui/sync/synccontroller.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <QHeaderView>
#include <QWindow>

namespace carnetix {

namespace {
constexpr int FrameWaitMs = 2000;
} // namespace

void TForm1::setVisible(bool visible)
{
    if (visible && !m_shown) {
        m_shown = true;
        // A session end while a start-up box is open closes the window
        // before it was ever shown: it stays closed.
        bool closedMeanwhile = false;
        const auto watch = connect(this, &TForm1::closed, this, [&closedMeanwhile] { closedMeanwhile = true; });
        guarded([this] { FormShow(); });
        disconnect(watch);
        if (closedMeanwhile)
            return;
        // A start-up that stopped before the book was read (out of memory
        // in an earlier step, say) must not leave saving off for good: the
        // file goes aside before the first save, as after a partial read.
        m_book.loadSkipped();
        guarded([this] { announceAtStart(); });
        QMainWindow::setVisible(true);
        fitToFrame();
        // Window managers tell the frame a moment later (a reparenting one
        // only after a round trip): until it is known, the outer geometry
        // asked for is fitted again when the window moves or resizes. After
        // a while that stops, so that the user's own resizing stands.
        QTimer::singleShot(0, this, [this] {
            fitToFrame();
            m_lateOuter = m_outer;
            m_lateCentre = m_centreAfterShow;
            m_outer = QRect();
            m_centreAfterShow = false;
        });
        QTimer::singleShot(FrameWaitMs, this, [this] {
            m_lateOuter = QRect();
            m_lateCentre = false;
        });
        return;
    }
    QMainWindow::setVisible(visible);
}

void TForm1::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    frameMayBeKnown();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    frameMayBeKnown();
}

// The outer geometry asked for, fitted once the frame is told late.
void TForm1::frameMayBeKnown()
{
    if ((!m_lateOuter.isValid() && !m_lateCentre) || frameMarginsNow().isNull())
        return;
    const QRect outer = m_lateOuter;
    const bool centre = m_lateCentre;
    m_lateOuter = QRect();  // before the fit, whose resize comes back here
    m_lateCentre = false;
    if (isMaximized() || isMinimized())
        return;
    if (centre)
        centreOnDesktop();
    else
        setOuterGeometry(outer);
    m_outer = QRect();
}

// Window metrics are outer sizes; the frame is known only once the window is
// on the screen.
void TForm1::fitToFrame()
{
    const QMargins m = frameMarginsNow();
    setMinimumSize(minimumClientSize(m));
    if (isMaximized() || isMinimized())
        return;
    if (m_centreAfterShow)
        centreOnDesktop();
    else if (m_outer.isValid())
        setOuterGeometry(m_outer);
}

void TForm1::FormShow()
{
    MarkedIndex = 0;
    m_messages.statusSuffix = QStringLiteral("numere in baza de date");
    m_messages.deletePrompt = QStringLiteral("Chiar vrei sa stergi inregistrarea");
    m_messages.notConnected = QStringLiteral("Trebuie sa fii conectat la Internet pentru a putea verifica daca "
                                     "sunt actualizari. De asemenea, poti vizita ")
                      + QString::fromLatin1(WebAddress)
                      + QStringLiteral(" pentru ultimile noutati si multe alte chestii klumea.");
    LangIndex = 0;
    detectTools();
    discoverLanguages();
    loadPhoneBook();
    if (!m_langChecked)
        markBuiltInLanguage();
    m_sync->atStart();
}

void TForm1::loadPhoneBook()
{
    if (!m_book.load(*this, *m_list)) {
        m_centreAfterShow = true;
        return;
    }
    if (m_list->count() > 0) {
        const QModelIndex top = ListView1->indexAt(QPoint(0, 0));
        m_list->selectRow(top.isValid() ? top.row() : 0);
    }
}

void TForm1::applyValue(int line, int value)
{
    if (line >= BookLine::Left && line <= BookLine::Height) {
        if (line == BookLine::Left) {
            const QRect outer = m_outer.isValid() ? m_outer : frameGeometry();
            m_wanted = {outer.left(), outer.top(), outer.width(), outer.height()};
        }
        qint64 *const field[] = {&m_wanted.left, &m_wanted.top, &m_wanted.width, &m_wanted.height};
        *field[line - BookLine::Left] = value;
        // The file may hold any number: the window goes where it can be seen.
        setOuterGeometry(placeOnScreen(m_wanted, availableAreaFor(m_wanted)));
        return;
    }
    // Widths too are fitted to what can be seen: the pane beside the list in
    // the window, a column within the screen.
    if (line == BookLine::FilterPaneWidth) {
        setPanel5Width(PaneSplitter::fitted(value, width()));
        return;
    }
    const int column = int(qBound(qint64(0), qint64(value), qint64(availableAreaFor(m_wanted).width())));
    if (line >= BookLine::FirstListColumn && line < BookLine::FirstListColumn + FieldCount)
        ListView1->setColumnWidth(line - BookLine::FirstListColumn, column);
    else if (line >= BookLine::FirstFilterColumn && line < BookLine::FirstFilterColumn + 2)
        ListView3->setColumnWidth(line - BookLine::FirstFilterColumn, column);
}

void TForm1::restoreLanguage(int value, std::string_view text)
{
    LangIndex = value;
    if (value <= 0)
        return;
    // The item is found by its name, built from the line as written.
    const QString wanted = QStringLiteral("L") + QString::fromLatin1(text.data(), qsizetype(text.size()))
                           + QStringLiteral("1");
    for (QAction *item : LangItems)
        if (item->objectName().compare(wanted, Qt::CaseInsensitive) == 0 && item->isVisible()) {
            L11Click(item);  // a failure is reported by the reader, which goes on
            return;
        }
    throw Fault(QStringLiteral("The saved language number %1 is not available").arg(value));
}

void TForm1::reportFault(const Fault &fault)
{
    showFault(fault);
}

void TForm1::appendEntries(EntryStore &&entries)
{
    m_list->appendStore(std::move(entries));
}

void TForm1::FormClose()
{
    const bool paneWasShown = Panel5->isVisible();
    showFilterPane(false);
    // The list takes the pane's room, and the note column the rest, before
    // the widths are taken: else the next save would find them changed.
    if (paneWasShown)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Before the entries are read (a close while a start-up box is open)
    // the file on disk is the only full copy, and nothing is written.
    switch (m_book.save(currentState(), *m_list)) {
    case OpenBook::SaveResult::NotLoaded:
        return;
    case OpenBook::SaveResult::WrittenWithoutBackup:
        noteMissingBackup();
        break;
    case OpenBook::SaveResult::Written:
    case OpenBook::SaveResult::Unchanged:
        break;
    }
    m_sync->bookSaved();
}

PhoneBookState TForm1::currentState() const
{
    PhoneBookState state;
    QRect outer = frameGeometry();
    if (isMinimized()) {
        const QMargins m = frameMarginsNow();
        outer = normalGeometry().marginsAdded(m);
    } else if (!isVisible() && m_outer.isValid()) {
        outer = m_outer;
    }
    state.left = outer.left();
    state.top = outer.top();
    state.width = outer.width();
    state.height = outer.height();
    // Widths by place on screen: a dragged header takes its width along.
    const QHeaderView *header = ListView1->header();
    for (int place = 0; place < FieldCount; ++place)
        state.listColumnWidths[place] = header->sectionSize(header->logicalIndex(place));
    state.filterPaneWidth = panel5Width();
    state.filterColumnWidths = {ListView3->columnWidth(0), ListView3->columnWidth(1)};
    state.langIndex = LangIndex;
    return state;
}

QMargins TForm1::frameMarginsNow() const
{
    if (const QWindow *w = windowHandle(); w && isVisible())
        return w->frameMargins();
    return {};
}

void TForm1::setOuterGeometry(const QRect &outer)
{
    m_outer = outer;
    const QMargins m = frameMarginsNow();
    move(outer.topLeft());
    resize(qMax(1, outer.width() - m.left() - m.right()), qMax(1, outer.height() - m.top() - m.bottom()));
}

void TForm1::centreOnDesktop()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 0, 0);
    const QRect outer = frameGeometry();
    const int left = qMax(0, (desktop.width() - outer.width()) / 2);
    const int top = qMax(0, (desktop.height() - outer.height()) / 2);
    setOuterGeometry(QRect(left, top, outer.width(), outer.height()));
}

int TForm1::panel5Width() const
{
    return Panel5->minimumWidth();  // fixed width, also while hidden
}

void TForm1::setPanel5Width(int width)
{
    Panel5->setFixedWidth(qMax(0, width));
}

void TForm1::showFilterPane(bool show)
{
    // The window may have become narrower since the width was set.
    if (show && Splitter2->parentWidget())
        setPanel5Width(PaneSplitter::fitted(panel5Width(), Splitter2->parentWidget()->width()));
    Panel5->setVisible(show);
    Splitter2->setVisible(show);
    if (!show)
        m_filter->stopFollowing();  // the next text rebuilds it
}

} // namespace carnetix
