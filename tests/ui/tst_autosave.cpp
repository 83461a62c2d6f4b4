// "Acum", the autosave intervals, "Oprit" and the ticks of Timer2.
#include "core/phonelist.h"
#include "windowtest.h"
#include "ui/edits.h"
#include "ui/forms.h"
#include "ui/main/listview.h"
#include "ui/main/tform1.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace carnetix;
using namespace carnetix::test;

class TestAutosave : public WindowTest {
    Q_OBJECT

private:
    QString backupPath() const { return m_dir->filePath(QStringLiteral("zorbel.ini.bak")); }

    static QStringList checkedItems(TForm1 &w)
    {
        QStringList names;
        for (QAction *a : control<QMenu>(w, "Lafiecare1")->actions())
            if (a->isChecked())
                names << a->objectName();
        return names;
    }

    static Book twoEntries()
    {
        Book book;
        book.entries = {{"Ana", "021", "", "", "", ""}, {"Dan", "031", "", "", "", ""}};
        return book;
    }

private slots:
    void offAtEveryStart()
    {
        TForm1 &w = open();
        QCOMPARE(checkedItems(w), QStringList{"Oprit1"});
        QVERIFY(!control<QTimer>(w, "Timer2")->isActive());
        QCOMPARE(control<QTimer>(w, "Timer2")->interval(), 60000);
        control<QAction>(w, "N15min1")->trigger();
        QVERIFY(w.close());

        TForm1 &again = open();
        QCOMPARE(checkedItems(again), QStringList{"Oprit1"});
        QVERIFY(!control<QTimer>(again, "Timer2")->isActive());
    }

