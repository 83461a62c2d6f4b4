// One sync: list what changed on the server, pair the book's entries with
// the remembered cards, fetch the cards that matter, decide each entry, send
// the changes, and only then hand back the book and the state.
#include "sync/syncengine.h"

#include "core/codepage.h"
#include "io/vcard.h"
#include "sync/matching.h"
#include "sync/merge.h"

#include <QSet>
#include <QUuid>

namespace carnetix {

namespace {

constexpr int MultigetBatch = 100;
// Qt opens at most six connections to one server; more would wait inside
// it with their time-out running.
constexpr int MaxInFlight = 6;

bool isFatal(const DavError &e)
{
    return e.kind == DavError::WrongPassword || e.kind == DavError::Connection || e.kind == DavError::Timeout
        || e.kind == DavError::Cancelled || e.kind == DavError::ServerFull || e.kind == DavError::Insecure
        || e.kind == DavError::Redirected || e.kind == DavError::Certificate || e.kind == DavError::TooLarge
        || e.kind == DavError::Deadline || e.kind == DavError::Cut || e.kind == DavError::NoTls;
}

// What a refusal of one card means for the rest of the sync.
enum class Refusal {
    Fatal,     // nothing more goes out: the server, the account or the network
    Conflict,  // the card changed or went meanwhile: fetch it and decide anew
    Card,      // this card only: it stays here and is sent again next time
};

Refusal refusalOf(const DavError &e)
{
    if (isFatal(e))
        return Refusal::Fatal;
    if (e.kind == DavError::Changed || e.kind == DavError::NotFound)
        return Refusal::Conflict;
    return Refusal::Card;
}

bool isEmptyEntry(const TPhoneEntry &e)
{
    for (const std::string &f : e.fields)
        if (!f.empty())
            return false;
    return true;
}

std::vector<int> identityOrigin(std::size_t n)
{
    std::vector<int> origin(n);
    for (std::size_t i = 0; i < n; ++i)
        origin[i] = int(i);
    return origin;
}

} // namespace

struct SyncEngine::Item {
    int entry = -1;   // in the book; -1: not there
    int record = -1;  // in the old state; -1: not synced before
    QString href, uid, etag;
    Server server = Server::Absent;
    std::string card;
    TPhoneEntry serverFields;

