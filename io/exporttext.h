#pragma once

#include <QHash>
#include <QString>
#include <QUuid>
#include <string_view>

namespace carnetix {

// A stored field as an export writes it: the code page decoded, and every
// control character but TAB a blank, so that an escape sequence or a bell
// kept in the book never reaches the program that reads the file.
QString exportText(std::string_view field);

class PhoneList;

// Each exported entry's identity, made from its six fields (and, for
// identical entries, how many came before), so that an unchanged entry keeps
// it from one export to the next and every format names it alike.
class EntryUids {
public:
    QUuid operator()(const PhoneList &list, int row);

private:
    QHash<QUuid, int> m_seen;
};

} // namespace carnetix
