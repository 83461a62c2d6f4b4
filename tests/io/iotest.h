#pragma once
// Helpers shared by the import and export tests.

#include "core/phoneentry.h"
#include "io/contactread.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QTest>

namespace carnetix::test {

// An entry's six fields as code-page bytes: name, phone, e-mail, mobile,
// address, note.
using Fields = QList<QByteArray>;

inline Fields fieldsOf(const TPhoneEntry &entry)
{
    Fields out;
    for (const std::string &f : entry.fields)
        out << QByteArray::fromStdString(f);
    return out;
}

inline QList<Fields> entriesOf(const ContactRead &read)
{
    QList<Fields> out;
    for (const TPhoneEntry &e : read.entries)
        out << fieldsOf(e);
    return out;
}

inline TPhoneEntry entryOf(const Fields &fields)
{
    TPhoneEntry e;
    for (int f = 0; f < FieldCount && f < fields.size(); ++f)
        e.fields[std::size_t(f)] = fields[f].toStdString();
    return e;
}

} // namespace carnetix::test

Q_DECLARE_METATYPE(carnetix::test::Fields)
