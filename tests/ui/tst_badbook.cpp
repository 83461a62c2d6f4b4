// Phone books the program did not write, and saves that fail, through the
// real main window: a clear message, no crash, nothing that was stored lost.
#include "core/phonelist.h"
#include "windowtest.h"
#include "ui/forms.h"
#include "ui/main/tform1.h"
#include "ui/sessionend.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <new>
#include <unistd.h>

using namespace carnetix;
using namespace carnetix::test;

class TestBadBook : public WindowTest {
    Q_OBJECT

    QString keptPath() const { return dataPath() + QStringLiteral(".unread"); }
    static Book threeEntries()
    {
        return bookOf({{"Ana", "021", "ana@x.ro", "0722", "Str. 1", "nota"},
                       {"Bogdan", "022"},
                       {"Cezar", "023", "", "0744"}});
    }
    static QByteArray withCount(const QByteArray &count)
    {
        QByteArray bytes = threeEntries().bytes();
        bytes.replace("[Num entry]\r\n3\r\n", "[Num entry]\r\n" + count + "\r\n");
        return bytes;
    }

    // Rescue files and their note go to a data folder of the test's own.
    [[nodiscard]] auto ownDataFolder()
    {
        auto data = std::make_shared<QTemporaryDir>();
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        const QString oldCurrent = QDir::currentPath();
        qputenv("XDG_DATA_HOME", QFile::encodeName(data->path()));
        return qScopeGuard([data, oldData, oldCurrent] {
            std::signal(SIGTERM, SIG_DFL);
            std::signal(SIGHUP, SIG_DFL);
            qputenv("XDG_DATA_HOME", oldData);
            QDir::setCurrent(oldCurrent);
        });
    }
    static QStringList rescueFiles()
    {
        const QDir dir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QStringList paths;
        for (const QString &name : dir.entryList({QStringLiteral("zorbel-*.ini")}, QDir::Files))
            paths << dir.filePath(name);
        return paths;
    }

private slots:
    // A session end (or SIGTERM) while a start-up message box is open comes
    // before the entries are read: the book on disk stays as it was.
    void closeDuringAStartUpBoxKeepsTheBook_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("window closed") << false;
        QTest::newRow("SIGTERM") << true;
    }
    void closeDuringAStartUpBoxKeepsTheBook()
    {
        QFETCH(bool, bySignal);
        Book book = threeEntries();
        book.values.last() = 5;  // a language that is not there: a box at start-up
        writeBook(book);
        const QByteArray before = readAll(dataPath());
        m_forms = std::make_unique<Forms>(m_dir->path());
        TForm1 *w = m_forms->form1.get();
        QSignalSpy closed(w, &TForm1::closed);
        const auto defaultSignals = qScopeGuard([] {
            std::signal(SIGTERM, SIG_DFL);
            std::signal(SIGHUP, SIG_DFL);
        });
        m_dialogs->onError = [&] {
            if (bySignal) {
                saveAtSessionEnd(w);
                ::raise(SIGTERM);
                QTRY_COMPARE(closed.size(), 1);
            } else {
                w->close();
            }
        };
        w->show();
        QCOMPARE(m_dialogs->errors.size(), 1);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(readAll(dataPath()), before);
        QVERIFY(!QFileInfo::exists(dataPath() + QStringLiteral(".bak")));
        QVERIFY(!QFileInfo::exists(keptPath()));
        QVERIFY(!w->isVisible());  // closed stays closed
    }

    // The window opens with what could be read; the file goes aside whole
    // before the first save replaces it.
    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");
        QTest::newRow("0 bytes") << QByteArray() << "List index out of bounds (1)" << 0;
        QTest::newRow("only NULs") << QByteArray(64 * 1024, '\0') << "List index out of bounds (1)" << 0;
        QTest::newRow("10 MB of one line") << QByteArray(10 * 1024 * 1024, 'z') << "List index out of bounds (1)"
                                           << 0;
        QTest::newRow("count 2147483647, 3 entries") << withCount("2147483647") << "List index out of bounds (53)"
                                                     << 3;
        QTest::newRow("count above 32 bits") << withCount("2147483648")
                                             << "'2147483648' is not a valid integer value." << 0;
        QTest::newRow("negative count, 3 entries") << withCount("-3") << QString() << 0;
    }
    void badFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(int, rows);
        writeAll(dataPath(), bytes);

        TForm1 &w = open();
        QCOMPARE(m_dialogs->errors, message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(w.isVisible());
        QCOMPARE(w.list()->count(), rows);

        QVERIFY(w.close());
        QCOMPARE(readAll(keptPath()), bytes);
        QCOMPARE(fileLines(dataPath()).size(), bookFileLines(rows));
    }

    // The file read in part goes aside once: the saves after the first one
    // in the same run (Save now, autosave, closing) replace only our own file.
    void partlyReadFileKeptAsideOnce()
    {
        const QByteArray bytes = withCount("2147483647");
        writeAll(dataPath(), bytes);
        TForm1 &w = open();
        QCOMPARE(w.list()->count(), 3);
        control<QAction>(w, "Acum1")->trigger();
        const QByteArray firstSave = readAll(dataPath());
        QCOMPARE(fileLines(dataPath()).size(), bookFileLines(3));
        control<QAction>(w, "Acum1")->trigger();
        QVERIFY(w.close());

        QCOMPARE(m_dialogs->errors, QStringList{QStringLiteral("List index out of bounds (53)")});
        QCOMPARE(readAll(keptPath()), bytes);
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("zorbel.ini.unread*")}, QDir::AllEntries),
                 QStringList{QStringLiteral("zorbel.ini.unread")});
        // The saves after the first changed nothing and wrote nothing.
        QCOMPARE(readAll(dataPath()), firstSave);
        QCOMPARE(readAll(dataPath() + QStringLiteral(".bak")), bytes);
    }

    // Loading that stops on something other than a bad line (memory that
    // runs out while a start-up box is shown): the entries added afterwards
    // are saved, and the file goes aside whole first.
    void loadStoppedByOutOfMemory()
    {
        Book book = threeEntries();
        book.values.last() = 5;  // a language that is not there: a box during the load
        writeBook(book);
        const QByteArray before = readAll(dataPath());
        m_dialogs->onError = [this] {
            m_dialogs->onError = nullptr;
            throw std::bad_alloc();
        };
        TForm1 &w = open();
        QCOMPARE(m_dialogs->errors.size(), 2);
        QCOMPARE(m_dialogs->errors[1], QStringLiteral("Out of memory."));
        QCOMPARE(w.list()->count(), 0);
        w.list()->appendEntries({TPhoneEntry{{"New", "1", "", "", "", ""}}});

        control<QAction>(w, "Acum1")->trigger();
        QCOMPARE(readAll(keptPath()), before);
        QCOMPARE(fileLines(dataPath()).size(), bookFileLines(1));
        QCOMPARE(fileLines(dataPath()).at(32), QByteArray("New"));
        QVERIFY(w.close());
        QCOMPARE(fileLines(dataPath()).size(), bookFileLines(1));
        QCOMPARE(m_dialogs->errors.size(), 2);
    }

    // A book whose folder takes no new file (one under /proc, which root
    // cannot write either): said at start; a close asks where the list goes
    // and, left alone, keeps the window; SIGTERM then puts the list in a
    // rescue file in the user's data folder and ends; every later start
    // names it and offers it, until it is taken.
    void unwritableFolderRescuedAtSessionEnd()
    {
        const auto restore = ownDataFolder();
        const QString folder = QStringLiteral("/proc/self/fdinfo");
        const QString starting = QStringLiteral("Agenda nu va putea fi salvata: in dosarul ") + folder;

        m_forms = std::make_unique<Forms>(folder);
        TForm1 *w = m_forms->form1.get();
        w->show();
        QVERIFY2(w->statusPanel(1).startsWith(starting), qPrintable(w->statusPanel(1)));
        QVERIFY(m_dialogs->questions.isEmpty());
        w->list()->appendEntries({TPhoneEntry{{"New", "1", "", "", "", ""}}});

        QVERIFY(!w->close());
        QCOMPARE(m_dialogs->choices.size(), 1);
        const QString failed = QStringLiteral("Cannot create file ") + folder + "/zorbel.ini. ";
        QVERIFY2(m_dialogs->choices[0].contains(failed), qPrintable(m_dialogs->choices[0]));
        QVERIFY(m_dialogs->errors.isEmpty());
        QSignalSpy closed(w, &TForm1::closed);
        saveAtSessionEnd(w);
        ::raise(SIGTERM);
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(m_dialogs->choices.size(), 1);  // no second box
        QVERIFY(m_dialogs->errors.isEmpty());
        const QStringList rescued = rescueFiles();
        QCOMPARE(rescued.size(), 1);
        const QString rescue = rescued[0];
        QCOMPARE(fileLines(rescue).size(), bookFileLines(1));
        QCOMPARE(fileLines(rescue).at(32), QByteArray("New"));

        // Named at every start until it is dealt with; a start with nothing
        // changed writes no rescue file of its own.
        m_dialogs->answer = false;
        for (int start = 1; start <= 2; ++start) {
            m_forms = std::make_unique<Forms>(folder);
            m_forms->form1->show();
            QCOMPARE(m_dialogs->questions.size(), start);
            QVERIFY2(m_dialogs->questions.last().contains(rescue), qPrintable(m_dialogs->questions.last()));
            QVERIFY(m_forms->form1->statusPanel(1).startsWith(starting));
            QVERIFY(m_forms->form1->close());
            QCOMPARE(m_dialogs->choices.size(), 1);
            QCOMPARE(rescueFiles(), QStringList{rescue});
        }
        // Yes imports it, whole, and it is not named again.
        m_dialogs->answer = true;
        m_forms = std::make_unique<Forms>(folder);
        m_forms->form1->show();
        QCOMPARE(m_dialogs->questions.size(), 3);
        QCOMPARE(names(*m_forms->form1->list()), QStringList{"New"});
        QCOMPARE(m_forms->form1->list()->entry(0).fields[FieldPhone], "1");
        m_forms = std::make_unique<Forms>(folder);
        m_forms->form1->show();
        QCOMPARE(m_dialogs->questions.size(), 3);
    }

    // The close of a list that cannot be saved where it lies asks what
    // becomes of it: saved elsewhere (then the program ends, and the next
    // start names the file), a rescue file (named, then the program ends),
    // or nothing (the window stays: also Esc, and a cancelled file dialog).
    void closeWhoseSaveFailedAsks_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("elsewhere");  // the file dialog's answer
        QTest::addColumn<int>("where");          // 0 stays, 1 elsewhere, 2 rescue file
        QTest::newRow("stay") << QList<int>{2} << QString() << 0;
        QTest::newRow("the default") << QList<int>{} << QString() << 0;
        QTest::newRow("elsewhere") << QList<int>{0} << QStringLiteral("copy.ini") << 1;
        QTest::newRow("elsewhere, dialog cancelled") << QList<int>{0, 2} << QString() << 0;
        QTest::newRow("elsewhere, no room there, then rescue")
            << QList<int>{0, 1} << QStringLiteral("/proc/self/fdinfo/copy.ini") << 2;
        QTest::newRow("rescue file") << QList<int>{1} << QString() << 2;
    }
    void closeWhoseSaveFailedAsks()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QString, elsewhere);
        QFETCH(int, where);
        const auto restore = ownDataFolder();
        const QString folder = QStringLiteral("/proc/self/fdinfo");
        m_forms = std::make_unique<Forms>(folder);
        TForm1 *w = m_forms->form1.get();
        w->show();
        w->list()->appendEntries({TPhoneEntry{{"Kept", "1", "", "", "", ""}}});
        m_dialogs->choiceAnswers = answers;
        const QString chosen = elsewhere.startsWith('/') ? elsewhere : elsewherePath(elsewhere);
        m_dialogs->replaceAnswer = elsewhere.isEmpty() ? QString() : chosen;
        QSignalSpy closed(w, &TForm1::closed);

        QCOMPARE(w->close(), where != 0);
        QCOMPARE(closed.size(), where != 0 ? 1 : 0);
        QCOMPARE(m_dialogs->choices.size(), qMax<qsizetype>(1, answers.size()));
        QCOMPARE(m_dialogs->choiceButtons.first(),
                 (QStringList{"Salveaza in &alta parte...", "&Fisier de salvare si inchide", "&Ramai"}));
        QString left;
        if (where == 1) {
            left = chosen;
            QVERIFY(m_dialogs->informations.isEmpty());
        } else if (where == 2) {
            QCOMPARE(rescueFiles().size(), 1);
            left = rescueFiles()[0];
            QCOMPARE(m_dialogs->informations.size(), 1);
            QVERIFY2(m_dialogs->informations[0].contains(left), qPrintable(m_dialogs->informations[0]));
        }
        if (where == 0) {
            QVERIFY(rescueFiles().isEmpty());
            QVERIFY(w->isVisible());
            return;
        }
        QCOMPARE(fileLines(left).at(32), QByteArray("Kept"));

        m_dialogs->answer = false;
        m_forms = std::make_unique<Forms>(folder);
        m_forms->form1->show();
        QCOMPARE(m_dialogs->questions.size(), 1);
        QVERIFY2(m_dialogs->questions[0].contains(left), qPrintable(m_dialogs->questions[0]));
    }

    // A backup that cannot be made (a folder in its place) does not stop the
    // save, and the status bar says so, in the language chosen.
    void missingBackupIsNoted_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("built-in texts") << false << "Salvat fara copie de rezerva: " << ".bak nu a putut fi inlocuit.";
        QTest::newRow("English") << true << "Saved without a backup: " << ".bak could not be replaced.";
    }
    void missingBackupIsNoted()
    {
        QFETCH(bool, english);
        QFETCH(QString, before);
        QFETCH(QString, after);
        writeBook(threeEntries());
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("zorbel.ini.bak/inside")));
        if (english) {
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Lang")));
            writeAll(programPath(QStringLiteral("Lang/English.tlg")),
                     readAll(QStringLiteral(CARNETIX_LANG_DATA "/English.tlg")));
        }
        TForm1 &w = open();
        if (english)
            languageItem(w, 1)->trigger();
        w.list()->removeEntry(0);
        control<QAction>(w, "Acum1")->trigger();
        QVERIFY(m_dialogs->errors.isEmpty());
        QCOMPARE(fileLines(dataPath()).size(), bookFileLines(2));
        QCOMPARE(w.statusPanel(1), before + dataPath() + after);
        QVERIFY(QFileInfo(dataPath() + QStringLiteral(".bak/inside")).isDir());
    }

    // Whatever the book says, the whole window comes back on the screen, and
    // what is saved is the place it got.
    void windowPlaceFitsTheScreen_data()
    {
        QTest::addColumn<QList<int>>("place");  // left, top, width, height
        QTest::addColumn<bool>("fits");
        QTest::newRow("largest numbers") << QList<int>{0, 0, 2147483647, 2147483647} << false;
        QTest::newRow("saved on a larger screen") << QList<int>{2000, 1500, 640, 400} << false;
        QTest::newRow("larger than the screen") << QList<int>{10, 10, 5000, 4000} << false;
        QTest::newRow("far to the left and up") << QList<int>{-2147483647 - 1, -70000, 640, 400} << false;
        QTest::newRow("fits as it is") << QList<int>{20, 30, 600, 300} << true;
    }
    void windowPlaceFitsTheScreen()
    {
        QFETCH(QList<int>, place);
        QFETCH(bool, fits);
        Book book = threeEntries();
        for (int i = 0; i < 4; ++i)
            book.values[i] = place[i];
        TForm1 &w = open(book);
        const QRect area = w.screen()->availableGeometry();
        const QRect frame = w.frameGeometry();
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y())
                                                      .arg(frame.width()).arg(frame.height())));
        if (fits)
            QCOMPARE(frame, QRect(place[0], place[1], place[2], place[3]));
        QVERIFY(w.close());
        const QList<QByteArray> saved = fileLines(dataPath());
        const QRect written(saved.at(1).toInt(), saved.at(2).toInt(), saved.at(3).toInt(), saved.at(4).toInt());
        QVERIFY(area.contains(written));
    }

    // Widths too: the filter pane leaves the list room beside it, a column
    // stays within the screen, and what is saved is the width it got.
    void widthsFitTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("largest number") << 2147483647;
        QTest::newRow("32768") << 32768;
        QTest::newRow("negative") << -5;
    }
    void widthsFitTheWindow()
    {
        QFETCH(int, width);
        Book book = threeEntries();
        for (int i = 4; i <= 12; ++i)
            book.values[i] = width;
        TForm1 &w = open(book);
        const int screen = w.screen()->availableGeometry().width();
        auto *pane = control<QWidget>(w, "Panel5");
        control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("a"));
        QTRY_VERIFY(pane->isVisible());
        auto *list = control<QWidget>(w, "ListView1");
        const int room = pane->parentWidget()->width();
        QVERIFY2(pane->width() >= 0 && pane->width() <= room - 30, qPrintable(QStringLiteral("%1 of %2").arg(pane->width()).arg(room)));
        QVERIFY2(width < 0 || list->width() >= 30, qPrintable(QString::number(list->width())));
        QVERIFY(w.frameGeometry().width() <= screen);
        QVERIFY(w.close());
        const QList<QByteArray> saved = fileLines(dataPath());
        for (int line = 5; line <= 13; ++line) {
            const int value = saved.at(line).toInt();
            QVERIFY2(value >= 0 && value <= screen, saved.at(line).constData());
        }
        if (width > 0)
            QVERIFY2(saved.at(11).toInt() > 0, saved.at(11).constData());  // the pane shows again next time
    }

    // A folder named like the phone book: reported, then moved aside whole.
    void folderInPlace()
    {
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("zorbel.ini/inside")));
        writeAll(dataPath() + QStringLiteral("/inside/note.txt"), "mine");
        TForm1 &w = open();
        QCOMPARE(m_dialogs->errors, QStringList{QStringLiteral("Cannot open file ") + dataPath() + '.'});
        QVERIFY(w.isVisible());
        QCOMPARE(w.list()->count(), 0);
        w.list()->appendEntries({TPhoneEntry{{"New", "1", "", "", "", ""}}});

        QVERIFY(w.close());
        QCOMPARE(readAll(keptPath() + QStringLiteral("/inside/note.txt")), QByteArray("mine"));
        QCOMPARE(fileLines(dataPath()).size(), bookFileLines(1));
    }

    void unreadableFile()
    {
        const QByteArray bytes = threeEntries().bytes();
        writeAll(dataPath(), bytes);
        QVERIFY(QFile::setPermissions(dataPath(), QFileDevice::WriteOwner));
        if (::access(qPrintable(dataPath()), R_OK) == 0)
            QSKIP("running with rights that read a file without read permission (root)");
        TForm1 &w = open();
        QCOMPARE(m_dialogs->errors, QStringList{QStringLiteral("Cannot open file ") + dataPath() + '.'});
        QCOMPARE(w.list()->count(), 0);
        // What cannot be read cannot be copied: it is moved aside instead.
        QVERIFY(w.close());
        QVERIFY(QFile::setPermissions(keptPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(readAll(keptPath()), bytes);
        QCOMPARE(fileLines(dataPath()).size(), 31);
    }

    // "Save now" that fails half-way (a file size limit, which binds root
    // too): the error box, the window and its list stay, the file on disk is
    // the old one; once the cause is gone the same list is saved.
    void failedSaveNowKeepsTheList()
    {
        const QByteArray old = threeEntries().bytes();
        writeAll(dataPath(), old);
        TForm1 &w = open();
        w.list()->removeEntry(0);

        {
            const WritesFail full(100);
            QVERIFY(full.active());
            control<QAction>(w, "Acum1")->trigger();
        }

        QCOMPARE(m_dialogs->errors, QStringList{createFailure(dataPath(), EFBIG)});
        QVERIFY(w.isVisible());
        QCOMPARE(w.list()->count(), 2);
        QCOMPARE(readAll(dataPath()), old);

        control<QAction>(w, "Acum1")->trigger();
        QCOMPARE(m_dialogs->errors.size(), 1);
        QCOMPARE(fileLines(dataPath()).size(), bookFileLines(2));
        QCOMPARE(fileLines(dataPath()).at(32), QByteArray("Bogdan"));
        QCOMPARE(readAll(dataPath() + QStringLiteral(".bak")), old);
    }
};

QTEST_MAIN(TestBadBook)
#include "tst_badbook.moc"
