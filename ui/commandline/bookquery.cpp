/*
 * Finds the entries that match a text and formats them for a mail client. queryRows folds the text
 * once and compares it with the stored bytes of each field; muttQueryText decodes only the rows
 * found. Between the two calls the list must not change, since rows are plain positions in it.
 */
#include "ui/commandline/bookquery.h"

#include "core/codepage.h"
#include "core/fields.h"
#include "core/phonelist.h"

#include <algorithm>
#include <string>

namespace carnetix {

namespace {

// The search text must arrive already folded: only the field's bytes go through the table here.
bool holds(std::string_view field, const std::string &folded, const std::array<unsigned char, 256> &fold)
{
    if (folded.size() > field.size())
        return false;
    const auto same = [&fold](char a, char b) { return fold[static_cast<unsigned char>(a)] == static_cast<unsigned char>(b); };
    // An empty text is found in a non-empty field but not in an empty one. Every row that
    // queryRows tests has an e-mail, so it still matches.
    return std::search(field.begin(), field.end(), folded.begin(), folded.end(), same) != field.end();
}

} // namespace

std::vector<int> queryRows(const PhoneList &list, std::string_view text)
{
    const auto &fold = foldTable();
    std::string folded(text);
    for (char &c : folded)
        c = char(fold[static_cast<unsigned char>(c)]);
    std::vector<int> rows;
    for (int row = 0; row < list.count(); ++row) {
        if (list.field(row, FieldEmail).empty())
            continue;
        for (const Field f : {FieldName, FieldEmail, FieldPhone, FieldMobile})
            if (holds(list.field(row, f), folded, fold)) {
                rows.push_back(row);
                // Stops at the first matching field, so a row is listed once.
                break;
            }
    }
    return rows;
}

QString muttQueryText(const PhoneList &list, const std::vector<int> &rows)
{
    QString out = rows.empty()       ? QStringLiteral("Carnetix: no entry found\n")
                  : rows.size() == 1 ? QStringLiteral("Carnetix: 1 entry found\n")
                                     : QStringLiteral("Carnetix: %1 entries found\n").arg(rows.size());
    for (const int row : rows) {
        std::string_view phone = list.field(row, FieldPhone);
        if (phone.empty())
            phone = list.field(row, FieldMobile);
        out += decodeText(list.field(row, FieldEmail)) + QLatin1Char('\t') + decodeText(list.field(row, FieldName))
               + QLatin1Char('\t') + decodeText(phone) + QLatin1Char('\n');
    }
    return out;
}

} // namespace carnetix
