#pragma once

#include "testsupport.h"
#include "ui/add/tform2.h"
#include "ui/forms.h"
#include "ui/main/tform1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace carnetix::test {

// Each test runs the program's five windows in a program folder of its own,
// with the message boxes answered by RecordingDialogs.
class WindowTest : public QObject {
    Q_OBJECT

protected:
    QString programPath(const QString &name) const { return m_dir->filePath(name); }
    QString dataPath() const { return programPath(QStringLiteral("zorbel.ini")); }
    void writeBook(const Book &book) const { writeAll(dataPath(), book.bytes()); }

    // Creates the windows and shows the main window, as the program does.
    TForm1 &open()
    {
        m_forms = std::make_unique<Forms>(m_dir->path());
        m_forms->form1->show();
        (void)QTest::qWaitForWindowActive(m_forms->form1.get());
        QCoreApplication::processEvents();
        return *m_forms->form1;
    }
    // The same on the given phone book.
    TForm1 &open(const Book &book)
    {
        writeBook(book);
        return open();
    }
    // The entry dialog; it exists, hidden, from the start.
    TForm2 &dialog() { return *m_forms->form2; }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingDialogs> m_dialogs;
    std::unique_ptr<Forms> m_forms;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_dialogs = std::make_unique<RecordingDialogs>();
    }
    void cleanup()
    {
        m_forms.reset();
        m_dialogs.reset();
        m_dir.reset();
    }
};

// Runs the steps once the next modal dialog is up and has the keyboard. A
// dialog the steps left open (a failed check) is closed, so no test hangs.
inline void whenModal(std::function<void(QWidget *)> steps)
{
    QTimer::singleShot(10, [steps] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isActiveWindow()) {
            whenModal(steps);  // not up yet
            return;
        }
        steps(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog->isVisible())
            dialog->reject();
    });
}

// Types the text one character at a time, each as a key with its text and no
// key code, so letters that have no key code of their own (ș, ț) arrive too.
inline void typeText(QWidget *box, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// What a real message box showed, seen through whenMessageBox.
struct ShownBox {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
};

// Notes what the next modal dialog, a message box, shows, then answers it
// with the button.
inline void whenMessageBox(ShownBox &shown, QMessageBox::StandardButton answer)
{
    whenModal([&shown, answer](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        shown.format = box->textFormat();
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            shown.text = label->text();
        QAbstractButton *button = box->button(answer);
        QVERIFY(button);
        button->click();
    });
}

// While one lives, every modal dialog that comes up is noted and closed at
// once: a dialog that must not open fails the test instead of blocking it.
class ModalWatch {
public:
    ModalWatch()
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            opened << modal->windowTitle();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_poll.start();
    }
    QStringList opened;

private:
    QTimer m_poll;
};

} // namespace carnetix::test