    void intervalsFollowTheirTags_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("minutes");
        QTest::newRow("1 min.") << "N1min1" << 1;
        QTest::newRow("2 min.") << "N2min1" << 2;
        QTest::newRow("5 min.") << "N5min1" << 5;
        QTest::newRow("10 min.") << "N10min1" << 10;
        QTest::newRow("15 min.") << "N15min1" << 15;
        QTest::newRow("30 min.") << "N30min1" << 30;
    }

    void intervalsFollowTheirTags()
    {
        QFETCH(QString, item);
        QFETCH(int, minutes);
        TForm1 &w = open();
        auto *action = w.findChild<QAction *>(item);
        action->trigger();
        QVERIFY(control<QTimer>(w, "Timer2")->isActive());
        QCOMPARE(control<QTimer>(w, "Timer2")->interval(), minutes * 60000);
        QCOMPARE(checkedItems(w), QStringList{item});
        // The menu's own toggle does not undo the mark on a second choice.
        action->trigger();
        QCOMPARE(checkedItems(w), QStringList{item});
        control<QAction>(w, "Oprit1")->trigger();
        control<QAction>(w, "Oprit1")->trigger();
        QCOMPARE(checkedItems(w), QStringList{"Oprit1"});
        QVERIFY(!control<QTimer>(w, "Timer2")->isActive());
        QCOMPARE(control<QTimer>(w, "Timer2")->interval(), minutes * 60000);  // kept while stopped
    }

    // One "minute" is a second here: long enough to tell a countdown that
    // goes on from one that starts again.
    void countdownRules()
    {
        TForm1 &w = open();
        w.setAutosaveMinute(1000);

        control<QAction>(w, "N5min1")->trigger();
        QCOMPARE(control<QTimer>(w, "Timer2")->interval(), 5000);
        const int id = control<QTimer>(w, "Timer2")->timerId();
        QTest::qWait(1000);
        // The running interval again: its countdown goes on.
        control<QAction>(w, "N5min1")->trigger();
        QVERIFY(control<QTimer>(w, "Timer2")->isActive());
        QCOMPARE(control<QTimer>(w, "Timer2")->timerId(), id);
        QVERIFY2(control<QTimer>(w, "Timer2")->remainingTime() <= 4600, qPrintable(QString::number(control<QTimer>(w, "Timer2")->remainingTime())));
        QCOMPARE(checkedItems(w), QStringList{"N5min1"});

        // Another interval: counted from this choice.
        control<QAction>(w, "N10min1")->trigger();
        QCOMPARE(control<QTimer>(w, "Timer2")->interval(), 10000);
        QVERIFY2(control<QTimer>(w, "Timer2")->remainingTime() > 5000, qPrintable(QString::number(control<QTimer>(w, "Timer2")->remainingTime())));
        QCOMPARE(checkedItems(w), QStringList{"N10min1"});

        control<QAction>(w, "Oprit1")->trigger();
        QVERIFY(!control<QTimer>(w, "Timer2")->isActive());
        QCOMPARE(control<QTimer>(w, "Timer2")->interval(), 10000);

        // "Oprit" then "1 min.": counted from the second choice.
        control<QAction>(w, "N1min1")->trigger();
        QVERIFY(control<QTimer>(w, "Timer2")->isActive());
        QCOMPARE(control<QTimer>(w, "Timer2")->interval(), 1000);
        QVERIFY(control<QTimer>(w, "Timer2")->remainingTime() > 500);
        QCOMPARE(checkedItems(w), QStringList{"N1min1"});

        // After "Oprit" the same interval again still starts from the choice.
        control<QAction>(w, "Oprit1")->trigger();
        QTest::qWait(300);
        control<QAction>(w, "N1min1")->trigger();
        QVERIFY(control<QTimer>(w, "Timer2")->isActive());
        QVERIFY(control<QTimer>(w, "Timer2")->remainingTime() > 800);
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    void ticksSaveUntilStopped()
    {
        writeAll(dataPath(), twoEntries().bytes());
        TForm1 &w = open();
        w.setAutosaveMinute(50);
        w.list()->setField(1, FieldNote, "changed");
        QVERIFY(!QFileInfo::exists(backupPath()));
        // While the user types in the filter box: the pane closes, the text stays.
        control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("a"));
        QVERIFY(control<QWidget>(w, "Panel5")->isVisible());

        control<QAction>(w, "N1min1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(backupPath()), 5000);
        QVERIFY(!control<QWidget>(w, "Panel5")->isVisible());
        QCOMPARE(control<QLineEdit>(w, "Edit2")->text(), QStringLiteral("a"));
        QCOMPARE(fileLines(dataPath()).size(), bookFileLines(2));

        // Ticks go on: each writes a file that is no longer there again.
        QFile::remove(dataPath());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dataPath()), 5000);
        QFile::remove(dataPath());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dataPath()), 5000);

        control<QAction>(w, "Oprit1")->trigger();
        QFile::remove(dataPath());
        QTest::qWait(300);
        QVERIFY(!QFileInfo::exists(dataPath()));
        QVERIFY(w.isVisible());
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    // Ticks with nothing changed write nothing: the backup keeps the book
    // as it was before the last change, and the book stays the same file.
    // A column's new width is a change.
    void ticksWithNothingChangedLeaveTheBackup()
    {
        const QByteArray old = twoEntries().bytes();
        writeAll(dataPath(), old);
        TForm1 &w = open();
        // The note column takes the rest of the list a moment after start:
        // a change of its width, saved by the first tick after it.
        QTRY_VERIFY(!control<QTimer>(w, "Timer1")->isActive());
        w.setAutosaveMinute(50);
        w.list()->setField(0, FieldPhone, "099");
        QSignalSpy ticks(control<QTimer>(w, "Timer2"), &QTimer::timeout);
        control<QAction>(w, "N1min1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(fileLines(dataPath()).value(33) == "099", 5000);
        const QByteArray saved = readAll(dataPath());
        const QFileInfo first(dataPath());
        const int after = int(ticks.size());
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= after + 3, 5000);
        QCOMPARE(readAll(backupPath()), old);
        QCOMPARE(readAll(dataPath()), saved);
        QCOMPARE(QFileInfo(dataPath()).fileTime(QFileDevice::FileModificationTime),
                 first.fileTime(QFileDevice::FileModificationTime));

        control<ListView>(w, "ListView1")->setColumnWidth(1, 77);
        QTRY_VERIFY_WITH_TIMEOUT(readAll(backupPath()) == saved, 5000);
        QVERIFY(readAll(dataPath()) != saved);
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    // A save hides the filter pane, and the note column takes its room: the
    // widths saved are those after it, so the next save has nothing to write.
    void saveWithThePaneOpenThenAgain()
    {
        writeAll(dataPath(), twoEntries().bytes());
        TForm1 &w = open();
        QTRY_VERIFY(!control<QTimer>(w, "Timer1")->isActive());
        control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("a"));
        QVERIFY(control<QWidget>(w, "Panel5")->isVisible());
        w.list()->setField(0, FieldPhone, "099");
        control<QAction>(w, "Acum1")->trigger();
        QVERIFY(!control<QWidget>(w, "Panel5")->isVisible());
        const QByteArray saved = readAll(dataPath());
        QCOMPARE(readAll(backupPath()), twoEntries().bytes());

        const auto *list = control<ListView>(w, "ListView1");
        QTRY_VERIFY(list->columnWidth(FieldNote) > 0);  // the pane's room taken
        control<QAction>(w, "Acum1")->trigger();
        QCOMPARE(readAll(backupPath()), twoEntries().bytes());
        QCOMPARE(readAll(dataPath()), saved);
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    void ctrlSWithTheFilterPaneOpen()
    {
        const Book old = twoEntries();
        writeAll(dataPath(), old.bytes());
        TForm1 &w = open();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        control<QLineEdit>(w, "Edit2")->setFocus();
        QTest::keyClicks(control<QLineEdit>(w, "Edit2"), QStringLiteral("an"));
        QVERIFY(control<QWidget>(w, "Panel5")->isVisible());
        w.list()->removeEntry(1);

        QTest::keyClick(control<QLineEdit>(w, "Edit2"), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!control<QWidget>(w, "Panel5")->isVisible());
        QCOMPARE(readAll(backupPath()), old.bytes());
        const QList<QByteArray> lines = fileLines(dataPath());
        QCOMPARE(lines.size(), bookFileLines(1));
        QCOMPARE(lines.at(30), QByteArray("1"));
        QCOMPARE(lines.at(32), QByteArray("Ana"));
        QVERIFY(w.isVisible());
        QCOMPARE(control<QLineEdit>(w, "Edit2")->text(), QStringLiteral("an"));
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    void aFailedSaveKeepsTheTimerRunning()
    {
        writeAll(dataPath(), twoEntries().bytes());
        TForm1 &w = open();
        w.list()->removeEntry(0);
        w.setAutosaveMinute(50);
        {
            WritesFail failing;
            control<QAction>(w, "N1min1")->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(m_dialogs->errors.size() >= 2, 5000);
        }
        QCOMPARE(m_dialogs->errors.first(), createFailure(dataPath(), EFBIG));
        QVERIFY(control<QTimer>(w, "Timer2")->isActive());
        QCOMPARE(checkedItems(w), QStringList{"N1min1"});
        QVERIFY(w.isVisible());
        // Once writing works again, the next tick saves.
        QFile::remove(backupPath());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(backupPath()), 5000);
        QCOMPARE(fileLines(dataPath()).size(), bookFileLines(1));
    }

    // While the error box of a failed "Acum" or closing save is open, the
    // ticks that come do not open a second box; afterwards they try again.
    void noSecondErrorBoxWhileTheFirstIsOpen_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::newRow("Acum") << false;
        QTest::newRow("closing") << true;
    }

    void noSecondErrorBoxWhileTheFirstIsOpen()
    {
        QFETCH(bool, closing);
        TForm1 &w = open();
        w.list()->appendEntries({TPhoneEntry{{"New", "1", "", "", "", ""}}});
        w.setAutosaveMinute(30);
        control<QAction>(w, "N1min1")->trigger();
        int ticksDuringBox = 0;
        qsizetype boxesDuringBox = 0;
        bool first = true;
        // The failed close asks where the list goes; "Acum" shows the error.
        const auto whileTheBoxIsOpen = [&] {
            if (!std::exchange(first, false))
                return;
            QSignalSpy ticks(control<QTimer>(w, "Timer2"), &QTimer::timeout);
            QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 2, 5000);
            ticksDuringBox = int(ticks.count());
            boxesDuringBox = m_dialogs->errors.size() + m_dialogs->choices.size();
        };
        m_dialogs->onError = whileTheBoxIsOpen;
        m_dialogs->onChoose = whileTheBoxIsOpen;
        {
            WritesFail failing;
            if (closing)
                QVERIFY(!w.close());
            else
                control<QAction>(w, "Acum1")->trigger();
            QVERIFY(ticksDuringBox > 0);
            QCOMPARE(boxesDuringBox, 1);
            QTRY_VERIFY_WITH_TIMEOUT(m_dialogs->errors.size() + m_dialogs->choices.size() >= 2, 5000);
        }
        m_dialogs->onError = nullptr;
        m_dialogs->onChoose = nullptr;
        control<QAction>(w, "Oprit1")->trigger();
        QVERIFY(w.isVisible());
    }
};

QTEST_MAIN(TestAutosave)
#include "tst_autosave.moc"
