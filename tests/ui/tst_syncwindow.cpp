// Sync as the user meets it: the settings page, "Sincronizeaza acum", the
// status bar, the boxes, and a program folder that never had sync.
#include "windowtest.h"
#include "controls.h"
#include "../sync/davserver.h"
#include "../sync/fakedav.h"
#include "core/phonelist.h"
#include "lang/texttable.h"
#include "sync/davclient.h"
#include "sync/passwordstore.h"
#include "sync/syncsettings.h"
#include "sync/syncstate.h"
#include "ui/settings/tform3.h"
#include "ui/sync/keychainstore.h"
#include "ui/sync/synccontroller.h"
#include "ui/sync/syncerrors.h"
#include "ui/sync/syncpage.h"
#include "ui/undo/listhistory.h"

#include <QAction>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSslCertificate>
#include <QTabWidget>

using namespace carnetix;
using namespace carnetix::test;

namespace {

QByteArray card(const QByteArray &uid, const QByteArray &lines)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\n" + lines + "END:VCARD\r\n";
}

// No session bus for this program, before anything asks for one: the
// desktop without a keyring, and the developer's own keyring left alone.
const bool noSessionBus = qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/carnetix-test-bus");

QString fingerprintOf(const QString &pem)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(pem);
    return certificates.isEmpty() ? QString() : certificateFingerprint(certificates.front().toDer());
}

QString text(int line)
{
    return TextTable::builtIn(line);
}

QString captionOf(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    return w->objectName();
}

// The cards in an address book, as the server lists them.
int cardsIn(DavServer &server, const QUrl &book)
{
    QByteArray listing;
    server.request("PROPFIND", book, "<propfind xmlns=\"DAV:\"><prop><getetag/></prop></propfind>", &listing,
                   {{"Depth", "1"}});
    return int(listing.count(".vcf</href>"));
}

} // namespace

class TestSyncWindow : public WindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase()
    {
        m_radicale.reset();
        m_tls.reset();
    }
    void everyFaultHasItsWords();
    void pageSavesAndRestoresItsSettings();
    void syncNowFillsTheListAndTheStatusBar();
    void wrongPasswordShowsTheBox();
    void folderWithoutSyncWritesNothing();
    void accessKeyOpensTheItem();
    void closingDuringSyncSavesAndEnds();
    void editDuringSyncIsKeptAndSyncedNext();
    void savingSyncsWhenChosen();
    void pageShowsItsTextsWhole_data();
    void pageShowsItsTextsWhole();
    void syncButtonSyncsWithWhatThePageSays();
    void passwordAskedOncePerRun_data();
    void passwordAskedOncePerRun();
    void withoutKeyringTheStoreAnswersAtOnce();
    void certificateQuestionsInTheTablesWords();
    void failedOrDeclinedSearchLeavesNoMix_data();
    void failedOrDeclinedSearchLeavesNoMix();
    void closingSyncsWhenChosen_data();
    void closingSyncsWhenChosen();
    void syncsAtIntervals();
    void changedCertificateBoxAnswersNoOnEnter();

private:
    // Sync set up in the program folder before the windows open.
    void configure(const QUrl &book, bool automatic = false, const std::function<void(SyncSettings &)> &more = {});
    // Types Radicale's address and account on the page, finds the books and
    // picks the one named.
    void chooseBook(SyncPage *page, const QString &name);
    // The settings dialog, open on the sync page.
    SyncPage *showSyncPage(TForm1 &w);
    // Radicale over https with a certificate of its own (made once); its
    // fingerprint in *fingerprint.
    DavServer *tlsServer(QString *fingerprint);
    // Opens the windows with a password this run knows.
    TForm1 &openWithPassword(const Book &book, const QString &password);

    std::unique_ptr<DavServer> m_radicale, m_tls;
    QString m_tlsFingerprint;
    QTemporaryDir m_certificates;
    int m_books = 0;
};

void TestSyncWindow::initTestCase()
{
    m_radicale = std::make_unique<DavServer>(DavServer::Radicale);
    if (!m_radicale->program().isEmpty())
        m_radicale->start();
}

