/*
 * Searches a server for address books as a chain of PROPFIND requests, one at a time. start()
 * queues the places to look; probeNext() takes the next, probe() asks it and probed() decides: a
 * book ends the search, a home set goes to list(), a principal is probed in turn, and anything
 * else returns to probeNext(). Each path ends in finish(), which stores the outcome and emits the
 * signal.
 */
#include "sync/discovery.h"

#include "sync/davxml.h"

#include <QTimer>
#include <algorithm>

namespace carnetix {

namespace {

// Guards against servers whose principals point at each other.
constexpr int MaxProbes = 8;

// A failure that another address of the same server would repeat.
bool endsDiscovery(const DavError &e)
{
    // Kinds left to the default, such as NotFound or Forbidden, concern one address only, so the
    // next candidate is still worth asking.
    switch (e.kind) {
    case DavError::WrongPassword:
    case DavError::Connection:
    case DavError::Timeout:
    case DavError::Cancelled:
    case DavError::Insecure:
    case DavError::Certificate:
    case DavError::TooLarge:
    case DavError::Cut:
    case DavError::NoTls:
        return true;
    default:
        return false;
    }
}

QString lastSegment(const QUrl &url)
{
    // "/dav/contacts/" gives "contacts"; "/" gives an empty string.
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QUrl asCollection(QUrl url)
{
    // Relative hrefs resolve against the last '/': "a.vcf" on "/dav/book" would become
    // "/dav/a.vcf", on "/dav/book/" it stays inside the book.
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

// The response about the resource asked for; servers answer with its href,
// or with the one after a redirect.
const dav::Resource *resourceOf(const dav::MultiStatus &status, const QUrl &url)
{
    const QString key = dav::hrefKey(url.path(QUrl::FullyEncoded));
    for (const dav::Resource &r : status.resources) {
        const QString own = dav::hrefKey(r.href);
        // A missing or extra final '/' still matches. With no match the first response is taken;
        // null means there were none. The pointer is into status and lives no longer than it.
        if (own == key || own + QLatin1Char('/') == key || own == key + QLatin1Char('/'))
            return &r;
    }
    return status.resources.empty() ? nullptr : &status.resources.front();
}

} // namespace

QUrl serverUrlOf(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    // The scheme is added first because fromUserInput() would pick http for a bare host name.
    QUrl url = QUrl::fromUserInput(text.contains(QLatin1String("://")) ? text : QStringLiteral("https://") + text);
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    return url;
}

Discovery::Discovery(DavClient *client, QObject *parent) : QObject(parent), m_client(client) {}

// Call it only when no search is running: the lists are cleared, but requests already sent are not
// cancelled, and their replies would mix into the new search.
void Discovery::start(const QString &address)
{
    m_books.clear();
    m_probed.clear();
    m_candidates.clear();
    m_error = DavError();
    m_firstError = DavError();
    m_running = true;
    const QUrl url = serverUrlOf(address);
    if (!url.isValid() || url.host().isEmpty()) {
        // Answered after returning, as every other outcome.
        QTimer::singleShot(0, this, [this] { finish({DavError::NotFound, 0}); });
        return;
    }
    QUrl root = url;
    root.setPath(QStringLiteral("/"));
    root.setQuery(QString());
    root.setFragment(QString());
    if (url.path() != QLatin1String("/"))
        m_candidates.push_back(url);
    m_candidates.push_back(root.resolved(QUrl(QStringLiteral("/.well-known/carddav"))));
    m_candidates.push_back(root);
    probeNext();
}

void Discovery::cancel()
{
    // Does not finish here: the request answers Cancelled, which reaches finish() through probed()
    // or listed(). Other requests on the same client are cancelled too.
    if (m_running)
        m_client->cancelAll();
}

void Discovery::probeNext()
{
    if (m_candidates.empty()) {
        // An earlier failure explains more than NoAddressBook, which is left for when every
        // candidate answered without leading to a book.
        if (m_firstError)
            return finish(m_firstError);
        return finish({DavError::NoAddressBook, 0});
    }
    const QUrl next = m_candidates.front();
    m_candidates.erase(m_candidates.begin());
    probe(next);
}

void Discovery::probe(const QUrl &url)
{
    // A principal that leads back to a probed URL moves on to the next candidate. This ends, since
    // each probeNext() uses one up.
    if (int(m_probed.size()) >= MaxProbes || std::find(m_probed.begin(), m_probed.end(), url) != m_probed.end())
        return probeNext();
    m_probed.push_back(url);
    // The callback holds a bare this, so the object has to live until the client has answered.
    m_client->propfind(url, 0, dav::discoveryBody(), [this](const DavReply &reply) { probed(reply); });
}

void Discovery::probed(const DavReply &reply)
{
    if (reply.error) {
        if (endsDiscovery(reply.error))
            return finish(reply.error);
        if (!m_firstError)
            m_firstError = reply.error;
        return probeNext();
    }
    const dav::Resource *r = resourceOf(reply.multistatus, reply.url);
    if (!r)
        return probeNext();
    if (r->addressBook) {
        const QUrl book = asCollection(reply.url);
        m_books.push_back({book, r->displayName.isEmpty() ? lastSegment(book) : r->displayName});
        return finish();
    }
    // Every hop stays on the server that answered, which is the one the
    // user named: another would be given the password.
    if (!r->homeSet.isEmpty()) {
        const QUrl home = asCollection(reply.url.resolved(QUrl(r->homeSet)));
        if (sameOrigin(home, reply.url))
            return list(home);
    }
    if (!r->principal.isEmpty()) {
        const QUrl principal = reply.url.resolved(QUrl(r->principal));
        // m_probed holds URLs as requested, before redirects, so a principal that is the very page
        // that answered has to be caught here.
        if (principal != reply.url && sameOrigin(principal, reply.url))
            return probe(principal);
    }
    probeNext();
}

void Discovery::list(const QUrl &home)
{
    m_client->propfind(home, 1, dav::discoveryBody(), [this, home](const DavReply &reply) { listed(home, reply); });
}

void Discovery::listed(const QUrl &home, const DavReply &reply)
{
    // Final, unlike a failed probe: the account's home is known by now, so the remaining
    // candidates are not tried.
    if (reply.error)
        return finish(reply.error);
    for (const dav::Resource &r : reply.multistatus.resources) {
        // With depth 1 the home itself is among the responses; it drops out here unless it is an
        // address book.
        if (!r.addressBook || r.status / 100 != 2)
            continue;
        const QUrl book = asCollection(reply.url.resolved(QUrl(r.href)));
        if (!sameOrigin(book, reply.url))
            continue;
        m_books.push_back({book, r.displayName.isEmpty() ? lastSegment(book) : r.displayName});
    }
    std::sort(m_books.begin(), m_books.end(), [](const AddressBookInfo &a, const AddressBookInfo &b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    if (m_books.empty())
        return finish({DavError::NoAddressBook, 0, home.toDisplayString()});
    finish();
}

void Discovery::finish(const DavError &error)
{
    m_error = error;
    // Cleared before the signal, and nothing is touched after it, so a slot may call start()
    // again.
    m_running = false;
    emit finished();
}

} // namespace carnetix
