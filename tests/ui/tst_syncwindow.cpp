// Sync as the user meets it: the settings page, "Sincronizeaza acum", the
// status bar, the boxes, and a program folder that never had sync.
#include "windowtest.h"
#include "controls.h"
#include "../sync/davserver.h"
#include "../sync/fakedav.h"
#include "core/phonelist.h"
#include "sync/passwordstore.h"
#include "sync/syncsettings.h"
#include "sync/syncstate.h"
#include "ui/settings/tform3.h"
#include "ui/sync/synccontroller.h"
#include "ui/sync/syncpage.h"
#include "ui/undo/listhistory.h"

#include <QAction>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

using namespace carnetix;
using namespace carnetix::test;

namespace {

QByteArray card(const QByteArray &uid, const QByteArray &lines)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\n" + lines + "END:VCARD\r\n";
}

} // namespace

class TestSyncWindow : public WindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_radicale.reset(); }
    void pageSavesAndRestoresItsSettings();
    void syncNowFillsTheListAndTheStatusBar();
    void wrongPasswordShowsTheBox();
    void folderWithoutSyncWritesNothing();
    void accessKeyOpensTheItem();
    void closingDuringSyncSavesAndEnds();
    void editDuringSyncIsKeptAndSyncedNext();
    void savingSyncsWhenChosen();

private:
    // Sync set up in the program folder before the windows open.
    void configure(const QUrl &book, bool automatic = false);
    // Opens the windows with a password this run knows.
    TForm1 &openWithPassword(const Book &book, const QString &password);

    std::unique_ptr<DavServer> m_radicale;
    int m_books = 0;
};

void TestSyncWindow::initTestCase()
{
    m_radicale = std::make_unique<DavServer>(DavServer::Radicale);
    if (!m_radicale->program().isEmpty())
        m_radicale->start();
}

void TestSyncWindow::configure(const QUrl &book, bool automatic)
{
    SyncSettings s;
    s.server = book.toString();
    s.user = QString::fromLatin1(DavServer::User);
    s.addressBook = book.toString();
    s.addressBookName = QStringLiteral("Acasa");
    s.automatic = automatic;
    saveSyncSettings(syncSettingsPath(dataPath()), s);
}

TForm1 &TestSyncWindow::openWithPassword(const Book &book, const QString &password)
{
    // As open() does, with the store in place before the window shows.
    writeBook(book);
    m_forms = std::make_unique<Forms>(m_dir->path());
    TForm1 &w = *m_forms->form1;
    auto store = std::make_unique<MemoryPasswordStore>();
    store->write(w.sync()->settings().passwordKey(), password);
    w.sync()->setPasswordStore(std::move(store));
    w.show();
    (void)QTest::qWaitForWindowActive(&w);
    return w;
}

// Found through the server's address only; the password goes to the store,
// never to the file; the next run shows what was chosen.
void TestSyncWindow::pageSavesAndRestoresItsSettings()
{
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    m_radicale->newAddressBook(QStringLiteral("Acasa%1").arg(++m_books));
    const QString birou = QStringLiteral("Birou%1").arg(m_books);
    const QUrl birouUrl = m_radicale->newAddressBook(birou);
    TForm1 &w = open(bookOf({{"Ana"}}));
    auto *store = new MemoryPasswordStore;
    w.sync()->setPasswordStore(std::unique_ptr<PasswordStore>(store));
    TForm3 *settings = m_forms->form3.get();
    SyncPage *page = w.sync()->page();
    QTabWidget *pages = control<QTabWidget>(*settings, "Pages");
    QCOMPARE(pages->indexOf(page), pages->count() - 1);
    QCOMPARE(pages->tabText(pages->indexOf(page)), QStringLiteral("Sincronizare"));
    QCOMPARE(page->findButton()->text(), QStringLiteral("Cauta agende"));

    settings->show();
    pages->setCurrentWidget(page);
    page->server()->setText(m_radicale->base().toString());
    page->user()->setText(QString::fromLatin1(DavServer::User));
    page->passwordEdit()->setText(QString::fromLatin1(DavServer::Password));
    QSignalSpy found(page, &SyncPage::findFinished);
    QTest::mouseClick(page->findButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 20000);
    QVERIFY2(page->addressBooks()->findText(birou) >= 0, qPrintable(page->note()->text()));
    page->addressBooks()->setCurrentIndex(page->addressBooks()->findText(birou));
    page->automatic()->setChecked(true);
    QTest::mouseClick(control<QPushButton>(*settings, "Button1"), Qt::LeftButton);
    QVERIFY(!settings->isVisible());

    const QByteArray file = readAll(syncSettingsPath(dataPath()));
    QVERIFY(!file.isEmpty());
    QVERIFY2(!file.contains(DavServer::Password), file.constData());
    std::optional<QString> kept;
    store->read(w.sync()->settings().passwordKey(), [&](std::optional<QString> p) { kept = p; });
    QCOMPARE(kept, std::optional<QString>(QString::fromLatin1(DavServer::Password)));
    QVERIFY(page->passwordEdit()->text().isEmpty());

    m_forms.reset();
    TForm1 &again = open();
    SyncPage *restored = again.sync()->page();
    QCOMPARE(restored->server()->text(), m_radicale->base().toString());
    QCOMPARE(restored->user()->text(), QString::fromLatin1(DavServer::User));
    QCOMPARE(restored->addressBooks()->currentText(), birou);
    QCOMPARE(QUrl(restored->addressBooks()->currentData().toString()).path(), birouUrl.path());
    QVERIFY(restored->automatic()->isChecked());
    QCOMPARE(again.sync()->settings(), loadSyncSettings(syncSettingsPath(dataPath())));
}

