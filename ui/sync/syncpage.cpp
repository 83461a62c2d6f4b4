#include "ui/sync/syncpage.h"

#include "sync/davclient.h"
#include "sync/discovery.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/sync/syncerrors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace carnetix {

SyncPage::SyncPage(QWidget *parent)
    : QWidget(parent)
    , m_serverLabel(new QLabel(this))
    , m_userLabel(new QLabel(this))
    , m_passwordLabel(new QLabel(this))
    , m_bookLabel(new QLabel(this))
    , m_server(new QLineEdit(this))
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_find(new QPushButton(this))
    , m_books(new QComboBox(this))
    , m_automatic(new QCheckBox(this))
    , m_trust(new QPushButton(this))
    , m_note(new QLabel(this))
    , m_client(new DavClient(this))
    , m_discovery(new Discovery(m_client, this))
{
    setObjectName(QStringLiteral("SyncPage"));
    m_password->setEchoMode(QLineEdit::Password);
    m_find->setAutoDefault(false);
    m_trust->setAutoDefault(false);
    m_trust->hide();
    m_note->setWordWrap(true);
    m_books->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 4);
    grid->setVerticalSpacing(4);
    grid->addWidget(m_serverLabel, 0, 0);
    grid->addWidget(m_server, 0, 1, 1, 2);
    grid->addWidget(m_userLabel, 1, 0);
    grid->addWidget(m_user, 1, 1, 1, 2);
    grid->addWidget(m_passwordLabel, 2, 0);
    grid->addWidget(m_password, 2, 1, 1, 2);
    grid->addWidget(m_bookLabel, 3, 0);
    grid->addWidget(m_books, 3, 1);
    grid->addWidget(m_find, 3, 2);
    grid->addWidget(m_automatic, 4, 0, 1, 3);
    grid->addWidget(m_note, 5, 0, 1, 3);
    grid->addWidget(m_trust, 6, 0, 1, 3, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(7, 1);

    setTexts(TextTable());
    connectGuarded(m_find, &QPushButton::clicked, this, [this] { findAddressBooks(); });
    connectGuarded(m_trust, &QPushButton::clicked, this, [this] { trustCertificate(); });
    connect(m_discovery, &Discovery::finished, this, [this] { guarded([this] { found(); }); });
}

SyncPage::~SyncPage() = default;

void SyncPage::setTexts(const TextTable &texts)
{
    namespace L = TextLine;
    m_texts = texts;
    m_serverLabel->setText(texts.text(L::SyncServer));
    m_userLabel->setText(texts.text(L::SyncUser));
    m_passwordLabel->setText(texts.text(L::SyncPassword));
    m_bookLabel->setText(texts.text(L::SyncBook));
    m_find->setText(texts.text(L::SyncFind));
    m_automatic->setText(texts.text(L::SyncAutomatic));
    m_trust->setText(texts.text(L::SyncTrust));
}

void SyncPage::load(const SyncSettings &settings)
{
    m_loaded = settings;
    m_trusted = settings.trustedCertificate;
    m_allowPlainHttp = settings.allowPlainHttp;
    m_server->setText(settings.server);
    m_user->setText(settings.user);
    m_password->clear();
    m_books->clear();
    if (settings.configured())
        m_books->addItem(settings.addressBookName, settings.addressBook);
    m_automatic->setChecked(settings.automatic);
    m_note->clear();
    m_trust->hide();
}

SyncSettings SyncPage::settings() const
{
    SyncSettings s;
    s.server = m_server->text().trimmed();
    s.user = m_user->text().trimmed();
    s.addressBook = m_books->currentData().toString();
    s.addressBookName = m_books->currentText();
    s.trustedCertificate = m_trusted;
    s.allowPlainHttp = m_allowPlainHttp;
    s.automatic = m_automatic->isChecked();
    return s;
}

QString SyncPage::password() const
{
    return m_password->text();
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
    m_client->setCredentials(m_user->text().trimmed(), m_password->text());
    m_client->setAllowPlainHttp(m_allowPlainHttp);
    m_client->setTrustedCertificate(m_trusted);
    m_trust->hide();
    m_note->setText(m_texts.text(TextLine::SyncRunning));
    m_find->setEnabled(false);
    m_discovery->start(m_server->text());
}

void SyncPage::found()
{
    m_find->setEnabled(true);
    const DavError &error = m_discovery->error();
    if (error) {
        m_note->setText(syncErrorText(error, m_texts));
        if (error.kind == DavError::Certificate) {
            m_refused = error.fingerprint;
            m_refusedReasons = error.sslErrors.join(QStringLiteral("; "));
            m_trust->show();
        }
        emit findFinished();
        return;
    }
    const QString chosen = m_books->currentData().toString();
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
    if (m_refused.isEmpty())
        return;
    if (!Dialogs::current().question(m_texts.text(TextLine::SyncCertificate).arg(m_refusedReasons, m_refused)))
        return;
    m_trusted = m_refused;
    m_refused.clear();
    findAddressBooks();
}

} // namespace carnetix
