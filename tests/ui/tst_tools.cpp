// The help viewer and the bug-report tool of the Help menu: found at
// start-up, started on a click, both relative to the current directory.
#include "testsupport.h"
#include "windowtest.h"
#include "core/programplaces.h"
#include "ui/forms.h"
#include "ui/main/tform1.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace carnetix;
using namespace carnetix::test;

// The current directory is the program folder unless a test moves it.
class TestTools : public WindowTest {
    Q_OBJECT

public:
    TestTools() : WindowTest({.currentFolder = WindowSetup::ProgramFolder}) {}

private:
    static void writeFile(const QString &path, const QByteArray &bytes, bool executable)
    {
        QDir().mkpath(QFileInfo(path).path());
        writeAll(path, bytes);
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            p |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QFile::setPermissions(path, p);
    }

    // A tool that, after a pause, writes its argument count and its current
    // directory into marker.
    static void writeTool(const QString &path, const QString &marker, int pauseSeconds = 0)
    {
        writeFile(path,
                  "#!/bin/sh\nsleep " + QByteArray::number(pauseSeconds) + "\necho \"$# $PWD\" > '"
                      + marker.toUtf8() + ".part'\nmv '" + marker.toUtf8() + ".part' '" + marker.toUtf8()
                      + "'\n",
                  true);
    }

    // Processes whose command line names something under path. A tool is
    // started detached, which returns once the tool has been executed: one
    // started by mistake shows here as soon as the click has been handled.
    static QList<qint64> runningFrom(const QString &path)
    {
        QList<qint64> pids;
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool isPid = false;
            const qint64 pid = entry.toLongLong(&isPid);
            QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
            if (isPid && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(path.toUtf8()))
                pids << pid;
        }
        return pids;
    }

    // What the Help menu shows, separators as "-".
    static QStringList helpItems(TForm1 &w)
    {
        QStringList shown;
        for (QAction *a : control<QMenu>(w, "Help1")->actions())
            if (a->isVisible())
                shown << (a->isSeparator() ? QStringLiteral("-") : QString(a->text()).remove(QLatin1Char('&')));
        return shown;
    }

