#include "ui/import/importprogressdialog.h"

#include "io/contactfile.h"
#include "io/importprogress.h"

#include <QAction>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <memory>
#include <thread>

namespace carnetix {

namespace {

int showAfterMs = 500;
constexpr int RefreshMs = 100;

// Ends the wait when the window is closed (by the user, or at the end of
// the session); a minimised window is hidden too, but by the window system.
class CloseWatch : public QObject {
public:
    CloseWatch(QWidget *window, QEventLoop &loop) : m_loop(loop)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous())
            m_loop.quit();
        return false;
    }

private:
    QEventLoop &m_loop;
};

// While the import runs the window takes no input but a close (which stops
// the import): a modal dialog would make the window system's close of the
// window be dropped.
class Frozen {
public:
    explicit Frozen(QWidget *window)
    {
        for (QWidget *part : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!part->isWindow() && part->isEnabled()) {
                part->setEnabled(false);
                m_parts.append(part);
            }
        for (QAction *action : window->findChildren<QAction *>())
            if (action->isEnabled()) {
                action->setEnabled(false);
                m_actions.append(action);
            }
    }
    ~Frozen()
    {
        for (const QPointer<QWidget> &part : std::as_const(m_parts))
            if (part)
                part->setEnabled(true);
        for (const QPointer<QAction> &action : std::as_const(m_actions))
            if (action)
                action->setEnabled(true);
    }
    Frozen(const Frozen &) = delete;
    Frozen &operator=(const Frozen &) = delete;

private:
    QList<QPointer<QWidget>> m_parts;
    QList<QPointer<QAction>> m_actions;
};

} // namespace

std::optional<ContactRead> readContactsShowingProgress(const QString &path, QWidget *window, const QString &label,
                                                       const QString &title, const NoteLabels &labels)
{
    ImportProgress progress;
    std::optional<ContactRead> read;
    std::exception_ptr fault;
    bool finished = false;
    QEventLoop loop;

    std::thread worker([&] {
        try {
            read = readContacts(readContactFile(path), &progress, labels);
        } catch (const ImportCancelled &) {
        } catch (...) {
            fault = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, [&] {
            finished = true;
            loop.quit();
        }, Qt::QueuedConnection);
    });

    CloseWatch watch(window, loop);
    const Frozen frozen(window);
    std::unique_ptr<QProgressDialog> dialog;
    QTimer refresh;
    const auto stop = [&] {
        progress.cancel();
        loop.quit();
    };
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&] {
        // Esc cancels the dialog without its canceled() signal.
        if (dialog && dialog->wasCanceled())
            stop();
        else if (dialog)
            dialog->setValue(progress.percent());
    });
    QTimer::singleShot(showAfterMs, &loop, [&] {
        dialog = std::make_unique<QProgressDialog>(label, QStringLiteral("Cancel"), 0, 100, window);
        dialog->setWindowTitle(title);
        // Room for the title beside the frame's buttons.
        dialog->setMinimumWidth(dialog->fontMetrics().horizontalAdvance(title) + 200);
        dialog->setWindowModality(Qt::NonModal);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setMinimumDuration(0);
        QObject::connect(dialog.get(), &QProgressDialog::canceled, &loop, stop);
        dialog->setValue(progress.percent());
        dialog->show();
        refresh.start(RefreshMs);
    });
    // The loop also ends when the application quits.
    if (!finished)
        loop.exec();

    progress.cancel();  // nothing to stop once the reader is done
    worker.join();
    refresh.stop();
    // Esc may have reached the dialog after the reader was done: what the
    // user said counts.
    const bool cancelled = dialog && dialog->wasCanceled();
    dialog.reset();
    // Cancelled, the window closed, or the application quits: the list stays
    // as it was, whatever the reader got to.
    if (!finished || cancelled)
        return std::nullopt;
    if (fault)
        std::rethrow_exception(fault);
    return read;
}

void setImportProgressDelay(int ms)
{
    showAfterMs = ms;
}

} // namespace carnetix