void TestSyncWindow::configure(const QUrl &book, bool automatic, const std::function<void(SyncSettings &)> &more)
{
    SyncSettings s;
    s.server = book.toString();
    s.user = QString::fromLatin1(DavServer::User);
    s.addressBook = book.toString();
    s.addressBookName = QStringLiteral("Acasa");
    s.automatic = automatic;
    if (more)
        more(s);
    saveSyncSettings(syncSettingsPath(dataPath()), s);
}

SyncPage *TestSyncWindow::showSyncPage(TForm1 &w)
{
    TForm3 *settings = m_forms->form3.get();
    SyncPage *page = w.sync()->page();
    control<QTabWidget>(*settings, "Pages")->setCurrentWidget(page);
    settings->show();
    (void)QTest::qWaitForWindowExposed(settings);
    return page;
}

DavServer *TestSyncWindow::tlsServer(QString *fingerprint)
{
    if (!m_tls) {
        const QString certificate = m_certificates.filePath(QStringLiteral("server.pem"));
        const QString key = m_certificates.filePath(QStringLiteral("server.key"));
        if (!makeCertificate(certificate, key))
            return nullptr;
        m_tlsFingerprint = fingerprintOf(certificate);
        m_tls = std::make_unique<DavServer>(DavServer::Radicale);
        m_tls->setTls(certificate, key);
        m_tls->start();
    }
    *fingerprint = m_tlsFingerprint;
    return m_tls.get();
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
void TestSyncWindow::chooseBook(SyncPage *page, const QString &name)
{
    page->server()->setText(m_radicale->base().toString());
    page->user()->setText(QString::fromLatin1(DavServer::User));
    page->passwordEdit()->setText(QString::fromLatin1(DavServer::Password));
    QSignalSpy found(page, &SyncPage::findFinished);
    QTest::mouseClick(page->findButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 20000);
    QVERIFY2(page->addressBooks()->findText(name) >= 0, qPrintable(page->note()->text()));
    page->addressBooks()->setCurrentIndex(page->addressBooks()->findText(name));
}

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
    chooseBook(page, birou);
    if (QTest::currentTestFailed())
        return;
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
    QCOMPARE(w.sync()->requestCount(), 0);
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

// A fault travels as a kind and what it names; the words are the language
// table's, every kind has its own, and each says what it names.
void TestSyncWindow::everyFaultHasItsWords()
{
    const TextTable texts;
    const QSet<int> naming{DavError::NotFound, DavError::Connection, DavError::Insecure, DavError::Redirected,
                           DavError::Protocol, DavError::Certificate, DavError::TooLarge, DavError::Deadline,
                           DavError::NoTls};
    QSet<QString> seen;
    for (int kind = DavError::WrongPassword; kind <= DavError::NoTls; ++kind) {
        DavError error(DavError::Kind(kind), 499, QStringLiteral("DETAIL"));
        error.fingerprint = QStringLiteral("AB:CD");
        const QString words = syncErrorText(error, texts);
        QVERIFY2(!words.isEmpty() && words != error.debugText() && !words.contains(u'%'), qPrintable(error.debugText()));
        const bool names = words.contains(QLatin1String("DETAIL")) || words.contains(QLatin1String("499"))
            || words.contains(QLatin1String("AB:CD"));
        QVERIFY2(names == naming.contains(kind), qPrintable(words));
        QVERIFY2(!seen.contains(words), qPrintable(words));
        seen.insert(words);
    }
}

// In every language the page shows its texts whole, inside the page, and the
// page whole inside the dialog, above its close button.
void TestSyncWindow::pageShowsItsTextsWhole_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("example");
    QTest::addColumn<QString>("syncButton");
    QTest::addColumn<QString>("noKeyring");
    QTest::newRow("built-in") << QString() << text(TextLine::SyncServerExample) << text(TextLine::SyncItem)
                              << text(TextLine::SyncNoKeyring);
    QTest::newRow("English") << "English.tlg"
                             << "For example: https://dav.example.com/ or https://cloud.example.com/remote.php/dav/"
                             << "S&ync now"
                             << "No system keyring was found: the password is asked once each time the program runs "
                                "and kept only in memory.";
    QTest::newRow("Romana") << "Romana.tlg"
                            << "De exemplu: https://dav.example.com/ sau https://cloud.example.com/remote.php/dav/"
                            << "Sin&cronizeaza acum"
                            << "Nu s-a gasit un portchei al sistemului (keyring): parola se cere o data la fiecare "
                               "pornire si se tine doar in memorie.";
}

