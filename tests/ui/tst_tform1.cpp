// The main window: start-up, loading, saving, closing and its frame.
#include "core/phonelist.h"
#include "windowtest.h"
#include "ui/forms.h"
#include "ui/icons.h"
#include "ui/edits.h"
#include "ui/main/listview.h"
#include "ui/main/panesplitter.h"
#include "ui/main/tform1.h"
#include "ui/sessionend.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QSessionManager>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/types.h>


using namespace carnetix;
using namespace carnetix::test;

// Drives the real main window through start-up, book files, saving and closing, and checks the
// outcome both in the widgets and in the bytes on disk. A typical test writes a book to
// dataPath(), calls open(), acts on the window, then closes it or triggers Acum1 and reads the
// files again. The book has to be on disk before open(), because the window reads it there.
// m_dialogs records the messages and questions the window raises, and m_dir is the folder in which
// the book and its backup appear. A slot ending in _data feeds its rows to the slot of the same
// name.
class TestTForm1 : public WindowTest {
    Q_OBJECT

private:
    QString backupPath() const { return programPath(QStringLiteral("zorbel.ini.bak")); }
    // Chosen to expose lossy loading: one entry with six filled fields, one with outer blanks and
    // a note of blanks only, which trimming would change, and one with bytes above 0x7F that are
    // not valid UTF-8. Each call builds a fresh Book, so a test may change its copy.
    static Book threeEntries()
    {
        return bookOf({{"Ana", "021", "ana@x.ro", "0722", "Str. 1", "nota"},
                       {"  Bogdan ", "", "", "", "", "   "},
                       {"\xC1rpad \xBA\xAA\xFE", "\x80\x81\xFF", "", "0744", "", ""}});
    }
    // The fixed part takes 31 lines and an entry seven, a heading and six fields, so three entries
    // make 31 + 3 * 7 = 52 lines with the indexes 0 to 51. The line numbers used in the tests
    // below follow from this.
    static constexpr int ThreeEntriesLines = bookFileLines(3);

private slots:
    void firstStartCentresAndWritesAnEmptyBook()
    {
        TForm1 &w = open();
        QCOMPARE(w.list()->count(), 0);
        QCOMPARE(w.list()->selectedRow(), -1);
        QCOMPARE(w.windowTitle(), QStringLiteral("Carnetix v.1.2  ..:Vantro 2001:..  www.vantro.ro"));
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        const QRect frame = w.frameGeometry();
        // The frame, not the client area, is centred on the desktop. qMax keeps the corner at 0
        // when the window is larger: a frame of 700 on a desktop of 600 would otherwise start at
        // -50.
        QCOMPARE(frame.left(), qMax(0, (desktop.width() - frame.width()) / 2));
        QCOMPARE(frame.top(), qMax(0, (desktop.height() - frame.height()) / 2));
        QVERIFY(!control<QWidget>(w, "Panel5")->isVisible());
        QVERIFY(!control<PaneSplitter>(w, "Splitter2")->isVisible());
        QVERIFY(!control<QFrame>(w, "Panel6")->isVisible());
        QVERIFY(!control<QMenu>(w, "Limba1")->menuAction()->isVisible());
        QVERIFY(!control<QAction>(w, "Ajutor1")->isVisible());
        QVERIFY(!control<QAction>(w, "Errvox1")->isVisible());
        QVERIFY(control<QAction>(w, "Farasortare1")->isChecked());
        QVERIFY(!control<QAction>(w, "Dupanume1")->isChecked());
        QVERIFY(control<QAction>(w, "Oprit1")->isChecked());
        QVERIFY(m_dialogs->errors.isEmpty());

        QVERIFY(w.close());
        // The close saves although no entry was added, since there was no book yet. Without
        // entries the file stops after the count, at index 30.
        const QList<QByteArray> lines = fileLines(dataPath());
        QCOMPARE(lines.size(), 31);
        QCOMPARE(lines.at(29), QByteArray("[Num entry]"));
        QCOMPARE(lines.at(30), QByteArray("0"));
        QCOMPARE(lines.at(3).toInt(), frame.width());
        QVERIFY(!QFileInfo::exists(backupPath()));
    }