    enum class Op { None, Put, PutNew, Delete } op = Op::None;
    std::string outCard;
    std::optional<TPhoneEntry> result;  // in the book after; nullopt: not there
    bool changesBook = false;
    bool keepRecord = false;
    TPhoneEntry synced;
    std::vector<int> conflicts;
    bool retried = false;
    bool sent = false;
    bool missed = false;  // its card could not be fetched: left as it was
};

SyncEngine::SyncEngine(DavClient *client, QObject *parent) : QObject(parent), m_client(client) {}

SyncEngine::~SyncEngine() = default;

void SyncEngine::start(const QUrl &addressBook, std::vector<TPhoneEntry> entries, SyncState state)
{
    m_book = addressBook;
    if (!m_book.path().endsWith(QLatin1Char('/')))
        m_book.setPath(m_book.path() + QLatin1Char('/'));
    m_bookKey = dav::hrefKey(m_book.path(QUrl::FullyEncoded));
    m_entries = std::move(entries);
    // Another address book's cards say nothing about this one.
    if (state.addressBook != m_book.toString())
        state = SyncState{m_book.toString(), {}, {}};
    m_old = std::move(state);
    m_items.clear();
    m_ops.clear();
    m_nextOp = 0;
    m_inFlight = 0;
    m_opError.reset();
    m_listed.clear();
    m_newToken.clear();
    m_fullListing = false;
    m_missedCards = false;
    m_waitingForAnswer = false;
    m_outcome = SyncOutcome();
    // A card remembered at an address outside the book (taken from a
    // listing before such hrefs were refused) is forgotten: its entry goes
    // to the book as a new card.
    const auto outside = std::remove_if(m_old.records.begin(), m_old.records.end(),
                                        [this](const SyncRecord &r) { return !isInCollection(m_book, urlOf(r.href)); });
    m_outcome.skipped += int(m_old.records.end() - outside);
    m_old.records.erase(outside, m_old.records.end());
    m_running = true;
    listChanges(true);
}

void SyncEngine::cancel()
{
    if (!m_running)
        return;
    if (m_waitingForAnswer) {
        answerDeletions(false);
        return;
    }
    m_client->cancelAll();
}

bool SyncEngine::isTheBook(const QString &key) const
{
    return key == m_bookKey || key + QLatin1Char('/') == m_bookKey;
}

QUrl SyncEngine::urlOf(const QString &href) const
{
    return m_book.resolved(QUrl(href));
}

QString SyncEngine::newHref(QString *uid) const
{
    *uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return m_book.path(QUrl::FullyEncoded) + *uid + QStringLiteral(".vcf");
}

void SyncEngine::listChanges(bool withSyncCollection)
{
    if (withSyncCollection)
        m_client->report(m_book, 0, dav::syncCollectionBody(m_old.syncToken),
                         [this](const DavReply &r) { listed(r, true); });
    else
        m_client->propfind(m_book, 1, dav::etagsBody(), [this](const DavReply &r) { listed(r, false); });
}

void SyncEngine::listed(const DavReply &reply, bool bySyncCollection)
{
    if (reply.error) {
        // A server without sync-collection, or one that forgot the token:
        // every card's ETag tells the same.
        if (bySyncCollection && !isFatal(reply.error))
            return listChanges(false);
        return finishWithError(reply.error);
    }
    const dav::MultiStatus &status = reply.multistatus;
    m_fullListing = !bySyncCollection || m_old.syncToken.isEmpty();
    m_newToken = bySyncCollection ? status.syncToken : QString();
    for (const dav::Resource &r : status.resources) {
        const QString key = dav::hrefKey(r.href);
        if (isTheBook(key) || r.collection)
            continue;
        // Only the book's own cards: a request to any other address would
        // carry the password there.
        if (!isInCollection(m_book, urlOf(r.href))) {
            ++m_outcome.skipped;
            continue;
        }
        const bool gone = r.status == 404 || r.status == 410;
        if (!gone && r.status / 100 != 2)
            continue;
        m_listed.insert(key, Listed{r.href, r.etag, gone});
    }
    buildItems();
}

void SyncEngine::buildItems()
{
    std::vector<const TPhoneEntry *> synced;
    synced.reserve(m_old.records.size());
    for (const SyncRecord &r : m_old.records)
        synced.push_back(&r.synced);
    const Pairing pairing = pairEntries(m_entries, synced);

    QSet<QString> known;
    known.reserve(qsizetype(m_old.records.size()));
    m_items.reserve(m_old.records.size() + m_entries.size() + std::size_t(m_listed.size()));
    std::vector<int> toFetch;
    for (int r = 0; r < int(m_old.records.size()); ++r) {
        const SyncRecord &record = m_old.records[r];
        Item item;
        item.record = r;
        item.entry = pairing.entryOfRecord[r];
        item.href = record.href;
        item.uid = record.uid;
        item.etag = record.etag;
        const QString key = dav::hrefKey(record.href);
        known.insert(key);
        const auto listed = m_listed.constFind(key);
        if (listed == m_listed.cend())
            item.server = m_fullListing ? Server::Gone : Server::Unchanged;
        else if (listed->gone)
            item.server = Server::Gone;
        else if (listed->etag.isEmpty() || listed->etag != record.etag)
            item.server = Server::Changed;
        else
            item.server = Server::Unchanged;
        const bool editedHere = item.entry >= 0 && m_entries[item.entry] != record.synced;
        if (item.server == Server::Changed || (item.server == Server::Unchanged && editedHere))
            toFetch.push_back(int(m_items.size()));
        m_items.push_back(std::move(item));
    }
    for (int e = 0; e < int(m_entries.size()); ++e)
        if (pairing.recordOfEntry[e] < 0) {
            Item item;
            item.entry = e;
            m_items.push_back(std::move(item));
        }
    for (auto it = m_listed.cbegin(); it != m_listed.cend(); ++it)
        if (!it->gone && !known.contains(it.key())) {
            Item item;
            item.href = it->href;
            item.server = Server::Changed;
            toFetch.push_back(int(m_items.size()));
            m_items.push_back(std::move(item));
        }
    fetchCards(std::move(toFetch), [this](const DavError *error) {
        if (error)
            return finishWithError(*error);
        pairNewOnBothSides();
        planAll();
    });
}

void SyncEngine::fetchCards(std::vector<int> items, Fetched then)
{
    if (items.empty())
        return then(nullptr);
    const std::size_t n = std::min<std::size_t>(MultigetBatch, items.size());
    std::vector<int> batch(items.begin(), items.begin() + std::ptrdiff_t(n));
    std::vector<int> rest(items.begin() + std::ptrdiff_t(n), items.end());
    QStringList hrefs;
    for (int i : batch)
        hrefs << m_items[i].href;
    m_client->report(m_book, 1, dav::multigetBody(hrefs),
                     [this, batch = std::move(batch), rest = std::move(rest), then = std::move(then)](
                         const DavReply &reply) mutable { fetchedBatch(reply, batch, std::move(rest), std::move(then)); });
}

void SyncEngine::fetchedBatch(const DavReply &reply, const std::vector<int> &batch, std::vector<int> rest, Fetched then)
{
    if (reply.error && isFatal(reply.error))
        return then(&reply.error);
    if (reply.error) {
        // An answer that cannot be read costs only its own cards, this time.
        for (int i : batch)
            m_items[i].missed = true;
        m_missedCards = true;
        return fetchCards(std::move(rest), std::move(then));
    }
    const dav::MultiStatus &status = reply.multistatus;
    QHash<QString, const dav::Resource *> byKey;
    for (const dav::Resource &r : status.resources)
        if (r.status / 100 == 2 && !r.addressData.isEmpty())
            byKey.insert(dav::hrefKey(r.href), &r);
    for (int i : batch) {
        Item &item = m_items[i];
        const dav::Resource *r = byKey.value(dav::hrefKey(item.href));
        if (!r) {
            item.server = item.record >= 0 ? Server::Gone : Server::Absent;
            continue;
        }
        item.card = r->addressData.toStdString();
        item.etag = r->etag;
        const ContactRead read = readVCards(item.card, nullptr, m_labels.note);
        item.serverFields = read.entries.empty() ? TPhoneEntry() : read.entries.front();
        if (item.record >= 0 && item.server == Server::Changed
            && item.serverFields == withoutKept(m_old.records[item.record].synced, m_labels))
            item.server = Server::Unchanged;  // only its ETag moved (a property the book does not show)
    }
    fetchCards(std::move(rest), std::move(then));
}

// The same contact new on both sides (a first sync of two copies of one
// book) becomes one pair, not two of each.
void SyncEngine::pairNewOnBothSides()
{
    QMultiHash<QByteArray, std::size_t> newHere;
    auto keyOf = [](const TPhoneEntry &e) {
        QByteArray key;
        for (const std::string &f : e.fields)
            key += QByteArray::number(qsizetype(f.size())) + ':' + QByteArray::fromStdString(f);
        return key;
    };
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].record < 0 && m_items[i].entry >= 0)
            newHere.insert(keyOf(m_entries[m_items[i].entry]), i);
    for (Item &server : m_items) {
        if (server.record >= 0 || server.entry >= 0 || server.server != Server::Changed || server.missed)
            continue;
        const auto match = newHere.find(keyOf(server.serverFields));
        if (match == newHere.end())
            continue;
        Item &here = m_items[match.value()];
        newHere.erase(match);
        here.href = server.href;
        here.etag = server.etag;
        here.card = std::move(server.card);
        here.serverFields = server.serverFields;
        here.server = Server::Unchanged;
        server.server = Server::Absent;  // now nothing
    }
}

