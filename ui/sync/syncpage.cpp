#include "ui/sync/syncpage.h"

#include "sync/davclient.h"
#include "sync/discovery.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/sync/syncerrors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace carnetix {

namespace {

// A text that may be long: it wraps rather than being cut.
QLabel *wrapping(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Lines break between words only: an address stays whole on its line (a
// word joiner, which shows nothing, between each of its characters; a
// line may otherwise break after any '/').
QString unbrokenAddresses(const QString &text)
{
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.contains(QLatin1String("://")))
            continue;
        QString joined;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (i > 0)
                joined += QChar(0x2060);
            joined += word[i];
        }
        word = joined;
    }
    return words.join(QLatin1Char(' '));
}

bool sameServer(const QString &a, const QString &b)
{
    return serverUrlOf(a) == serverUrlOf(b);
}

// The scheme, host and port: what a certificate is shown for.
QUrl originOf(const QString &server)
{
    return serverUrlOf(server).adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                                        | QUrl::RemoveUserInfo);
}

} // namespace

SyncPage::SyncPage(QWidget *parent)
    : QWidget(parent)
    , m_serverLabel(new QLabel(this))
    , m_userLabel(new QLabel(this))
    , m_passwordLabel(new QLabel(this))
    , m_bookLabel(new QLabel(this))
    , m_everyLabel(new QLabel(this))
    , m_server(new QLineEdit(this))
    , m_example(wrapping(this))
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_keyring(wrapping(this))
    , m_find(new QPushButton(this))
    , m_books(new QComboBox(this))
    , m_syncNow(new QPushButton(this))
    , m_automatic(new QCheckBox(this))
    , m_every(new QSpinBox(this))
    , m_atClose(new QCheckBox(this))
    , m_last(wrapping(this))
    , m_trust(new QPushButton(this))
    , m_note(wrapping(this))
    , m_client(new DavClient(this))
    , m_discovery(new Discovery(m_client, this))
{
    setObjectName(QStringLiteral("SyncPage"));
    m_password->setEchoMode(QLineEdit::Password);
    for (QPushButton *b : {m_find, m_syncNow, m_trust})
        b->setAutoDefault(false);
    m_trust->hide();
    m_books->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_books->setMinimumContentsLength(8);
    m_every->setRange(0, MaxSyncMinutes);
    m_everyLabel->setBuddy(m_every);
    // A screen reader names each box by its label.
    m_serverLabel->setBuddy(m_server);
    m_userLabel->setBuddy(m_user);
    m_passwordLabel->setBuddy(m_password);
    m_bookLabel->setBuddy(m_books);
    // The example reads as a hint, not as a setting.
    m_example->setForegroundRole(QPalette::PlaceholderText);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 4);
    grid->setVerticalSpacing(4);
    int row = 0;
    grid->addWidget(m_serverLabel, row, 0);
    grid->addWidget(m_server, row++, 1, 1, 2);
    grid->addWidget(m_example, row++, 1, 1, 2);
    grid->addWidget(m_userLabel, row, 0);
    grid->addWidget(m_user, row++, 1, 1, 2);
    grid->addWidget(m_passwordLabel, row, 0);
    grid->addWidget(m_password, row, 1);
    grid->addWidget(m_find, row++, 2);
    grid->addWidget(m_keyring, row++, 1, 1, 2);
    grid->addWidget(m_bookLabel, row, 0);
    grid->addWidget(m_books, row, 1);
    grid->addWidget(m_syncNow, row++, 2);
    grid->addWidget(m_automatic, row++, 0, 1, 3);
    auto *every = new QHBoxLayout;
    every->setSpacing(6);
    every->addWidget(m_everyLabel);
    every->addWidget(m_every);
    every->addStretch(1);
    grid->addLayout(every, row++, 0, 1, 3);
    grid->addWidget(m_atClose, row++, 0, 1, 3);
    grid->addWidget(m_last, row++, 0, 1, 3);
    grid->addWidget(m_note, row++, 0, 1, 3);
    grid->addWidget(m_trust, row++, 0, 1, 3, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);

    setTexts(TextTable());
    connectGuarded(m_find, &QPushButton::clicked, this, [this] { findAddressBooks(); });
    connectGuarded(m_trust, &QPushButton::clicked, this, [this] { trustCertificate(); });
    connect(m_syncNow, &QPushButton::clicked, this, &SyncPage::syncWanted);
    connect(m_discovery, &Discovery::finished, this, [this] { guarded([this] { found(); }); });
    // Books found with another server or user are not offered for this one.
    for (QLineEdit *box : {m_server, m_user})
        connect(box, &QLineEdit::textChanged, this, [this] { m_books->setEnabled(booksMatchBoxes()); });
}

SyncPage::~SyncPage() = default;

void SyncPage::setTexts(const TextTable &texts)
{
    namespace L = TextLine;
    m_texts = texts;
    m_serverLabel->setText(texts.text(L::SyncServer));
    m_example->setText(unbrokenAddresses(texts.text(L::SyncServerExample)));
    m_userLabel->setText(texts.text(L::SyncUser));
    m_passwordLabel->setText(texts.text(L::SyncPassword));
    m_bookLabel->setText(texts.text(L::SyncBook));
    m_find->setText(texts.text(L::SyncFind));
    m_syncNow->setText(texts.text(L::SyncItem));
    m_automatic->setText(texts.text(L::SyncAutomatic));
    m_everyLabel->setText(texts.text(L::SyncEvery));
    m_every->setSpecialValueText(texts.text(L::SyncEveryOff));
    m_every->setSuffix(texts.text(L::SyncMinutes));
    m_atClose->setText(texts.text(L::SyncAtClose));
    m_trust->setText(texts.text(L::SyncTrust));
    if (m_keyringKnown >= 0)
        setKeyring(m_keyringKnown == 1);
    if (m_syncNow->isEnabled())
        showLastSync();
    else
        setSyncRunning(true);
}