void TestSyncWindow::pageShowsItsTextsWhole()
{
    QFETCH(QString, file);
    QFETCH(QString, example);
    QFETCH(QString, syncButton);
    QFETCH(QString, noKeyring);
    if (!file.isEmpty())
        addLanguage(file, readAll(QStringLiteral(CARNETIX_LANG_DATA "/") + file));
    TForm1 &w = open();
    w.sync()->setPasswordStore(std::make_unique<MemoryPasswordStore>(false));
    if (!file.isEmpty())
        languageItem(w, 1)->trigger();
    SyncPage *page = showSyncPage(w);
    QCOMPARE(page->example()->text().remove(QChar(0x2060)), example);
    QCOMPARE(page->syncButton()->text(), syncButton);
    QTRY_COMPARE(page->keyring()->text(), noKeyring);
    // The longest text the page shows below: a certificate's question.
    page->note()->setText(text(TextLine::SyncCertificateChanged));
    QTRY_VERIFY(page->note()->height() >= page->note()->heightForWidth(page->note()->width()));

    for (QWidget *child : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible())
            continue;
        const QByteArray name = child->metaObject()->className() + QByteArray(" ") + captionOf(child).toUtf8();
        QVERIFY2(page->rect().contains(child->geometry()), name.constData());
        if (auto *label = qobject_cast<QLabel *>(child)) {
            if (label->wordWrap())
                QVERIFY2(label->height() >= label->heightForWidth(label->width()), name.constData());
            else
                QVERIFY2(label->width() >= label->sizeHint().width(), name.constData());
        } else {
            QVERIFY2(child->width() >= child->sizeHint().width() || qobject_cast<QLineEdit *>(child)
                         || qobject_cast<QComboBox *>(child),
                     name.constData());
        }
    }
    TForm3 &settings = *m_forms->form3;
    QVERIFY(settings.rect().contains(QRect(page->mapTo(&settings, QPoint()), page->size())));
    QVERIFY(control<QPushButton>(settings, "Button1")->y() > control<QTabWidget>(settings, "Pages")->geometry().bottom());
}

