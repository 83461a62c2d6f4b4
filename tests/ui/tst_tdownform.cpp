// The download window: the location dialog, the download into the chosen
// file with its progress, Cancel and the close box, and its opening from the
// update panel; against a scripted loopback server.
#include "../net/testserver.h"
#include "core/textlines.h"
#include "net/httpclient.h"
#include "net/internetdetect.h"
#include "testsupport.h"
#include "windowtest.h"
#include "ui/download/tdownform.h"
#include "ui/forms.h"
#include "ui/main/tform1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace carnetix;
using namespace carnetix::test;
using S = TestServer;

namespace {

// Turns raw bytes into the lines that TDownForm::open() takes. The size is passed along so that
// the text isn't cut at a zero byte, and empty input gives an empty string.
TextLines lines(const QByteArray &text)
{
    return TextLines::fromBytes(std::string(text.constData(), std::size_t(text.size())));
}

// Makes a body in which a lost, repeated or swapped piece shows. Since 7 and 256 share no factor,
// the values repeat only after 256 bytes: byte 0 is 0, while byte 300, where the second piece
// starts, is 2100 mod 256 = 52. Every byte value occurs, zero, CR and LF included, so a text
// conversion on the way to the file would show as well.
QByteArray body800()
{
    QByteArray body;
    for (int i = 0; i < 800; ++i)
        body += char(i * 7);
    return body;
}

} // namespace

// The window on its own for most tests, not one of the program's windows.
class TestTDownForm : public WindowTest {
    Q_OBJECT

public:
    // The tests script m_server, hence updateServer. Set the script, the dialog answer and the
    // signal connections before calling open(): it returns only when the transfer has ended,
    // failed or been refused, which is why the tests check results right after it without waiting.
    TestTDownForm() : WindowTest({.updateServer = true}) {}

private:
    // Made anew for each test and dropped after it, so every test starts with a window that has
    // never been shown. atStart and placement depend on that.
    std::unique_ptr<TDownForm> m_form;

    QString target() const { return m_dir->filePath(QStringLiteral("saved.zip")); }
    // Builds a complete update text. The window uses the line at index 2 as the URL and the one at
    // index 3 as the name to offer; tests vary only the latter.
    TextLines info(const QByteArray &line3 = "c13.zip") const
    {
        return lines("Carnetix\r\n13\r\n" + m_server->url().toLatin1() + "\r\n" + line3 + "\r\n");
    }
    // Serves the 800-byte body in pieces of 300, 300 and 200, each after the
    // previous one has been shown.
    void serve800()
    {
        // Each hold() stops the script until release() is called, so a test using this must
        // release from its packet handler or the transfer never gets past byte 300. Holding keeps
        // the pieces from arriving joined, which would change the number of packets.
        const QByteArray body = body800();
        m_server->script = {S::send("HTTP/1.0 200 OK\r\nContent-Length: 800\r\n\r\n" + body.left(300)),
                            S::hold(), S::send(body.mid(300, 300)), S::hold(), S::send(body.mid(600)),
                            S::close()};
    }
    // Total, count and percentage in that order; the expected rows in fullDownload and
    // realDialogSecondShow rely on it.
    QStringList texts() const
    {
        return {control<QLabel>(*m_form, "Label2")->text(), control<QLabel>(*m_form, "Label3")->text(), control<QProgressBar>(*m_form, "Gauge1")->text()};
    }

    void initTest() override
    {
        m_form = std::make_unique<TDownForm>();
        // By default the save dialog is answered with target(). Tests replace this for another
        // path, or clear it to act as a cancelled dialog.
        m_dialogs->saveAnswer = target();
    }
    void cleanupTest() override { m_form.reset(); }

private slots:

    void atStart()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Downloading..."));
        QCOMPARE(m_form->size(), QSize(361, 129));
        QVERIFY(m_form->windowFlags() & Qt::Tool);
        QVERIFY(m_form->isHidden());
        QCOMPARE(control<QLabel>(*m_form, "Label1")->text(), QStringLiteral("Downloading the latest version of Carnetix..."));
        // The captions before a first download have no figures and a capital S in "Size"; the
        // running text is "Total size: ...".
        QCOMPARE(control<QLabel>(*m_form, "Label2")->text(), QStringLiteral("Total Size:"));
        QCOMPARE(control<QLabel>(*m_form, "Label3")->text(), QStringLiteral("Downloaded:"));
        QCOMPARE(control<QPushButton>(*m_form, "Button1")->text(), QStringLiteral("Cancel"));
        QCOMPARE(control<QProgressBar>(*m_form, "Gauge1")->geometry(), QRect(16, 32, 329, 20));
        QCOMPARE(control<QProgressBar>(*m_form, "Gauge1")->text(), QStringLiteral("0%"));
    }

    void fullDownload()
    {
        serve800();
        QList<QStringList> seen;
        // The texts are read while packet is being emitted, so the labels must already show the
        // new count at that moment. Only then is the next piece let go.
        connect(control<HttpClient>(*m_form, "HTTP"), &HttpClient::packet, this, [&] {
            seen << texts();
            m_server->release();
        });
        m_form->open(info());
        // Percentages are cut, not rounded: 300 * 100 / 800 is 37.5 and shows as 37. 600 gives 75
        // and 800 gives 100.
        QCOMPARE(seen, QList<QStringList>({
            {"Total size: 800 bytes", "Downloaded: 300 bytes,  37 %", "37%"},
            {"Total size: 800 bytes", "Downloaded: 600 bytes,  75 %", "75%"},
            {"Total size: 800 bytes", "Downloaded: 800 bytes,  100 %", "100%"},
        }));
        // The bar counts in bytes, so its maximum is the announced length and not 100.
        QCOMPARE(control<QProgressBar>(*m_form, "Gauge1")->maximum(), 800);
        QCOMPARE(control<QProgressBar>(*m_form, "Gauge1")->value(), 800);
        QCOMPARE(readAll(target()), body800());
        QVERIFY(m_form->isVisible());  // left in view with the last counts
        QVERIFY(m_dialogs->errors.isEmpty());
        QCOMPARE(m_dialogs->saveRequests.size(), 1);
        // One request holds title, filter, start folder and offered name, the last taken from
        // index 3 of the update text.
        QCOMPARE(m_dialogs->saveRequests[0],
                 QStringList({"Select download location", "Archive|*.zip;*.rar;*.cab|AllFiles|*.*",
                              QDir::currentPath(), "c13.zip"}));
        QVERIFY2(m_server->requests.value(0).startsWith("GET /file.zip HTTP/1.0\r\n"),
                 m_server->requests.value(0).constData());

        // "Cancel" after the end aborts nothing, only hides.
        QTest::mouseClick(control<QPushButton>(*m_form, "Button1"), Qt::LeftButton);
        QVERIFY(m_form->isHidden());
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    void withoutLength()
    {
        // With no Content-Length the closing of the connection marks the end, so the close here is
        // a normal finish and not a broken transfer. The pause lets the body come in two parts of
        // 3 bytes.
        m_server->script = {S::send("HTTP/1.0 200 OK\r\n\r\nabc"), S::pause(20), S::send("def"), S::close()};
        m_form->open(info());
        QCOMPARE(control<QLabel>(*m_form, "Label2")->text(), QStringLiteral("Total size: unknown"));
        // No percentage follows the count, as there is no total to divide by.
        QCOMPARE(control<QLabel>(*m_form, "Label3")->text(), QStringLiteral("Downloaded: 6 bytes"));
        QCOMPARE(control<QProgressBar>(*m_form, "Gauge1")->maximum(), 0);  // a busy bar
        QCOMPARE(readAll(target()), QByteArray("abcdef"));
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    // Cancel hides at once and reports the abort. What came is dropped: no
    // half file, and a file of that name from before stays as it was.
    void cancelDuringTransfer_data()
    {
        QTest::addColumn<QByteArray>("before");
        // An empty value means that no file is there beforehand; the test derives from it whether
        // a file may exist afterwards.
        QTest::newRow("new file") << QByteArray();
        QTest::newRow("old file of that name") << QByteArray("the old archive");
    }
    void cancelDuringTransfer()
    {
        QFETCH(QByteArray, before);
        if (!before.isEmpty())
            writeAll(target(), before);
        // Nothing releases this hold, so 300 of the 800 bytes arrive and only Cancel can end
        // open().
        m_server->script = {S::send("HTTP/1.0 200 OK\r\nContent-Length: 800\r\n\r\n" + body800().left(300)),
                            S::hold()};
        bool hiddenAtOnce = false;
        connect(control<HttpClient>(*m_form, "HTTP"), &HttpClient::packet, this, [&] {
            // The click comes from inside the client's own signal, so the abort has to work while
            // a packet is still being handled.
            QTest::mouseClick(control<QPushButton>(*m_form, "Button1"), Qt::LeftButton);
            // Read right after the click, before open() returns, to tell hiding at once from
            // hiding when the transfer is wound up.
            hiddenAtOnce = m_form->isHidden();
        });
        m_form->open(info());
        QVERIFY(hiddenAtOnce);
        QVERIFY(m_form->isHidden());
        QCOMPARE(m_dialogs->errors, QStringList{"Transfer aborted by the user."});
        QCOMPARE(QFileInfo::exists(target()), !before.isEmpty());
        QCOMPARE(readAll(target()), before);
        // Hidden entries are listed too, so a temporary file left beside the target would also
        // fail.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 before.isEmpty() ? QStringList() : QStringList{"saved.zip"});
        QCOMPARE(control<QLabel>(*m_form, "Label3")->text(), QStringLiteral("Downloaded: 300 bytes,  37 %"));
    }

    // The close box hides the window; the download goes on to its end.
    void closeBoxDoesNotAbort()
    {
        serve800();
        connect(control<HttpClient>(*m_form, "HTTP"), &HttpClient::packet, this, [&] {
            m_form->close();
            // Needed on every packet even though the window is gone after the first: without it
            // the download would stop at the hold and prove nothing about going on.
            m_server->release();
        });
        m_form->open(info());
        // The later packets and the end of the download must not bring the window back.
        QVERIFY(m_form->isHidden());
        QCOMPARE(readAll(target()), body800());
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    // A failure before the reply leaves the chosen file as it was.
    void unreachableKeepsFile()
    {
        writeAll(target(), "the old archive");
        // A local port with no listener gives a prompt refusal, so the failure comes before any
        // reply and needs no outside network.
        const TextLines unreachable = lines("x\r\n13\r\nhttp://127.0.0.1:" + QByteArray::number(S::closedPort())
                                            + "/c.zip\r\nc.zip\r\n");
        m_form->open(unreachable);
        QCOMPARE(m_dialogs->errors.size(), 1);
        QVERIFY2(m_dialogs->errors[0].startsWith(QLatin1String("Connection refused")), qPrintable(m_dialogs->errors[0]));
        QCOMPARE(readAll(target()), QByteArray("the old archive"));
        // After a failure the window stays in view, unlike after Cancel.
        QVERIFY(m_form->isVisible());
    }

    // Failures of the request itself: the error box with the client's text.
    void requestFailures_data()
    {
        QTest::addColumn<QByteArray>("line2");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty URL") << QByteArray() << "saved.zip" << "Bad URL ''";
        QTest::newRow("not http") << QByteArray("ftp://h/c.zip") << "saved.zip" << "Bad URL 'ftp://h/c.zip'";
        // SERVER is replaced by the test server's URL in the test body, and %1 by the chosen path.
        // The request itself is good in this row; only the missing folder makes it fail.
        QTest::newRow("file not created") << QByteArray("SERVER") << "no/such/dir/c.zip"
                                          << "Cannot create file %1.";
    }
    void requestFailures()
    {
        QFETCH(QByteArray, line2);
        QFETCH(QString, file);
        QFETCH(QString, error);
        if (line2 == "SERVER")
            line2 = m_server->url().toLatin1();
        m_server->script = {S::send(S::reply("data")), S::close()};
        m_dialogs->saveAnswer = m_dir->filePath(file);
        m_form->open(lines("x\r\n13\r\n" + line2 + "\r\nc.zip\r\n"));
        QCOMPARE(m_dialogs->errors, QStringList{error.arg(m_dialogs->saveAnswer)});
        // Holds for all rows: neither a bad URL nor a failed create may leave a file at the chosen
        // path.
        QVERIFY(!QFileInfo::exists(m_dialogs->saveAnswer));
        QVERIFY(m_form->isVisible());
    }

    // Centred on the screen the first time, then where it was left.
    void placement()
    {
        m_server->script = {S::send(S::reply("data")), S::close()};  // a wrong request ends at once
        // A cancelled dialog is enough here, because open() places the window even when no
        // download follows.
        m_dialogs->saveAnswer.clear();
        m_form->open(info());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Whole-number halves: 361 / 2 is 180 and 129 / 2 is 64, so the window's corner lies 180
        // left of and 64 above the screen's centre.
        QCOMPARE(m_form->pos(), screen.center() - QPoint(361 / 2, 129 / 2));
        m_form->show();
        m_form->move(40, 50);
        m_form->hide();
        // Centring again here would undo the move to (40, 50).
        m_form->open(info());
        QCOMPARE(m_form->pos(), QPoint(40, 50));
        QVERIFY(m_server->requests.isEmpty());
    }

    // The program's own files are never replaced by a download: a message,
    // no request, nothing written.
    void programFilesAreNeverReplaced_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("guarded");
        QTest::newRow("phone book") << "zorbel.ini" << true;
        QTest::newRow("backup") << "zorbel.ini.bak" << true;
        QTest::newRow("set aside") << "zorbel.ini.unread" << true;
        QTest::newRow("set aside, numbered") << "zorbel.ini.unread.2" << true;
        QTest::newRow("language file") << "Lang/English.tlg" << true;
        QTest::newRow("language folder in other case") << "lang/new.tlg" << true;
        QTest::newRow("link to the phone book") << "link.zip" << true;
        QTest::newRow("the executable") << "EXE" << true;
        // Shows that the guard isn't a plain prefix match: .bak, .unread and .unread.2 after the
        // phone book's name are refused, but .zip is allowed.
        QTest::newRow("similar name") << "zorbel.ini.zip" << false;
        // The folder counts as well as the name: the same file name one level down may be written.
        QTest::newRow("phone book name elsewhere") << "sub/zorbel.ini" << false;
    }
    void programFilesAreNeverReplaced()
    {
        QFETCH(QString, name);
        QFETCH(bool, guarded);
        const QString folder = m_dir->filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Lang")));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        const QByteArray book = "[Carnetix phone book]\r\n";
        writeAll(folder + QStringLiteral("/zorbel.ini"), book);
        // A real link to the existing book, so the link.zip row would change the book if its path
        // were judged by name alone.
        QVERIFY(QFile::link(folder + QStringLiteral("/zorbel.ini"), folder + QStringLiteral("/link.zip")));
        // EXE stands for the running test program. It lies outside the folder set below, so
        // guarding that folder alone wouldn't cover it.
        const QString path = name == QLatin1String("EXE") ? QCoreApplication::applicationFilePath()
                                                           : folder + QLatin1Char('/') + name;
        // Empty for rows whose file doesn't exist, such as lang/new.tlg; the comparison after
        // open() then shows that still nothing is there to read.
        const QByteArray before = readAll(path);
        m_form->setProgramFolder(folder);
        m_dialogs->saveAnswer = path;
        m_server->script = {S::send(S::reply("download")), S::close()};
        m_form->open(info());
        if (guarded) {
            QCOMPARE(m_dialogs->warnings.size(), 1);
            QVERIFY2(m_dialogs->warnings[0].contains(path), qPrintable(m_dialogs->warnings[0]));
            QCOMPARE(readAll(path), before);
            // The book is compared in each guarded row, not just the chosen path, so damage to it
            // through another name is noticed.
            QCOMPARE(readAll(folder + QStringLiteral("/zorbel.ini")), book);
            QVERIFY(m_server->requests.isEmpty());
            QVERIFY(m_form->isHidden());
        } else {
            QVERIFY(m_dialogs->warnings.isEmpty());
            QCOMPARE(readAll(path), QByteArray("download"));
        }
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    // A chosen name that is a link is refused, wherever the link points and
    // whether or not its target exists yet.
    void linksAreRefused_data()
    {
        QTest::addColumn<QString>("linkTo");  // relative to the program folder
        QTest::newRow("dangling, to the phone book") << "zorbel.ini";
        QTest::newRow("dangling, to a language file") << "Lang/X.tlg";
        QTest::newRow("to a file outside the program") << "../outside.txt";
    }
    void linksAreRefused()
    {
        QFETCH(QString, linkTo);
        const QString folder = m_dir->filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Lang")));
        // Only the last row points at this file, which makes it the one link with an existing
        // target; the other two dangle.
        writeAll(m_dir->filePath(QStringLiteral("outside.txt")), "keep");
        // The ".." is resolved before the link is made: program/../outside.txt becomes outside.txt
        // in the test folder, next to program.
        const QString pointed = QDir::cleanPath(folder + QLatin1Char('/') + linkTo);
        const QByteArray before = readAll(pointed);
        const QString path = m_dir->filePath(QStringLiteral("chosen.zip"));
        QVERIFY(QFile::link(pointed, path));
        m_form->setProgramFolder(folder);
        m_dialogs->saveAnswer = path;
        m_server->script = {S::send(S::reply("download")), S::close()};
        m_form->open(info());

        QCOMPARE(m_dialogs->warnings.size(), 1);
        QVERIFY2(m_dialogs->warnings[0].contains(QStringLiteral("link")), qPrintable(m_dialogs->warnings[0]));
        QVERIFY(m_server->requests.isEmpty());
        QCOMPARE(readAll(pointed), before);
        // For a dangling link before is empty, so the target must still be absent: writing through
        // the link would have created it. For outside.txt it must still exist.
        QCOMPARE(QFileInfo::exists(pointed), !before.isEmpty());
        // isSymLink() looks at the path itself, whereas exists() follows the link, so this shows
        // that the link was neither removed nor replaced.
        QVERIFY(QFileInfo(path).isSymLink());
        QVERIFY(m_form->isHidden());
    }

    // A link planted at the chosen name while the request runs is replaced
    // by the download, not written through.
    void linkPlantedDuringTheDownload()
    {
        const QString folder = m_dir->filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(folder));
        m_form->setProgramFolder(folder);
        const QString book = folder + QStringLiteral("/zorbel.ini");
        // By the time connected is emitted, the chosen name has passed the check in open(), so
        // only the way the file is put in place can keep the download out of the link. The book
        // doesn't exist in this test, which makes the link a dangling one.
        connect(control<HttpClient>(*m_form, "HTTP"), &HttpClient::connected, this, [&] { QVERIFY(QFile::link(book, target())); });
        m_server->script = {S::send(S::reply("download")), S::close()};
        m_form->open(info());

        QVERIFY(m_dialogs->errors.isEmpty());
        QVERIFY(m_dialogs->warnings.isEmpty());
        QVERIFY(!QFileInfo(target()).isSymLink());
        QCOMPARE(readAll(target()), QByteArray("download"));
        // Writing through the link would have created the book at this path.
        QVERIFY(!QFileInfo::exists(book));
        // Lists files only, so the program folder isn't counted; a leftover temporary file would
        // be, hidden or not.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"saved.zip"});
    }

    void dialogCancelled()
    {
        // A request made by mistake is answered at once and seen.
        m_server->script = {S::send(S::reply("data")), S::close()};
        // Set up before open() so that even a connection that is made and dropped during the call
        // is counted.
        QSignalSpy connected(control<HttpClient>(*m_form, "HTTP"), &HttpClient::connected);
        m_dialogs->saveAnswer.clear();
        m_form->open(info());
        QVERIFY(m_form->isHidden());
        QCOMPARE(m_dialogs->saveRequests.size(), 1);
        QVERIFY(!control<HttpClient>(*m_form, "HTTP")->busy());
        QCOMPARE(connected.size(), 0);
        QVERIFY(m_server->requests.isEmpty());
        QVERIFY(!QFileInfo::exists(target()));
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    void tooFewLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("three") << QByteArray("x\r\n13\r\nhttp://h/c.zip\r\n") << "List index out of bounds (3)";
        QTest::newRow("two") << QByteArray("x\r\n13\r\n") << "List index out of bounds (2)";
        // The error names index 2 although all the lines are missing, because the URL at index 2
        // is the first line asked for. With three lines the URL is found and index 3 fails.
        QTest::newRow("none") << QByteArray() << "List index out of bounds (2)";
    }
    void tooFewLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        m_form->open(lines(text));
        QCOMPARE(m_dialogs->errors, QStringList{error});
        // Both lines are needed before the dialog is shown, so a short text must never lead to the
        // user being asked for a place.
        QVERIFY(m_dialogs->saveRequests.isEmpty());
        QVERIFY(m_form->isVisible());
    }

    // Only a name is offered, never a path the update file chose.
    void offeredName_data()
    {
        QTest::addColumn<QByteArray>("line3");
        QTest::addColumn<QString>("offered");
        QTest::newRow("up the tree") << QByteArray("../../x.zip") << "x.zip";
        // The backslash counts as a separator on every platform, so the drive and folder part is
        // dropped even where the system itself uses only slashes.
        QTest::newRow("drive") << QByteArray("C:\\x.zip") << "x.zip";
        // A name that is nothing but a step up leaves nothing to offer, the same as an empty line.
        QTest::newRow("dot dot") << QByteArray("..") << "";
        QTest::newRow("empty") << QByteArray("") << "";
    }
    void offeredName()
    {
        QFETCH(QByteArray, line3);
        QFETCH(QString, offered);
        m_server->script = {S::send(S::reply("data")), S::close()};  // a wrong request ends at once
        m_dialogs->saveAnswer.clear();
        m_form->open(info(line3));
        // Index 3 of a request is the offered name, after title, filter and start folder.
        QCOMPARE(m_dialogs->saveRequests.value(0).value(3), offered);
        QVERIFY(m_server->requests.isEmpty());
    }

    // The real dialog: its title, filters and offered name; the labels of the
    // last download stay until OK; typing a name saves there.
    void realDialogSecondShow()
    {
        serve800();
        // This connection stays for the second download too, so both scripts get past their holds.
        connect(control<HttpClient>(*m_form, "HTTP"), &HttpClient::packet, this, [&] { m_server->release(); });
        m_form->open(info());
        QVERIFY(m_dialogs->errors.isEmpty());
        QTest::mouseClick(control<QPushButton>(*m_form, "Button1"), Qt::LeftButton);

        // The first download has used up its script, so the server needs a new one before the
        // window opens again.
        serve800();
        m_dialogs->realSaveDialog = true;
        const QString second = m_dir->filePath(QStringLiteral("second.zip"));
        QStringList seen;
        // Queued before open(), which blocks in the dialog; the timer then fires in an event loop
        // running inside that call. QTRY_VERIFY waits until the dialog is the active modal window,
        // since the timer may come first.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            seen << dialog->windowTitle() << dialog->nameFilters().join(QLatin1Char(';'))
                 << texts().join(QLatin1Char('|')) << QString::number(m_form->isVisible());
            // fileNameEdit is the object name inside Qt's own file dialog; a native dialog has no
            // such child to find.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            seen << name->text();
            // A full path replaces the offered name, so the result doesn't depend on the folder
            // the dialog shows.
            name->setText(second);
            QTest::keyClick(name, Qt::Key_Return);
        });
        m_form->open(info());
        // The filter string has become Qt's form, with patterns parted by spaces. The "1" says
        // that the window was visible behind the dialog, still with the counts of the first
        // download.
        QCOMPARE(seen, QStringList({"Select download location", "Archive (*.zip *.rar *.cab);AllFiles (*.*)",
                                    "Total size: 800 bytes|Downloaded: 800 bytes,  100 %|100%", "1",
                                    "c13.zip"}));
        QCOMPARE(readAll(second), body800());
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    // From the update panel: "Download" returns when the download has ended;
    // a second "Download" meanwhile only raises the window.
    void fromUpdatePanel()
    {
        TForm1 &w = open();
        Forms &forms = *m_forms;
        TestServer updates;
        // Two servers take part: updates hands out the update text, and the URL inside it leads to
        // m_server, which serves the archive.
        updates.script = {S::send(S::reply("Carnetix\r\n13\r\n" + m_server->url().toLatin1() + "\r\nc13.zip\r\n")),
                          S::close()};
        // Has to come before Update1 is triggered, so that the check goes to the local server.
        w.setUpdateHost(updates.hostPort());
        control<QAction>(w, "Update1")->trigger();
        QCOMPARE(control<QPushButton>(w, "Button1")->text(), QStringLiteral("Download"));

        serve800();
        QStringList during;
        int packets = 0;
        // This is the download window held by the program's forms, not m_form, which the test
        // leaves unused.
        connect(control<HttpClient>(*forms.down, "HTTP"), &HttpClient::packet, this, [&] {
            if (++packets == 1) {
                during << QString::number(control<QFrame>(w, "Panel6")->isVisible()) << control<QPushButton>(w, "Button1")->text();
                // Runs inside the first "Download", whose click hasn't returned yet. It is done on
                // the first packet only, because afterwards the panel is hidden and there is no
                // button in view to press.
                QTest::mouseClick(control<QPushButton>(w, "Button1"), Qt::LeftButton);  // second "Download"
                during << QString::number(control<QFrame>(w, "Panel6")->isVisible());
            }
            m_server->release();
        });
        QTest::mouseClick(control<QPushButton>(w, "Button1"), Qt::LeftButton);
        // The panel is still up during the first download, and the second click is what hides it.
        QCOMPARE(during, QStringList({"1", "Download", "0"}));
        // A single request proves that the second click started no transfer of its own; the body
        // below shows that it didn't disturb the running one either.
        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(readAll(target()), body800());
        QVERIFY(control<QFrame>(w, "Panel6")->isHidden());
        QVERIFY(forms.down->isVisible());
        QVERIFY(m_dialogs->errors.isEmpty());
    }
};

QTEST_MAIN(TestTDownForm)
#include "tst_tdownform.moc"