void SyncPage::load(const SyncSettings &settings)
{
    m_loaded = settings;
    m_trusted = settings.trustedCertificate;
    m_trustedFor = originOf(settings.server);
    m_allowPlainHttp = settings.allowPlainHttp;
    m_booksServer = settings.server;
    m_booksUser = settings.user;
    {
        // The boxes and the books change together here.
        const QSignalBlocker quiet(m_books);
        m_server->setText(settings.server);
        m_user->setText(settings.user);
        m_books->clear();
        if (settings.configured())
            m_books->addItem(settings.addressBookName, settings.addressBook);
    }
    m_books->setEnabled(true);
    m_password->clear();
    m_automatic->setChecked(settings.automatic);
    m_every->setValue(settings.everyMinutes);
    m_atClose->setChecked(settings.atClose);
    m_note->clear();
    m_trust->hide();
    m_refused = DavError();
    showLastSync();
}

bool SyncPage::booksMatchBoxes() const
{
    return sameServer(m_server->text(), m_booksServer) && m_user->text().trimmed() == m_booksUser.trimmed();
}

QString SyncPage::trustedHere() const
{
    return originOf(m_server->text()) == m_trustedFor ? m_trusted : QString();
}

SyncSettings SyncPage::settings() const
{
    SyncSettings s;
    s.server = m_server->text().trimmed();
    s.user = m_user->text().trimmed();
    if (booksMatchBoxes() && m_books->currentIndex() >= 0) {
        s.addressBook = m_books->currentData().toString();
        s.addressBookName = m_books->currentText();
    }
    s.trustedCertificate = trustedHere();
    s.allowPlainHttp = m_allowPlainHttp;
    s.automatic = m_automatic->isChecked();
    s.atClose = m_atClose->isChecked();
    s.everyMinutes = m_every->value();
    s.lastSync = m_loaded.lastSync;
    s.lastStatus = m_loaded.lastStatus;
    return s;
}

QString SyncPage::password() const
{
    return m_password->text();
}

void SyncPage::setKeyring(bool present)
{
    m_keyringKnown = present ? 1 : 0;
    m_keyring->setText(m_texts.text(present ? TextLine::SyncKeyring : TextLine::SyncNoKeyring));
}

void SyncPage::setLastSync(const QDateTime &when, const QString &status)
{
    m_loaded.lastSync = when;
    m_loaded.lastStatus = status;
    showLastSync();
}

void SyncPage::showLastSync()
{
    namespace L = TextLine;
    if (!m_loaded.lastSync.isValid()) {
        m_last->setText(m_texts.text(L::SyncNever));
        return;
    }
    // Digits only: the same in every language.
    const QString when = m_loaded.lastSync.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    m_last->setText(m_texts.text(L::SyncLast).arg(when, m_loaded.lastStatus));
}

void SyncPage::setSyncRunning(bool running)
{
    m_syncNow->setEnabled(!running);
    if (running)
        m_last->setText(m_texts.text(TextLine::SyncRunning));
    else
        showLastSync();
}

void SyncPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit shown();
}

bool SyncPage::isFinding() const
{
    return m_discovery->isRunning();
}

void SyncPage::findAddressBooks()
{
    if (m_discovery->isRunning())
        return;
    const QUrl url = serverUrlOf(m_server->text());
    // Plain http to another machine only once the user has been told.
    if (url.isValid() && !isAllowedServerUrl(url, false) && isAllowedServerUrl(url, true) && !m_allowPlainHttp) {
        if (!Dialogs::current().question(m_texts.text(TextLine::SyncPlainHttp).arg(url.toDisplayString())))
            return;
        m_allowPlainHttp = true;
    }
    m_searchServer = m_server->text().trimmed();
    m_searchUser = m_user->text().trimmed();
    if (!booksMatchBoxes())
        m_books->clear();  // another server's books: none is chosen now
    m_client->setCredentials(m_searchUser, m_password->text());
    m_client->setAllowPlainHttp(m_allowPlainHttp);
    m_client->setTrustedCertificate(m_trusted);
    m_trust->hide();
    m_note->setText(m_texts.text(TextLine::SyncRunning));
    m_find->setEnabled(false);
    m_discovery->start(m_searchServer);
}

void SyncPage::found()
{
    m_find->setEnabled(true);
    const DavError &error = m_discovery->error();
    if (error) {
        if (error.kind == DavError::Certificate) {
            m_refused = error;
            m_note->setText(certificateQuestion(error, trustedHere(), m_texts));
            m_trust->show();
        } else {
            m_note->setText(syncErrorText(error, m_texts));
        }
        emit findFinished();
        return;
    }
    const QString chosen = m_books->currentData().toString();
    m_booksServer = m_searchServer;
    m_booksUser = m_searchUser;
    m_books->setEnabled(booksMatchBoxes());
    m_books->clear();
    for (const AddressBookInfo &book : m_discovery->addressBooks())
        m_books->addItem(book.name, book.url.toString());
    const int again = m_books->findData(chosen);
    m_books->setCurrentIndex(again >= 0 ? again : 0);
    m_note->setText(m_texts.text(TextLine::SyncFound).arg(m_books->count()));
    emit findFinished();
}

void SyncPage::trustCertificate()
{
    if (m_refused.fingerprint.isEmpty())
        return;
    if (!askAboutCertificate(m_refused, trustedHere(), m_texts))
        return;
    m_trusted = m_refused.fingerprint;
    m_trustedFor = originOf(m_searchServer);
    m_refused = DavError();
    findAddressBooks();
}

} // namespace carnetix