// A new user fills in the page, finds the books and presses the page's
// button: the sync runs with what the page says, and the page tells when it
// ran and how it ended, also after a restart.
void TestSyncWindow::syncButtonSyncsWithWhatThePageSays()
{
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    const QString name = QStringLiteral("Buton%1").arg(++m_books);
    const QUrl book = m_radicale->newAddressBook(name);
    TForm1 &w = open(bookOf({{"Ana", "021"}}));
    w.sync()->setPasswordStore(std::make_unique<MemoryPasswordStore>(true));
    SyncPage *page = showSyncPage(w);
    QCOMPARE(page->lastSync()->text(), text(TextLine::SyncNever));
    chooseBook(page, name);
    if (QTest::currentTestFailed())
        return;

    QSignalSpy finished(w.sync(), &SyncController::finished);
    QTest::mouseClick(page->syncButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    const QString done = QStringLiteral("0 primite, 1 trimise, 0 sters");
    QCOMPARE(w.statusPanel(1), done);
    QVERIFY(m_dialogs->passwordRequests.isEmpty() && m_dialogs->informations.isEmpty());
    QCOMPARE(cardsIn(*m_radicale, book), 1);
    const QString shown = page->lastSync()->text();
    QVERIFY2(shown.startsWith(QStringLiteral("Ultima sincronizare: ")) && shown.endsWith(QStringLiteral(". ") + done),
             qPrintable(shown));
    const QByteArray file = readAll(syncSettingsPath(dataPath()));
    QVERIFY2(!file.contains(DavServer::Password), file.constData());
    const SyncSettings saved = loadSyncSettings(syncSettingsPath(dataPath()));
    QCOMPARE(QUrl(saved.addressBook).path(), book.path());
    QCOMPARE(saved.lastStatus, done);
    QVERIFY(qAbs(saved.lastSync.secsTo(QDateTime::currentDateTimeUtc())) < 120);

    m_forms.reset();
    TForm1 &again = open();
    QCOMPARE(again.sync()->page()->lastSync()->text(), shown);
}

// Nothing kept for the account: the password is asked once this run, and
// without a keyring the question says why it is asked again next run.
void TestSyncWindow::passwordAskedOncePerRun_data()
{
    QTest::addColumn<bool>("keyring");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("where");
    const QString account = QStringLiteral("ana@127.0.0.1");
    QTest::newRow("keyring") << true << text(TextLine::SyncPasswordPrompt).arg(account) << text(TextLine::SyncKeyring);
    QTest::newRow("no keyring") << false << text(TextLine::SyncPasswordNoKeyring).arg(account)
                                << text(TextLine::SyncNoKeyring);
}

void TestSyncWindow::passwordAskedOncePerRun()
{
    QFETCH(bool, keyring);
    QFETCH(QString, prompt);
    QFETCH(QString, where);
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    const QUrl book = m_radicale->newAddressBook(QStringLiteral("odata%1").arg(++m_books));
    configure(book);
    TForm1 &w = open(bookOf({{"Ana", "021"}}));
    w.sync()->setPasswordStore(std::make_unique<MemoryPasswordStore>(keyring));
    m_dialogs->passwordAnswer = QString::fromLatin1(DavServer::Password);
    QSignalSpy finished(w.sync(), &SyncController::finished);
    w.sync()->action()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    w.sync()->action()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
    QCOMPARE(m_dialogs->passwordRequests, QStringList{prompt});
    QCOMPARE(w.statusPanel(1), QStringLiteral("0 primite, 0 trimise, 0 sters"));
    QTRY_COMPARE(showSyncPage(w)->keyring()->text(), where);
}

// The program's own store on a desktop without a keyring (this test program
// has no session bus): it says so at once, the password is asked without a
// wait, and it is kept for the run only.
void TestSyncWindow::withoutKeyringTheStoreAnswersAtOnce()
{
    QVERIFY(noSessionBus);
    {
        KeychainPasswordStore store;
        std::optional<bool> keyring;
        store.findKeyring([&](bool present) { keyring = present; });
        QTRY_VERIFY_WITH_TIMEOUT(keyring.has_value(), 3000);
        QCOMPARE(*keyring, false);
        store.write(QStringLiteral("ana@dav.example.ro"), QStringLiteral("p"));
        std::optional<QString> read;
        store.read(QStringLiteral("ana@dav.example.ro"), [&](std::optional<QString> p) { read = p; });
        QCOMPARE(read, std::optional<QString>(QStringLiteral("p")));
    }

    FakeDav silent(nullptr);
    configure(silent.url(QStringLiteral("/ana/carte/")));
    TForm1 &w = open(bookOf({{"Ana", "021"}}));
    QElapsedTimer clock;
    clock.start();
    w.sync()->action()->trigger();
    // Well before a keyring's time-out of 5 s, even on a busy machine.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->passwordRequests.size(), 1, 3000);
    QVERIFY2(clock.elapsed() < 3000, QByteArray::number(clock.elapsed()).constData());
    QCOMPARE(m_dialogs->passwordRequests.front(), text(TextLine::SyncPasswordNoKeyring).arg(w.sync()->settings().passwordKey()));
    QTRY_COMPARE(showSyncPage(w)->keyring()->text(), text(TextLine::SyncNoKeyring));
}

// A server whose certificate does not verify: the question gives the reasons
// in the table's words; once the user trusted one, another is named as a
// changed certificate with both fingerprints, No the default; No keeps the
// old trust, on the page and in a sync.
void TestSyncWindow::certificateQuestionsInTheTablesWords()
{
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    QString fingerprint;
    DavServer *server = tlsServer(&fingerprint);
    QVERIFY(server);
    const QUrl book = server->newAddressBook(QStringLiteral("cert%1").arg(++m_books));
    const QString before = QStringLiteral("AB:CD:EF");

    // Never trusted: self-signed, in the page's language.
    TForm1 &w = open();
    SyncPage *page = showSyncPage(w);
    page->server()->setText(server->base().toString());
    page->user()->setText(QString::fromLatin1(DavServer::User));
    page->passwordEdit()->setText(QString::fromLatin1(DavServer::Password));
    QSignalSpy found(page, &SyncPage::findFinished);
    QTest::mouseClick(page->findButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 20000);
    QCOMPARE(page->note()->text(),
             text(TextLine::SyncCertificateUntrusted).arg(text(TextLine::SslSelfSigned), fingerprint));
    QVERIFY(page->trustButton()->isVisible());
    m_forms.reset();

    // Trusted another before: changed, on the page.
    configure(book, false, [&](SyncSettings &s) { s.trustedCertificate = before; });
    TForm1 &again = open(bookOf({{"Ana", "021"}}));
    auto store = std::make_unique<MemoryPasswordStore>(true);
    store->write(again.sync()->settings().passwordKey(), QString::fromLatin1(DavServer::Password));
    again.sync()->setPasswordStore(std::move(store));
    page = showSyncPage(again);
    page->passwordEdit()->setText(QString::fromLatin1(DavServer::Password));
    QSignalSpy foundAgain(page, &SyncPage::findFinished);
    QTest::mouseClick(page->findButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(foundAgain.count(), 1, 20000);
    const QString changed = text(TextLine::SyncCertificateChanged).arg(before, fingerprint);
    QCOMPARE(page->note()->text(), changed);
    m_dialogs->answer = false;
    QTest::mouseClick(page->trustButton(), Qt::LeftButton);
    QCOMPARE(m_dialogs->questionsDefaultNo, QStringList{changed});
    QVERIFY(m_dialogs->questions.isEmpty());
    QCOMPARE(page->settings().trustedCertificate, before);
    QTest::mouseClick(control<QPushButton>(*m_forms->form3, "Button1"), Qt::LeftButton);

    // ... and in a sync.
    QSignalSpy finished(again.sync(), &SyncController::finished);
    again.sync()->action()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(m_dialogs->questionsDefaultNo, (QStringList{changed, changed}));
    QCOMPARE(again.statusPanel(1), text(TextLine::SyncFailed).arg(text(TextLine::SyncCertificateRefused).arg(fingerprint)));
    QCOMPARE(loadSyncSettings(syncSettingsPath(dataPath())).trustedCertificate, before);

    // Yes trusts the new one: the sync that follows goes through.
    m_dialogs->answer = true;
    again.sync()->action()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 20000);
    QCOMPARE(loadSyncSettings(syncSettingsPath(dataPath())).trustedCertificate, fingerprint);
    QCOMPARE(again.statusPanel(1), QStringLiteral("0 primite, 1 trimise, 0 sters"));
}

// Sync set up with one server; the user types another and finds nothing
// there, or declines its certificate. What is kept is the new server with
// no book: never the new server with the old server's book.
void TestSyncWindow::failedOrDeclinedSearchLeavesNoMix_data()
{
    QTest::addColumn<bool>("certificate");
    QTest::newRow("search fails") << false;
    QTest::newRow("certificate declined") << true;
}

void TestSyncWindow::failedOrDeclinedSearchLeavesNoMix()
{
    QFETCH(bool, certificate);
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    const QUrl old = m_radicale->newAddressBook(QStringLiteral("vechi%1").arg(++m_books));
    FakeDav nothing([](const QByteArray &, const QByteArray &, const QByteArray &) { return FakeAnswer{404, {}, {}}; });
    QString fingerprint;
    DavServer *tls = certificate ? tlsServer(&fingerprint) : nullptr;
    const QString other = certificate ? tls->base().toString() : nothing.url(QStringLiteral("/")).toString();
    configure(old);
    TForm1 &w = open();
    SyncPage *page = showSyncPage(w);
    QVERIFY(page->addressBooks()->isEnabled());
    page->server()->setText(other);
    QVERIFY(!page->addressBooks()->isEnabled());
    page->passwordEdit()->setText(QString::fromLatin1(DavServer::Password));
    QSignalSpy found(page, &SyncPage::findFinished);
    QTest::mouseClick(page->findButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 20000);
    if (certificate) {
        m_dialogs->answer = false;
        QTest::mouseClick(page->trustButton(), Qt::LeftButton);
        QCOMPARE(m_dialogs->questions.size(), 1);
    }
    QCOMPARE(page->addressBooks()->count(), 0);
    QTest::mouseClick(control<QPushButton>(*m_forms->form3, "Button1"), Qt::LeftButton);

    const SyncSettings saved = loadSyncSettings(syncSettingsPath(dataPath()));
    QCOMPARE(saved.server, other);
    QVERIFY2(saved.addressBook.isEmpty(), qPrintable(saved.addressBook));
    QVERIFY(saved.trustedCertificate.isEmpty());
    QCOMPARE(w.sync()->settings(), saved);
    w.sync()->action()->trigger();
    QCOMPARE(m_dialogs->informations, QStringList{text(TextLine::SyncNotConfigured)});
}

// Chosen on the page: closing syncs once before the book is saved, for a
// few seconds at most; a server that does not answer holds the close up no
// longer, and the book is saved as always.
void TestSyncWindow::closingSyncsWhenChosen_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("bound");  // ms; ample where the server answers
    QTest::newRow("server answers") << false << 15000;
    QTest::newRow("server silent") << true << 1500;
}