// Two cards on the server, one entry here: after the sync the list holds
// three, the status bar says so, the book and the state are on disk, and
// one undo takes the sync back.
void TestSyncWindow::syncNowFillsTheListAndTheStatusBar()
{
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    const QUrl book = m_radicale->newAddressBook(QStringLiteral("acum%1").arg(++m_books));
    QCOMPARE(m_radicale->request("PUT", book.resolved(QUrl("maria.vcf")), card("maria", "FN:Maria\r\nTEL:0722\r\n")), 201);
    QCOMPARE(m_radicale->request("PUT", book.resolved(QUrl("dan.vcf")), card("dan", "FN:Dan\r\nEMAIL:dan@example.ro\r\n")), 201);
    configure(book);
    TForm1 &w = openWithPassword(bookOf({{"Ana", "021"}}), QString::fromLatin1(DavServer::Password));
    QAction *item = w.sync()->action();
    QVERIFY(control<QMenu>(w, "File1")->actions().contains(item));
    QCOMPARE(item->text(), QStringLiteral("Sin&cronizeaza acum"));

    QSignalSpy finished(w.sync(), &SyncController::finished);
    item->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(w.statusPanel(1), QStringLiteral("2 primite, 1 trimise, 0 sters"));
    QStringList all = names(*w.list());
    all.sort();
    QCOMPARE(all, (QStringList{"Ana", "Dan", "Maria"}));
    QVERIFY(m_dialogs->errors.isEmpty() && m_dialogs->warnings.isEmpty() && m_dialogs->informations.isEmpty());
    QVERIFY(readAll(dataPath()).contains("Maria"));
    QCOMPARE(loadSyncState(syncStatePath(dataPath())).records.size(), std::size_t(3));

    w.history()->undo();
    QCOMPARE(names(*w.list()), QStringList{"Ana"});
}

void TestSyncWindow::wrongPasswordShowsTheBox()
{
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    const QUrl book = m_radicale->newAddressBook(QStringLiteral("parola%1").arg(++m_books));
    configure(book);
    TForm1 &w = openWithPassword(bookOf({{"Ana", "021"}}), QStringLiteral("gresita"));
    QSignalSpy finished(w.sync(), &SyncController::finished);
    w.sync()->action()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(m_dialogs->warnings, QStringList{"Serverul nu accepta numele sau parola (401)."});
    QCOMPARE(names(*w.list()), QStringList{"Ana"});
    QVERIFY(!QFile::exists(syncStatePath(dataPath())));

    // The wrong password is forgotten: the next sync asks, once.
    m_dialogs->passwordAnswer = QString::fromLatin1(DavServer::Password);
    w.sync()->action()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
    QCOMPARE(m_dialogs->passwordRequests.size(), 1);
    QCOMPARE(w.statusPanel(1), QStringLiteral("0 primite, 1 trimise, 0 sters"));
}

// Saving, the sync item and the settings dialog leave no file of sync's
// behind and send nothing.
void TestSyncWindow::folderWithoutSyncWritesNothing()
{
    TForm1 &w = open(bookOf({{"Ana", "021"}}));
    control<QAction>(w, "Acum1")->trigger();
    w.sync()->action()->trigger();
    QCOMPARE(m_dialogs->informations.size(), 1);
    QVERIFY(m_dialogs->informations.front().startsWith(QStringLiteral("Sincronizarea nu este configurata")));
    m_forms->form3->show();
    QTest::mouseClick(control<QPushButton>(*m_forms->form3, "Button1"), Qt::LeftButton);
    QCOMPARE(w.sync()->client()->requestCount(), 0);
    m_forms.reset();
    const QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
    for (const QString &f : files)
        QVERIFY2(f.startsWith(QStringLiteral("zorbel.ini")) || f.startsWith(QStringLiteral("zorbel.bak")), qPrintable(f));
    QVERIFY(!QFile::exists(syncSettingsPath(dataPath())));
    QVERIFY(!QFile::exists(syncStatePath(dataPath())));
}

