#pragma once

#include <QString>
#include <QStringView>

namespace carnetix {

// Other scripts written in Latin letters: "Андрей Спичак" -> "Andrey
// Spichak", "Ελένη" -> "Eléni", "中文" -> "zhōng wén". Latin text stays as
// it is.
QString toLatin(QStringView text);

// Latin letters with marks written without them, as ICU's "Latin-ASCII"
// does: "ğ" -> "g", "ō" -> "o", "æ" -> "ae". What has no such form (emoji,
// most symbols) comes back unchanged.
QString toAscii(QStringView text);

} // namespace carnetix