    void loadsEntriesAndWritesThemBackByteForByte()
    {
        const Book book = threeEntries();
        writeAll(dataPath(), book.bytes());
        TForm1 &w = open();
        QVERIFY(m_dialogs->errors.isEmpty());
        QCOMPARE(w.list()->count(), 3);
        QCOMPARE(w.list()->selectedRow(), 0);
        QCOMPARE(w.list()->image(0), int(Icon::MarkedBook));
        QCOMPARE(w.list()->image(1), int(Icon::RowBook));
        QCOMPARE(w.statusPanel(0), QStringLiteral("3 numere in baza de date"));
        QCOMPARE(w.statusPanel(1), QStringLiteral("Ana - 021 - ana@x.ro - 0722 - Str. 1 - nota"));
        QCOMPARE(w.frameGeometry(), QRect(100, 50, 640, 400));
        for (int c = 0; c < 6; ++c)
            QCOMPARE(control<ListView>(w, "ListView1")->columnWidth(c), book.values.at(4 + c));

        // A close with nothing changed writes nothing; a change taken back
        // writes the same bytes again, the old ones kept as the backup.
        QVERIFY(w.close());
        QCOMPARE(readAll(dataPath()), book.bytes());
        QVERIFY(!QFileInfo::exists(backupPath()));
        TForm1 &again = open();
        again.list()->setField(1, FieldPhone, "099");
        again.list()->setField(1, FieldPhone, "");
        QVERIFY(again.close());
        QCOMPARE(fileLines(dataPath()).size(), ThreeEntriesLines);
        QCOMPARE(readAll(dataPath()), book.bytes());
        QCOMPARE(readAll(backupPath()), book.bytes());
    }

    void handEditedDecorationIsWrittenInStandardForm()
    {
        const Book book = threeEntries();
        QList<QByteArray> lines = book.bytes().split('\n');
        // Loading goes by position and skips the text at 0, 20, 29 and 38, the last being the
        // second entry's heading (31 + 7). The replacements carry their own \r because splitting
        // at LF left the CR on each piece.
        lines[0] = "my own header\r";
        lines[20] = "text where nothing is read\r";
        lines[29] = "whatever\r";
        lines[38] = "Eintrag 7\r";
        // Lone CR and lone LF end lines as well.
        lines[33].chop(1);  // "021" ends in a lone LF
        QByteArray edited = lines.join('\n');
        edited.replace("0722\r\n", "0722\r");
        edited += "left over\r\nlines\r\n";
        // The size of 8 must be given: built from the pointer alone, the array would stop at the
        // NUL and nothing would be added.
        edited += QByteArray("\0garbage", 8);  // a NUL ends the text
        writeAll(dataPath(), edited);

        TForm1 &w = open();
        QVERIFY(m_dialogs->errors.isEmpty());
        QCOMPARE(w.list()->count(), 3);
        QVERIFY(w.close());
        // No entry was changed, yet the close saves, because the file's text differs from the
        // standard form. The backup keeps the edited bytes, even those after the NUL.
        QCOMPARE(readAll(dataPath()), book.bytes());
        QCOMPARE(readAll(backupPath()), edited);
    }

    void loadFaults_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("left");

        Book badWidth = threeEntries();
        QByteArray bad = badWidth.bytes();
        // The width is read before the entries, so this fault leaves the list empty, while the
        // left edge of 100, two lines earlier, is still used. The message quotes the line with its
        // trailing blank.
        bad.replace("\r\n640\r\n", "\r\n64o \r\n");
        QTest::newRow("bad width") << bad << QStringLiteral("'64o ' is not a valid integer value.") << 0
                                   << 100;

        Book badCount = threeEntries();
        bad = badCount.bytes();
        bad.replace("[Num entry]\r\n3\r\n", "[Num entry]\r\n-x\r\n");
        QTest::newRow("bad count") << bad << QStringLiteral("'-x' is not a valid integer value.") << 0 << 100;