void SyncEngine::planItem(Item &item)
{
    item.op = Item::Op::None;
    item.result.reset();
    item.changesBook = false;
    item.keepRecord = false;
    item.conflicts.clear();
    const TPhoneEntry *base = item.record >= 0 ? &m_old.records[item.record].synced : nullptr;
    const TPhoneEntry *local = item.entry >= 0 ? &m_entries[item.entry] : nullptr;
    auto keep = [&](const TPhoneEntry &synced) {
        item.keepRecord = true;
        item.synced = synced;
    };
    // What goes to the server is the entry without the values kept from
    // conflicts: they are the book's notes about the server, not the card's.
    auto putNew = [&](const TPhoneEntry &entry) {
        if (item.href.isEmpty() || item.record < 0)
            item.href = newHref(&item.uid);
        if (item.uid.isEmpty())
            item.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item.op = Item::Op::PutNew;
        item.outCard = vcardCard(withoutKept(entry, m_labels), item.uid.toStdString(), VCardVersion::V30);
        item.etag.clear();
        keep(entry);
    };
    // The book holds `entry`; the server gets it where its card differs.
    auto putOver = [&](const TPhoneEntry &entry) {
        const TPhoneEntry out = withoutKept(entry, m_labels);
        if (out != item.serverFields) {
            item.op = Item::Op::Put;
            item.outCard = editVCardFields(item.card, out, m_labels.note);
        }
        keep(entry);
    };

    if (item.missed) {
        // Its card did not arrive: the entry and what is remembered of it
        // stay as they were until a sync that gets it.
        if (local)
            item.result = *local;
        if (base) {
            keep(*base);
            item.etag = m_old.records[item.record].etag;
        }
        return;
    }
    if (base && local) {
        item.result = *local;
        if (item.server == Server::Unchanged) {
            keep(*base);
            if (*local != *base)
                putOver(*local);
        } else if (item.server == Server::Changed) {
            const Merged merged = mergeEntry(*base, *local, item.serverFields, m_labels);
            item.result = merged.entry;
            item.conflicts = merged.conflicts;
            item.changesBook = merged.entry != *local;
            putOver(merged.entry);
        } else if (*local != *base) {
            putNew(*local);  // deleted there, edited here: nothing is lost
        } else {
            item.result.reset();
            item.changesBook = true;
        }
    } else if (base) {  // deleted here
        if (item.server == Server::Unchanged) {
            item.op = Item::Op::Delete;
        } else if (item.server == Server::Changed && !isEmptyEntry(item.serverFields)) {
            item.result = item.serverFields;  // edited there: it comes back
            item.changesBook = true;
            keep(item.serverFields);
        }
    } else if (local) {  // new here
        item.result = *local;
        if (item.server == Server::Unchanged)
            keep(*local);  // the same card was new on the server
        else
            putNew(*local);
    } else if (item.server == Server::Changed && !isEmptyEntry(item.serverFields)) {  // new there
        item.result = item.serverFields;
        item.changesBook = true;
        keep(item.serverFields);
    }
}

