#pragma once

#include "../net/testserver.h"
#include "net/internetdetect.h"
#include "testsupport.h"
#include "ui/add/tform2.h"
#include "ui/forms.h"
#include "ui/main/tform1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace carnetix::test {

// The dial-up connection the internet detector sees: one with this
// address, or none.
struct FakeAccess : RemoteAccess {
    explicit FakeAccess(QString ip) : address(std::move(ip)) {}
    std::optional<QList<RemoteAccessConnection>> activeConnections() override
    {
        if (address.isEmpty())
            return QList<RemoteAccessConnection>{};
        return QList<RemoteAccessConnection>{{QStringLiteral("ppp0"), 1}};
    }
    std::optional<QString> ipv4Address(const RemoteAccessConnection &) override { return address; }
    QString address;
};

// What a test class needs of its windows beyond a program folder of their
// own and the message boxes answered by RecordingDialogs.
struct WindowSetup {
    // The windows are open before each test, on no phone book.
    bool openFirst = false;
    // A scripted server (m_server), the main window's update host from the
    // moment it opens, with the connection up.
    bool updateServer = false;
    // The current directory while a test runs; the one before comes back after.
    enum Folder { Unchanged, ProgramFolder, Elsewhere } currentFolder = Unchanged;
};

// Each test runs the program's five windows in a program folder of its own,
// set up as the test class's WindowSetup says.
class WindowTest : public QObject {
    Q_OBJECT

public:
    explicit WindowTest(WindowSetup setup = {}) : m_setup(setup) {}

protected:
    QString programPath(const QString &name) const { return m_dir->filePath(name); }
    QString dataPath() const { return programPath(QStringLiteral("zorbel.ini")); }
    // A folder outside the program's, empty at the start of each test.
    QString elsewherePath(const QString &name = {}) const
    {
        return name.isEmpty() ? m_elsewhere->path() : m_elsewhere->filePath(name);
    }
    void writeBook(const Book &book) const { writeAll(dataPath(), book.bytes()); }
    QString langPath(const QString &name) const { return programPath(QStringLiteral("Lang/") + name); }
    void addLanguage(const QString &name, const QByteArray &bytes) const
    {
        QDir(m_dir->path()).mkpath(QStringLiteral("Lang"));
        writeAll(langPath(name), bytes);
    }

    // Creates the windows and shows the main window, as the program does.
    TForm1 &open()
    {
        m_forms = std::make_unique<Forms>(m_dir->path());
        m_forms->form1->show();
        (void)QTest::qWaitForWindowActive(m_forms->form1.get());
        QCoreApplication::processEvents();
        if (m_server) {
            form1().setUpdateHost(m_server->hostPort());
            setConnected(true);
        }
        return form1();
    }
    // The same on the given phone book.
    TForm1 &open(const Book &book)
    {
        writeBook(book);
        return open();
    }
    TForm1 &form1() { return *m_forms->form1; }
    // The entry dialog; it exists, hidden, from the start.
    TForm2 &dialog() { return *m_forms->form2; }

    // Whether the internet detector finds a connection, as seen at once.
    void setConnected(bool connected)
    {
        auto *detect = control<TInternetDetect>(form1(), "NetDetect");
        detect->setRemoteAccess(std::make_unique<FakeAccess>(connected ? QStringLiteral("10.0.0.5") : QString()));
        detect->CheckConnection(detect->timer());
        QCOMPARE(detect->Connected(), connected);
    }

    // A test class's own additions to each test's start and end.
    virtual void initTest() {}
    virtual void cleanupTest() {}

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_elsewhere;
    std::unique_ptr<RecordingDialogs> m_dialogs;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<Forms> m_forms;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_elsewhere = std::make_unique<QTemporaryDir>();
        m_dialogs = std::make_unique<RecordingDialogs>();
        m_startFolder = QDir::currentPath();
        if (m_setup.currentFolder != WindowSetup::Unchanged)
            QVERIFY(QDir::setCurrent(m_setup.currentFolder == WindowSetup::ProgramFolder ? m_dir->path()
                                                                                         : elsewherePath()));
        if (m_setup.updateServer)
            m_server = std::make_unique<TestServer>();
        if (m_setup.openFirst)
            open();
        initTest();
    }
    void cleanup()
    {
        cleanupTest();
        m_forms.reset();
        m_server.reset();
        m_dialogs.reset();
        QDir::setCurrent(m_startFolder);
        m_elsewhere.reset();
        m_dir.reset();
    }

private:
    const WindowSetup m_setup;
    QString m_startFolder;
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