        Book tooMany = threeEntries();
        bad = tooMany.bytes();
        // Three entries end at index 51. A fourth would have its heading at 52 and its name at 53,
        // so 53 is the first index read in vain, and the three entries before it stay in the list.
        bad.replace("[Num entry]\r\n3\r\n", "[Num entry]\r\n5\r\n");
        QTest::newRow("count beyond the entries")
            << bad << QStringLiteral("List index out of bounds (53)") << 3 << 100;

        Book cut = threeEntries();
        bad = cut.bytes();
        // The third entry's heading is at 45 and its name, phone and e-mail at 46 to 48, so the
        // mobile number at 49 is the first line missing. The row was already begun and still
        // counts.
        bad.chop(QByteArray("0744\r\n\r\n\r\n").size());  // ends inside the third entry
        QTest::newRow("ends inside an entry")
            << bad << QStringLiteral("List index out of bounds (49)") << 3 << 100;
    }

    void loadFaults()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(int, rows);
        QFETCH(int, left);
        writeAll(dataPath(), bytes);

        // Starts as true so that only a callback that runs and finds the window hidden can clear
        // it. The callback goes through m_forms because open() has not yet returned the window at
        // that moment.
        bool visibleAtError = true;
        m_dialogs->onError = [this, &visibleAtError] { visibleAtError = m_forms->form1->isVisible(); };
        TForm1 &w = open();
        QCOMPARE(m_dialogs->errors, QStringList{message});
        QVERIFY2(!visibleAtError, "the error box comes before the window");
        QVERIFY(w.isVisible());
        QCOMPARE(w.frameGeometry().left(), left);
        QCOMPARE(w.list()->count(), rows);

        // What the file holds beyond the list is kept aside before the save.
        QVERIFY(w.close());
        // The copy is the whole file, not just the part that failed to load. The new book holds
        // the rows that reached the list, so a bad count leaves 31 lines.
        QCOMPARE(readAll(dataPath() + QStringLiteral(".unread")), bytes);
        QCOMPARE(fileLines(dataPath()).size(), bookFileLines(rows));
    }

    void keptCopiesNeverOverwriteEachOther()
    {
        QByteArray bad = threeEntries().bytes();
        // A count of 9 with three entries forces a load fault, so the close has to keep a copy
        // while the plain .unread name is already taken.
        bad.replace("[Num entry]\r\n3\r\n", "[Num entry]\r\n9\r\n");
        writeAll(dataPath(), bad);
        writeAll(dataPath() + QStringLiteral(".unread"), "older");
        TForm1 &w = open();
        QVERIFY(w.close());
        QCOMPARE(readAll(dataPath() + QStringLiteral(".unread")), QByteArray("older"));
        QCOMPARE(readAll(dataPath() + QStringLiteral(".unread.1")), bad);
    }

    void savedLanguageThatNamesNoItemStillLoadsEntries()
    {
        Book book = threeEntries();
        book.values[13] = 3;
        writeAll(dataPath(), book.bytes());
        TForm1 &w = open();
        QCOMPARE(m_dialogs->errors,
                 QStringList{QStringLiteral("The saved language number 3 is not available.")});
        QCOMPARE(w.list()->count(), 3);
        QCOMPARE(w.langIndex(), 3);
        QVERIFY(w.close());
        QCOMPARE(fileLines(dataPath()).at(14), QByteArray("3"));
        QVERIFY(!QFileInfo::exists(dataPath() + QStringLiteral(".unread")));
    }

    void negativeLanguageIndexIsWrittenBackUnchanged()
    {
        Book book;
        book.values[13] = -4;
        writeAll(dataPath(), book.bytes());
        TForm1 &w = open();
        QVERIFY(m_dialogs->errors.isEmpty());
        QVERIFY(w.close());
        QCOMPARE(fileLines(dataPath()).at(14), QByteArray("-4"));
    }

    void savingTwiceKeepsTheFirstSaveAsBackup()
    {
        writeAll(dataPath(), threeEntries().bytes());
        TForm1 &w = open();
        // Acum1 saves without closing. The file is read between the two saves because the second
        // one turns exactly these bytes into the backup.
        control<QAction>(w, "Acum1")->trigger();
        const QByteArray first = readAll(dataPath());
        w.list()->removeEntry(2);
        control<QAction>(w, "Acum1")->trigger();
        QCOMPARE(readAll(backupPath()), first);
        QCOMPARE(fileLines(dataPath()).size(), bookFileLines(2));
        QVERIFY(w.isVisible());
    }

    // A close whose save fails asks, with the system's reason, and by
    // default the window stays; the files are as they were. A close with no
    // entry changed since the book was read asks nothing: the book holds them.
    void failedSaveKeepsTheWindowAndTheFiles_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("an entry removed") << true;
        QTest::newRow("nothing changed") << false;
    }
    void failedSaveKeepsTheWindowAndTheFiles()
    {
        QFETCH(bool, changed);
        const QByteArray old = threeEntries().bytes();
        writeAll(dataPath(), old);
        // A backup unlike the book shows what ends up under that name: afterwards it holds the old
        // book, so the backup is replaced even though the save itself fails.
        writeAll(backupPath(), "previous backup");
        TForm1 &w = open();
        QSignalSpy closed(&w, &TForm1::closed);
        if (changed)
            w.list()->removeEntry(1);
        // A width that differs from the book's, so a save is tried.
        control<ListView>(w, "ListView1")->setColumnWidth(1, 77);

        bool closedNow;
        {
            // Writes fail while this object lives. The inner block ends its life before the second
            // close, which has to succeed, and closedNow is declared outside so that its result
            // outlasts the block.
            const WritesFail full;
            QVERIFY(full.active());
            closedNow = w.close();
        }

        QCOMPARE(closedNow, !changed);
        QCOMPARE(closed.count(), changed ? 0 : 1);
        QVERIFY(m_dialogs->errors.isEmpty());
        QCOMPARE(m_dialogs->choices.size(), changed ? 1 : 0);
        QCOMPARE(readAll(dataPath()), old);
        QCOMPARE(readAll(backupPath()), old);  // the backup needs no room of its own
        QDir dir(m_dir->path());
        QCOMPARE(dir.entryList(QDir::Files).size(), 2);  // no temporary file left behind
        if (!changed)
            return;
        QVERIFY2(m_dialogs->choices[0].contains(createFailure(dataPath(), EFBIG)), qPrintable(m_dialogs->choices[0]));
        QVERIFY(w.isVisible());

        // Once the cause is gone, closing saves and ends.
        QVERIFY(w.close());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(fileLines(dataPath()).size(), bookFileLines(2));
    }

    void windowShortcutsComeBeforeTheEditBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("search box") << QStringLiteral("Edit1");
        QTest::newRow("filter box") << QStringLiteral("Edit2");
    }

    void windowShortcutsComeBeforeTheEditBoxes()
    {
        QFETCH(QString, box);
        TForm1 &w = open();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QLineEdit *edit = box == QLatin1String("Edit1") ? control<QLineEdit>(w, "Edit1") : control<QLineEdit>(w, "Edit2");
        edit->setFocus();
        edit->setText(QStringLiteral("abc"));
        // With the cursor between a and b, a Delete that reached the box would remove the b. The
        // text still being abc at the end shows that the action took the key.
        edit->setCursorPosition(1);
        QSignalSpy del(control<QAction>(w, "Sterge1"), &QAction::triggered);
        QSignalSpy ins(control<QAction>(w, "Adauga1"), &QAction::triggered);
        QSignalSpy edt(control<QAction>(w, "Editeaza1"), &QAction::triggered);
        QSignalSpy save(control<QAction>(w, "Acum1"), &QAction::triggered);
        QTest::keyClick(edit, Qt::Key_Delete);
        // Insert opens a modal dialog and keyClick() does not return until it has closed, so the
        // handler must be in place first. It is empty because only the trigger count matters here.
        whenModal([](QWidget *) {});
        QTest::keyClick(edit, Qt::Key_Insert);
        w.activateWindow();  // the offscreen platform gives the focus back to no window
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(edit, Qt::Key_E, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(del.count(), 1);
        QCOMPARE(ins.count(), 1);
        QCOMPARE(edt.count(), 1);
        QCOMPARE(save.count(), 1);
        QCOMPARE(edit->text(), QStringLiteral("abc"));
        QVERIFY(QFileInfo::exists(dataPath()));

        QSignalSpy closed(&w, &TForm1::closed);
        QTest::keyClick(edit, Qt::Key_X, Qt::AltModifier);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!w.isVisible());
    }

    void menusCarryTheirTextsAndShortcuts()
    {
        TForm1 &w = open();
        const QList<QAction *> top = w.menuBar()->actions();
        QStringList captions;
        for (QAction *a : top)
            captions << a->text();
        QCOMPARE(captions, (QStringList{"&File", "&Manager", "&Limba", "Se&tari", "&Help"}));
        QCOMPARE(control<QAction>(w, "Exit1")->text(), QStringLiteral("E&xit"));
        QCOMPARE(control<QAction>(w, "Exit1")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
        QCOMPARE(control<QAction>(w, "Acum1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(control<QAction>(w, "Adauga1")->shortcut(), QKeySequence(Qt::Key_Insert));
        QCOMPARE(control<QAction>(w, "Sterge2")->text(), QStringLiteral("&Sterge"));
        QStringList intervals;
        // Caption and data are joined so that one comparison covers both. The data is 100 plus the
        // minutes, so 5 min. gives 105, while &Oprit carries none and ends in the slash.
        for (QAction *a : control<QMenu>(w, "Lafiecare1")->actions())
            if (!a->isSeparator())
                intervals << a->text() + QLatin1Char('/') + a->data().toString();
        QCOMPARE(intervals, (QStringList{"1 min./101", "2 min./102", "5 min./105", "10 min./110",
                                         "15 min./115", "30 min./130", "&Oprit/"}));
        QCOMPARE(languageItem(w, 1)->objectName(), QStringLiteral("L11"));
        QCOMPARE(languageItem(w, 20)->objectName(), QStringLiteral("L201"));
        QCOMPARE(languageItem(w, 20)->data().toInt(), 20);
        QCOMPARE(mainImageList().size(), 21);
    }

    // The count's panel shows its whole text, however long the language's
    // words; a short text keeps the design's width.
    void statusCountIsNeverCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << "3 numere in baza de date";
        QTest::newRow("English, large book") << "100000 numbers in the database";
        QTest::newRow("long") << "1000000 Telefonnummern in der Datenbank gespeichert";
    }

    void statusCountIsNeverCut()
    {
        QFETCH(QString, text);
        TForm1 &w = open();
        w.setStatusPanel(0, text);
        auto *panel = w.statusBar()->findChild<QLabel *>(QStringLiteral("Panel0"));
        QVERIFY(panel);
        QCOMPARE(panel->text(), text);
        // The panel gets its new width when the layout runs, so the check is repeated while events
        // are handled. contentsRect() leaves out the frame, where no text can stand.
        QTRY_VERIFY(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(text));
        QVERIFY(panel->width() >= 160);
    }

    void windowCannotBeMadeSmallerThanItsMinimum()
    {
        Book book;
        book.values[2] = 200;
        book.values[3] = 90;
        writeAll(dataPath(), book.bytes());
        TForm1 &w = open();
        QVERIFY(w.frameGeometry().width() >= 500);
        QVERIFY(w.frameGeometry().height() >= 150);
        w.resize(100, 100);
        QVERIFY(w.frameGeometry().width() >= 500);
        QVERIFY(w.frameGeometry().height() >= 150);
    }

    void noteColumnFillsTheRestOfTheList()
    {
        TForm1 &w = open();
        QTRY_VERIFY_WITH_TIMEOUT(!control<QTimer>(w, "Timer1")->isActive(), 3000);
        // The room left beside the first five columns. It is a lambda so that QTRY_COMPARE works
        // it out anew at each attempt while the resize takes effect.
        auto rest = [&w] {
            int r = control<ListView>(w, "ListView1")->viewport()->width();
            for (int c = 0; c < 5; ++c)
                r -= control<ListView>(w, "ListView1")->columnWidth(c);
            return r;
        };
        QCOMPARE(control<ListView>(w, "ListView1")->columnWidth(5), rest());
        const int nameWidth = control<ListView>(w, "ListView1")->columnWidth(0);
        w.resize(w.width() + 120, w.height());
        QTRY_COMPARE(control<ListView>(w, "ListView1")->columnWidth(5), rest());
        QCOMPARE(control<ListView>(w, "ListView1")->columnWidth(0), nameWidth);
    }

    void draggedHeadersSaveWidthsByPlace()
    {
        TForm1 &w = open();
        QHeaderView *header = control<ListView>(w, "ListView1")->header();
        // The first three places now show columns 1, 2 and 0. Widths are saved by place, so the
        // 150 of column 0 is written third and the file has 50, 100, 150 instead of 150, 50, 100.
        header->moveSection(0, 2);  // "Nume" now stands third
        QCOMPARE(header->logicalIndex(2), 0);
        QCOMPARE(control<ListView>(w, "ListView1")->columnWidth(0), 150);
        control<QAction>(w, "Acum1")->trigger();
        const QList<QByteArray> lines = fileLines(dataPath());
        QCOMPARE(lines.mid(5, 3), (QList<QByteArray>{"50", "100", "150"}));
    }

    void maximizedWindowStoresItsMaximizedBounds()
    {
        TForm1 &w = open();
        w.showMaximized();
        QTRY_VERIFY(w.isMaximized());
        const QRect bounds = w.frameGeometry();
        control<QAction>(w, "Acum1")->trigger();
        const QList<QByteArray> lines = fileLines(dataPath());
        QCOMPARE(QRect(lines.at(1).toInt(), lines.at(2).toInt(), lines.at(3).toInt(), lines.at(4).toInt()),
                 bounds);
    }

    void stopSignalSavesLikeClosing_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void stopSignalSavesLikeClosing()
    {
        QFETCH(int, signal);
        // The real program, copied into its own folder with a phone book.
        const QString exe = m_dir->filePath(QStringLiteral("carnetix"));
        QVERIFY(QFile::copy(QStringLiteral(CARNETIX_EXE), exe));
        // Lines after the last entry: the save has something to write.
        const QByteArray book = threeEntries().bytes() + "left over\r\n";
        writeAll(dataPath(), book);
        // A separate process is needed, as the signal would otherwise hit the test itself. A
        // failed check leaves the slot early, and the destructor of QProcess then kills the
        // program.
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(exe, {});
        QVERIFY(program.waitForStarted());
        // Before its handler is in place the signal would simply kill it.
        QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(program.processId(), signal), 30000);
        // Without this check a backup found later might stem from the start of the program and not
        // from the signal.
        QVERIFY(!QFileInfo::exists(backupPath()));
        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(readAll(backupPath()), book);
        QCOMPARE(readAll(dataPath()), threeEntries().bytes());
    }

    // The desktop session asking the program to save its data closes the
    // main window as its close box does.
    void sessionEndSavesLikeClosing()
    {
        writeBook(threeEntries());
        TForm1 &w = open();
        w.list()->setField(0, FieldNote, "changed");
        saveAtSessionEnd(&w);
        QSignalSpy closed(&w, &TForm1::closed);
        // The application object owns the session manager, so the test looks it up instead of
        // making one. Emitting the request plays the desktop's part, and the window has closed by
        // the time emit returns.
        auto *manager = qGuiApp->findChild<QSessionManager *>();
        QVERIFY(manager);
        emit qGuiApp->commitDataRequest(*manager);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!w.isVisible());
        QCOMPARE(readAll(backupPath()), threeEntries().bytes());
        // The first entry has its heading at 31 and its six fields at 32 to 37, so 37 is the note.
        // value() gives an empty line for a file that is too short, which fails the comparison
        // instead of asserting.
        QCOMPARE(fileLines(dataPath()).value(37), QByteArray("changed"));
        // This process keeps no handler that would outlive the window.
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTForm1)
#include "tst_tform1.moc"