void SyncEngine::planAll()
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        Item &item = m_items[i];
        planItem(item);
        if (item.op != Item::Op::None)
            m_ops.push_back(i);
    }
    if (m_ops.empty())
        return askOrRun();
    checkWritable();
}

// A book shared read-only refuses every card; asked first, it syncs one way
// without a request per card. A server that does not say is tried.
void SyncEngine::checkWritable()
{
    m_client->propfind(m_book, 0, dav::privilegesBody(), [this](const DavReply &reply) {
        if (reply.error && isFatal(reply.error))
            return finishWithError(reply.error);
        for (const dav::Resource &r : reply.multistatus.resources) {
            if (!reply.error && isTheBook(dav::hrefKey(r.href)) && r.privilegesKnown && !r.writable) {
                m_outcome.readOnly = true;
                for (std::size_t i : m_ops)
                    holdBack(m_items[i]);
                m_ops.clear();
            }
        }
        askOrRun();
    });
}

void SyncEngine::askOrRun()
{
    int fromBook = 0, fromServer = 0;
    for (const Item &item : m_items) {
        fromBook += item.entry >= 0 && !item.result ? 1 : 0;
        fromServer += item.op == Item::Op::Delete ? 1 : 0;
    }
    auto tooMany = [](int deletions, std::size_t side) {
        return deletions > QuietDeletions && std::size_t(deletions) * 10 > side;
    };
    if (tooMany(fromBook, m_entries.size()) || tooMany(fromServer, m_old.records.size())) {
        m_waitingForAnswer = true;
        emit deletionsToConfirm(fromBook, fromServer);
        return;
    }
    runOps();
}