void TestSyncWindow::closingSyncsWhenChosen()
{
    QFETCH(bool, silent);
    QFETCH(int, bound);
    if (!silent && m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    FakeDav quiet(nullptr);
    const QUrl book = silent ? quiet.url(QStringLiteral("/ana/carte/"))
                             : m_radicale->newAddressBook(QStringLiteral("inchidere%1").arg(++m_books));
    configure(book, false, [](SyncSettings &s) { s.atClose = true; });
    TForm1 &w = openWithPassword(bookOf({{"Ana", "021"}}), QString::fromLatin1(DavServer::Password));
    QVERIFY(showSyncPage(w)->atClose()->isChecked());
    m_forms->form3->hide();
    w.sync()->setCloseBound(bound);
    w.list()->setField(0, FieldPhone, "031");
    QElapsedTimer clock;
    clock.start();
    QVERIFY(w.close());
    const qint64 took = clock.elapsed();
    QVERIFY(!w.sync()->isRunning());
    QVERIFY(readAll(dataPath()).contains("031"));
    QVERIFY(m_dialogs->errors.isEmpty() && m_dialogs->warnings.isEmpty() && m_dialogs->questions.isEmpty());
    if (silent) {
        QVERIFY(!quiet.requests().isEmpty());
        QVERIFY2(took >= bound - 100 && took < bound + 3000, QByteArray::number(took).constData());
    } else {
        QCOMPARE(cardsIn(*m_radicale, book), 1);
        QCOMPARE(loadSyncState(syncStatePath(dataPath())).records.size(), std::size_t(1));
        QVERIFY2(took < bound, QByteArray::number(took).constData());
    }
}

// Every N minutes, when chosen: the syncs come on their own.
void TestSyncWindow::syncsAtIntervals()
{
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    const QUrl book = m_radicale->newAddressBook(QStringLiteral("interval%1").arg(++m_books));
    configure(book, false, [](SyncSettings &s) { s.everyMinutes = 2; });
    TForm1 &w = openWithPassword(bookOf({{"Ana", "021"}}), QString::fromLatin1(DavServer::Password));
    QCOMPARE(showSyncPage(w)->every()->value(), 2);
    QSignalSpy finished(w.sync(), &SyncController::finished);
    w.sync()->setSyncMinute(100);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
    QCOMPARE(cardsIn(*m_radicale, book), 1);
    QVERIFY(m_dialogs->passwordRequests.isEmpty());
    w.sync()->setSyncMinute(60000);
    QTRY_VERIFY_WITH_TIMEOUT(!w.sync()->isRunning(), 20000);
}

// The real box of a question whose Yes may do harm: Enter answers No.
void TestSyncWindow::changedCertificateBoxAnswersNoOnEnter()
{
    m_dialogs.reset();  // the program's own boxes
    QString shown;
    whenModal([&shown](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        shown = box->text();
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        QTest::keyClick(box, Qt::Key_Return);
    });
    const QString question = text(TextLine::SyncCertificateChanged).arg(QStringLiteral("AA:01"), QStringLiteral("BB:02"));
    QVERIFY(!Dialogs::current().questionDefaultNo(question));
    QCOMPARE(shown, question);
}

QTEST_MAIN(TestSyncWindow)
#include "tst_syncwindow.moc"
