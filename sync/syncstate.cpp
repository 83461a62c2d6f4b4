/*
 * Writes what sync remembers of the cards to a JSON file beside the book and reads it back. Each
 * card carries its href, etag, uid and the fields as last synced, stored so that their bytes
 * survive JSON's Unicode text. Loading is all or nothing: one unusable card empties the whole
 * state, so a partial list never passes for a complete one.
 */
#include "sync/syncstate.h"

#include "core/atomicfile.h"
#include "core/textlines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace carnetix {

namespace {

// Raising this makes files already written load as damaged, with an empty state.
constexpr int Format = 1;

// Fields are code-page bytes; Latin-1 carries each byte as one character,
// so they come back exactly.
QJsonValue bytesValue(const std::string &bytes)
{
    // The size is passed so that a zero byte does not end the text. Byte 0xE9 becomes the
    // character U+00E9, and bytesOf turns it back into 0xE9.
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

std::string bytesOf(const QJsonValue &value)
{
    // Exact only for characters up to U+00FF, which is all that bytesValue writes. A value that is
    // not a string gives an empty field.
    return value.toString().toLatin1().toStdString();
}

} // namespace

QString syncStatePath(const QString &bookPath)
{
    const QFileInfo book(bookPath);
    return book.dir().filePath(book.completeBaseName() + QStringLiteral(".sync"));
}

SyncState loadSyncState(const QString &path, bool *damaged)
{
    if (damaged)
        *damaged = false;
    QFile file(path);
    // Leaves before any damage is noted: a book that never synced has no file.
    if (!file.exists())
        return {};
    QJsonParseError error;
    // A file that exists but cannot be opened gives a null document and so counts as damaged, like
    // broken JSON.
    const QJsonDocument doc = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error)
                                                              : QJsonDocument();
    const QJsonObject root = doc.object();
    if (!doc.isObject() || root.value(QStringLiteral("format")).toInt() != Format) {
        if (damaged)
            *damaged = true;
        return {};
    }
    SyncState state;
    state.addressBook = root.value(QStringLiteral("addressBook")).toString();
    state.syncToken = root.value(QStringLiteral("syncToken")).toString();
    const QJsonArray cards = root.value(QStringLiteral("cards")).toArray();
    state.records.reserve(std::size_t(cards.size()));
    for (const QJsonValue &value : cards) {
        const QJsonObject card = value.toObject();
        const QJsonArray fields = card.value(QStringLiteral("fields")).toArray();
        SyncRecord record;
        record.href = card.value(QStringLiteral("href")).toString();
        record.etag = card.value(QStringLiteral("etag")).toString();
        record.uid = card.value(QStringLiteral("uid")).toString();
        // The count must match before the loop below indexes the fields. A value that is not an
        // object has no href and is caught here as well; an empty etag or uid is accepted.
        if (record.href.isEmpty() || fields.size() != FieldCount) {
            if (damaged)
                *damaged = true;
            return {};
        }
        for (int f = 0; f < FieldCount; ++f)
            record.synced.fields[f] = bytesOf(fields[f]);
        state.records.push_back(std::move(record));
    }
    return state;
}

void saveSyncState(const QString &path, const SyncState &state, const QString &bookPath)
{
    QJsonArray cards;
    // The order of the records is kept, as comparing two states depends on it.
    for (const SyncRecord &record : state.records) {
        QJsonArray fields;
        for (const std::string &f : record.synced.fields)
            fields.append(bytesValue(f));
        cards.append(QJsonObject{{QStringLiteral("href"), record.href},
                                 {QStringLiteral("etag"), record.etag},
                                 {QStringLiteral("uid"), record.uid},
                                 {QStringLiteral("fields"), fields}});
    }
    const QJsonObject root{{QStringLiteral("format"), Format},
                           {QStringLiteral("addressBook"), state.addressBook},
                           {QStringLiteral("syncToken"), state.syncToken},
                           {QStringLiteral("cards"), cards}};
    // As private as the book it belongs to.
    saveTextFileAtomic(path, QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString(), bookPath);
}

} // namespace carnetix