void SyncEngine::answerDeletions(bool go)
{
    if (!m_waitingForAnswer)
        return;
    m_waitingForAnswer = false;
    if (go)
        return runOps();
    m_outcome.entries = std::move(m_entries);
    m_outcome.origin = identityOrigin(m_outcome.entries.size());
    m_outcome.state = std::move(m_old);
    m_outcome.declined = true;
    m_running = false;
    emit finished();
}

// A few requests at once: the server's time per card is most of a first
// sync. After a fault no new request goes out, and the sync ends once those
// already sent have answered, so the state learns every card that did reach
// the server.
void SyncEngine::runOps()
{
    while (!m_opError && m_inFlight < MaxInFlight && m_nextOp < m_ops.size())
        sendOp(m_nextOp++);
    if (m_inFlight > 0 || (!m_opError && m_nextOp < m_ops.size()))
        return;
    if (m_opError)
        return finishWithError(*m_opError);
    finishOk();
}

void SyncEngine::sendOp(std::size_t index)
{
    Item &item = m_items[m_ops[index]];
    if (item.op == Item::Op::None)
        return;  // decided anew: nothing left to send
    ++m_inFlight;
    auto done = [this, index](const DavReply &reply) { opDone(index, reply); };
    const QUrl url = urlOf(item.href);
    switch (item.op) {
    case Item::Op::Put: m_client->put(url, QByteArray::fromStdString(item.outCard), item.etag, done); break;
    case Item::Op::PutNew: m_client->put(url, QByteArray::fromStdString(item.outCard), QString(), done); break;
    case Item::Op::Delete: m_client->remove(url, item.etag, done); break;
    case Item::Op::None: break;
    }
}

void SyncEngine::opDone(std::size_t index, const DavReply &reply)
{
    --m_inFlight;
    Item &item = m_items[m_ops[index]];
    const DavError::Kind kind = reply.error.kind;
    if (kind == DavError::None || (item.op == Item::Op::Delete && kind == DavError::NotFound)) {
        item.sent = true;
        item.etag = reply.etag;
        return runOps();
    }
    const Refusal refusal = refusalOf(reply.error);
    if (refusal == Refusal::Fatal)
        return failOp(reply.error);
    // Changed on the server since it was fetched: fetch it again and decide
    // anew, once.
    if (refusal == Refusal::Conflict && !item.retried && !m_opError) {
        item.retried = true;
        if (item.op == Item::Op::PutNew && item.record < 0) {
            item.href.clear();  // a card of that name exists: another name
            planItem(item);
            sendOp(index);
            return runOps();
        }
        item.server = Server::Changed;
        ++m_inFlight;  // the fetch stands for the request until it is sent again
        return fetchCards({int(m_ops[index])}, [this, index](const DavError *error) {
            --m_inFlight;
            if (error)
                return failOp(*error);
            if (m_opError)
                return runOps();  // another request failed meanwhile: nothing new goes out
            planItem(m_items[m_ops[index]]);
            sendOp(index);
            runOps();
        });
    }
    // This card only: the rest of the sync goes on.
    const TPhoneEntry &named = item.entry >= 0 ? m_entries[item.entry] : m_old.records[item.record].synced;
    m_outcome.refused << decodeText(named.name());
    holdBack(item);
    runOps();
}

