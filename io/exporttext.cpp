#include "io/exporttext.h"

#include "core/codepage.h"

namespace carnetix {

QString exportText(std::string_view field)
{
    QString text = decodeText(field);
    for (QChar &c : text)
        if (c.unicode() < 0x20 && c != u'\t')
            c = u' ';
    return text;
}

} // namespace carnetix
