#include "io/exporttext.h"

#include "core/codepage.h"
#include "core/phonelist.h"

#include <QByteArray>

namespace carnetix {

QString exportText(std::string_view field)
{
    QString text = decodeText(field);
    for (QChar &c : text)
        if (c.unicode() < 0x20 && c != u'\t')
            c = u' ';
    return text;
}

namespace {

// Name-based UUIDs in a namespace of our own.
const QUuid uidNamespace(0x7041616c, 0x8bb1, 0x44b3, 0xa4, 0x07, 0x00, 0x5a, 0xfd, 0x77, 0xc6, 0x8c);

} // namespace

QUuid EntryUids::operator()(const PhoneList &list, int row)
{
    QByteArray data;
    for (int f = 0; f < FieldCount; ++f) {
        const std::string_view text = list.field(row, f);
        data += QByteArray::number(qsizetype(text.size())) + ':';
        data.append(text.data(), qsizetype(text.size()));
    }
    const QUuid first = QUuid::createUuidV5(uidNamespace, data);
    const int before = m_seen[first]++;
    return before == 0 ? first : QUuid::createUuidV5(uidNamespace, data + '#' + QByteArray::number(before));
}

} // namespace carnetix