// The card is not sent this time: the book keeps its entry, and the state
// remembers the card as the server holds it, so the next sync sends it again.
void SyncEngine::holdBack(Item &item)
{
    switch (item.op) {
    case Item::Op::Put:
        item.keepRecord = true;
        item.synced = item.serverFields;
        break;
    case Item::Op::PutNew:
        item.keepRecord = false;  // nothing of it is on the server
        break;
    case Item::Op::Delete:
        item.keepRecord = true;
        item.synced = m_old.records[item.record].synced;
        item.etag = m_old.records[item.record].etag;
        break;
    case Item::Op::None: break;
    }
    item.op = Item::Op::None;
}

void SyncEngine::failOp(const DavError &error)
{
    if (!m_opError)
        m_opError = error;
    runOps();
}

void SyncEngine::finishOk()
{
    SyncOutcome &out = m_outcome;
    out.stateKeepingBook = stateKeepingBook();
    std::vector<const Item *> ofEntry(m_entries.size(), nullptr);
    for (const Item &item : m_items)
        if (item.entry >= 0)
            ofEntry[item.entry] = &item;
    out.entries.reserve(m_entries.size());
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        const Item *item = ofEntry[e];
        if (!item) {
            out.entries.push_back(std::move(m_entries[e]));
            out.origin.push_back(int(e));
        } else if (item->result) {
            out.entries.push_back(*item->result);
            out.origin.push_back(int(e));
        }
    }
    out.state.addressBook = m_old.addressBook;
    // A token from before our own writes may hide a card written and then
    // deleted by another client since (a server may report only the net
    // difference): after writing, the next sync lists every ETag once.
    // Cards that could not be fetched are listed again next time.
    out.state.syncToken = m_ops.empty() && !m_missedCards ? m_newToken : QString();
    for (Item &item : m_items) {
        if (item.entry < 0 && item.result) {
            out.entries.push_back(*item.result);
            out.origin.push_back(-1);
        }
        if (item.changesBook)
            ++(item.result ? out.received : out.deleted);
        if (item.sent)
            ++(item.op == Item::Op::Delete ? out.deleted : out.sent);
        if (!item.conflicts.empty())
            out.conflicts << decodeText(item.result->name());
        if (item.keepRecord)
            out.state.records.push_back(SyncRecord{item.href, item.etag, item.uid, std::move(item.synced)});
    }
    m_running = false;
    emit finished();
}

// The book stays as it was; the state learns only what reached the server
// for entries the book already holds as they are.
SyncState SyncEngine::stateKeepingBook() const
{
    SyncState state{m_old.addressBook, m_old.syncToken, {}};
    std::vector<bool> replaced(m_old.records.size(), false);
    for (const Item &item : m_items) {
        if (!item.sent || item.changesBook)
            continue;
        if (item.record >= 0)
            replaced[item.record] = true;
        if (item.keepRecord && item.op != Item::Op::Delete)
            state.records.push_back(SyncRecord{item.href, item.etag, item.uid, item.synced});
    }
    for (std::size_t r = 0; r < m_old.records.size(); ++r)
        if (!replaced[r])
            state.records.push_back(m_old.records[r]);
    return state;
}

void SyncEngine::finishWithError(const DavError &error)
{
    SyncOutcome &out = m_outcome;
    out.error = error;
    out.state = stateKeepingBook();
    out.entries = std::move(m_entries);
    out.origin = identityOrigin(out.entries.size());
    m_running = false;
    emit finished();
}

} // namespace carnetix