// Alt+F, then the item's own letter.
void TestSyncWindow::accessKeyOpensTheItem()
{
    TForm1 &w = open();
    QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(control<QMenu>(w, "File1")->isVisible());
    QTest::keyClick(control<QMenu>(w, "File1"), Qt::Key_C);
    QTRY_COMPARE(m_dialogs->informations.size(), 1);
    QVERIFY(m_dialogs->informations.front().startsWith(QStringLiteral("Sincronizarea nu este configurata")));
}

// A server that never answers: closing the window ends the sync at once
// and saves the book.
void TestSyncWindow::closingDuringSyncSavesAndEnds()
{
    FakeDav silent(nullptr);
    configure(silent.url(QStringLiteral("/ana/carte/")));
    TForm1 &w = openWithPassword(bookOf({{"Ana", "021"}}), QStringLiteral("x"));
    w.list()->setField(0, FieldPhone, "031");
    w.sync()->action()->trigger();
    QTRY_VERIFY(!silent.requests().isEmpty());
    QVERIFY(w.sync()->isRunning());
    QCOMPARE(w.sync()->action()->text(), QStringLiteral("Opreste sincronizarea"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(w.close());
    QVERIFY2(clock.elapsed() < 3000, QByteArray::number(clock.elapsed()).constData());
    QVERIFY(!w.sync()->isRunning());
    QVERIFY(readAll(dataPath()).contains("031"));
    QVERIFY(m_dialogs->errors.isEmpty() && m_dialogs->warnings.isEmpty());
}

// An entry edited while the sync runs keeps the edit; the sync that follows
// sends it and brings the server's cards, with no entry twice on either side.
void TestSyncWindow::editDuringSyncIsKeptAndSyncedNext()
{
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    const QUrl book = m_radicale->newAddressBook(QStringLiteral("intre%1").arg(++m_books));
    QCOMPARE(m_radicale->request("PUT", book.resolved(QUrl("maria.vcf")), card("maria", "FN:Maria\r\nTEL:0722\r\n")), 201);
    configure(book);
    TForm1 &w = openWithPassword(bookOf({{"Ana", "021"}}), QString::fromLatin1(DavServer::Password));
    QSignalSpy finished(w.sync(), &SyncController::finished);
    w.sync()->action()->trigger();
    QVERIFY(w.sync()->isRunning());
    w.list()->setField(0, FieldPhone, "099");  // before any answer can come
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
    QTRY_VERIFY(!w.sync()->isRunning());
    QStringList all = names(*w.list());
    all.sort();
    QCOMPARE(all, (QStringList{"Ana", "Maria"}));
    QCOMPARE(w.list()->entry(0).fields[FieldPhone], std::string("099"));

    QByteArray listing;
    m_radicale->request("PROPFIND", book, "<propfind xmlns=\"DAV:\"><prop><getetag/></prop></propfind>", &listing,
                        {{"Depth", "1"}});
    QCOMPARE(listing.count(".vcf</href>"), 2);
    bool sawAna = false;
    for (const QByteArray &piece : listing.split('<'))
        if (piece.startsWith("href>") && piece.endsWith(".vcf")) {
            const QByteArray text = m_radicale->get(book.resolved(QUrl(QString::fromUtf8(piece.mid(5)))));
            sawAna = sawAna || (text.contains("FN:Ana") && text.contains(":099"));
        }
    QVERIFY(sawAna);
}

// Sync chosen for saves: the save menu item and the autosave tick sync.
void TestSyncWindow::savingSyncsWhenChosen()
{
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    const QUrl book = m_radicale->newAddressBook(QStringLiteral("salvare%1").arg(++m_books));
    configure(book, true);
    TForm1 &w = openWithPassword(bookOf({{"Ana", "021"}}), QString::fromLatin1(DavServer::Password));
    // The sync at start sends Ana.
    QTRY_COMPARE_WITH_TIMEOUT(loadSyncState(syncStatePath(dataPath())).records.size(), std::size_t(1), 20000);
    QTRY_VERIFY(!w.sync()->isRunning());
    QCOMPARE(w.statusPanel(1), QStringLiteral("0 primite, 1 trimise, 0 sters"));

    // A save sends Ion; the save the sync asks for afterwards starts none.
    QSignalSpy finished(w.sync(), &SyncController::finished);
    w.list()->setField(0, FieldName, "Ion");
    control<QAction>(w, "Acum1")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(w.statusPanel(1), QStringLiteral("0 primite, 1 trimise, 0 sters"));
    QVERIFY(!w.sync()->isRunning());
    QCOMPARE(finished.count(), 1);
    const SyncState state = loadSyncState(syncStatePath(dataPath()));
    QCOMPARE(state.records.size(), std::size_t(1));
    QCOMPARE(state.records.front().synced.name(), std::string("Ion"));
}

QTEST_MAIN(TestSyncWindow)
#include "tst_syncwindow.moc"