private slots:
    void foundAtStartUp_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("menu");
        const QStringList neither = {"Despre", "-", "Actualizare..."};
        QTest::newRow("neither") << QStringList{} << neither;
        QTest::newRow("help viewer") << QStringList{"Help/VantroHelp.exe"}
                                     << QStringList{"Ajutor", "Despre", "-", "Actualizare..."};
        QTest::newRow("bug-report tool") << QStringList{"errvox/Errvox.exe"}
                                         << QStringList{"Despre", "-", "Actualizare...", "Errvox..."};
        QTest::newRow("both, other letter case")
            << QStringList{"HELP/vantrohelp.EXE", "ErrVox/ERRVOX.exe"}
            << QStringList{"Ajutor", "Despre", "-", "Actualizare...", "Errvox..."};
        QTest::newRow("tools elsewhere") << QStringList{"VantroHelp.exe", "Errvox.exe", "Lang/Help/VantroHelp.exe"}
                                         << neither;
        QTest::newRow("folders in place of the files")
            << QStringList{"Help/VantroHelp.exe/x", "errvox/Errvox.exe/x"} << neither;
    }

    void foundAtStartUp()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, menu);
        for (const QString &f : files)
            writeFile(programPath(f), "tool", true);
        TForm1 &w = open();
        QCOMPARE(helpItems(w), menu);
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    // An installed program (bin/ of a prefix) finds them in its package's
    // shared folder, and starts them from there.
    void installedProgramFindsSharedTools()
    {
        const QString prefix = elsewherePath(QStringLiteral("prefix"));
        QVERIFY(QDir().mkpath(prefix + QStringLiteral("/bin")));
        const QString marker = elsewherePath(QStringLiteral("ran"));
        writeTool(prefix + QStringLiteral("/share/carnetix/Help/VantroHelp.exe"), marker);
        m_forms = std::make_unique<Forms>(ProgramPlaces::portable(prefix + QStringLiteral("/bin")));
        m_forms->form1->show();
        QTRY_VERIFY(control<QAction>(form1(), "Ajutor1")->isVisible());
        QVERIFY(!control<QAction>(form1(), "Errvox1")->isVisible());
        control<QAction>(form1(), "Ajutor1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 15000);
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    void anotherCurrentDirectoryAtStartUpHidesBoth()
    {
        writeFile(programPath("Help/VantroHelp.exe"), "tool", true);
        writeFile(programPath("Errvox/Errvox.exe"), "tool", true);
        QDir::setCurrent(elsewherePath());
        TForm1 &w = open();
        QVERIFY(!control<QAction>(w, "Ajutor1")->isVisible());
        QVERIFY(!control<QAction>(w, "Errvox1")->isVisible());
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    void aClickStartsTheToolDetached_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("item");
        QTest::newRow("help viewer") << "Help/VantroHelp.exe" << "Ajutor1";
        QTest::newRow("bug-report tool") << "errvox/Errvox.exe" << "Errvox1";
    }

    void aClickStartsTheToolDetached()
    {
        QFETCH(QString, file);
        QFETCH(QString, item);
        const QString marker = elsewherePath("ran");
        // It takes a while before it writes: the program must not wait for it.
        writeTool(programPath(file), marker, 2);
        TForm1 &w = open();
        auto *action = w.findChild<QAction *>(item);
        QVERIFY(action->isVisible());
        QDir::setCurrent(m_dir->path());
        action->trigger();
        QVERIFY(!QFileInfo::exists(marker));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 15000);
        // No arguments; it runs in the current directory of the program.
        QCOMPARE(readAll(marker).trimmed(), "0 " + QDir(m_dir->path()).canonicalPath().toUtf8());
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    // The start path is taken relative to the current directory of the
    // moment of the click, whatever it was at start-up.
    void aClickFollowsTheCurrentDirectory()
    {
        // Started by mistake, the first would still be running at each check.
        writeTool(programPath("Help/VantroHelp.exe"), programPath("first"), 5);
        writeTool(elsewherePath("help/vantrohelp.exe"), programPath("second"));
        TForm1 &w = open();
        QVERIFY(control<QAction>(w, "Ajutor1")->isVisible());
        QDir::setCurrent(elsewherePath());
        control<QAction>(w, "Ajutor1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(programPath("second")), 15000);
        QVERIFY(!QFileInfo::exists(programPath("first")));

        // A directory without the tool: nothing happens, nothing is said.
        QTemporaryDir empty;
        QDir::setCurrent(empty.path());
        control<QAction>(w, "Ajutor1")->trigger();
        QCOMPARE(runningFrom(programPath("Help")), QList<qint64>());
        QVERIFY(!QFileInfo::exists(programPath("first")));
        QVERIFY(m_dialogs->errors.isEmpty());
        QVERIFY(m_dialogs->warnings.isEmpty());
    }

    void aToolThatCannotRunFailsSilently_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("executable");
        QTest::newRow("no run permission") << QByteArray("#!/bin/sh\nsleep 5\ntouch ran\n") << false;
        QTest::newRow("not a program") << QByteArray("\x7f\x45LF garbage\x01\x02", 14) << true;
    }

    void aToolThatCannotRunFailsSilently()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, executable);
        writeFile(programPath("Help/VantroHelp.exe"), contents, executable);
        writeFile(programPath("Errvox/Errvox.exe"), contents, executable);
        TForm1 &w = open();
        QDir::setCurrent(m_dir->path());
        control<QAction>(w, "Ajutor1")->trigger();
        control<QAction>(w, "Errvox1")->trigger();
        QCOMPARE(runningFrom(programPath("Help")) + runningFrom(programPath("Errvox")), QList<qint64>());
        QVERIFY(!QFileInfo::exists(programPath("ran")));
        QVERIFY(m_dialogs->errors.isEmpty());
        QVERIFY(m_dialogs->warnings.isEmpty());
        QVERIFY(w.isVisible());
    }
};

QTEST_MAIN(TestTools)
#include "tst_tools.moc"
