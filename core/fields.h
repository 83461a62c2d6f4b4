#pragma once

// The fields of an entry and everything the program says about each of them.
// Adding a field means an enumerator, FieldCount and a row of FieldTable here;
// what derives from the table (the list's columns, the file's entry lines,
// the exports, the entry dialog's boxes) follows. The dialog places its boxes
// and the language files carry the heading's line.

#include <array>

namespace carnetix {

// In the order of the phone book file, the list's columns in design order
// and the store's bytes of a row.
enum Field : int {
    FieldName = 0,
    FieldPhone = 1,
    FieldEmail = 2,
    FieldMobile = 3,
    FieldAddress = 4,
    FieldNote = 5,
};
inline constexpr int FieldCount = FieldNote + 1;

struct FieldInfo {
    Field field;
    const char *heading;  // the list column's built-in heading
    int textLine;         // the language-file line that replaces the heading and the dialog's label
    int designWidth;      // the column's width before the book is read, pixels
    const char *csvColumn;  // the CSV export's header
    // The LDIF attribute a mail program's address book reads the field from
    // (the address as the street: readers show it as it is).
    const char *ldifAttribute;
    // A vCard property line is property ":" valueBefore, the escaped text,
    // valueAfter. Cards list the name first, then the others by cardPlace.
    const char *vcardProperty;
    const char *valueBefore;
    const char *valueAfter;
    int cardPlace;
    // The entry dialog's box and its label.
    const char *boxName;
    const char *labelName;
    const char *label;
};

// Language lines are numbers here: core knows nothing of the language files.
inline constexpr std::array<FieldInfo, FieldCount> FieldTable = {{
    {FieldName, "Nume", 1, 150, "Name", "cn", "FN", "", "", 0, "Edit1", "Label1", "Nume:"},
    // A bare TYPE=voice is not read as a phone number everywhere.
    {FieldPhone, "Telefon", 2, 50, "Phone", "homePhone", "TEL;TYPE=home,voice", "", "", 1, "Edit2", "Label2", "Telefon"},
    {FieldEmail, "E-mail", 41, 100, "E-mail", "mail", "EMAIL", "", "", 3, "Edit7", "Label9", "E-mail"},
    {FieldMobile, "Mobil", 3, 60, "Mobile", "mobile", "TEL;TYPE=cell", "", "", 2, "Edit3", "Label3", "Mobil"},
    // The whole address is the street: readers show it as it is.
    {FieldAddress, "Adresa", 4, 195, "Address", "mozillaHomeStreet", "ADR", ";;", ";;;;", 4, "Edit4", "Label4", "Adresa"},
    {FieldNote, "Nota", 5, 37, "Note", "description", "NOTE", "", "", 5, "Edit5", "Label5", "Nota:"},
}};

constexpr const FieldInfo &fieldInfo(int field)
{
    return FieldTable[std::size_t(field)];
}

namespace fieldtable {

// Row i describes field i, and the card places are 0 .. FieldCount - 1 with
// the name's first.
constexpr bool wellFormed()
{
    std::array<bool, FieldCount> placed{};
    for (int f = 0; f < FieldCount; ++f) {
        const FieldInfo &info = FieldTable[std::size_t(f)];
        if (info.field != f || info.cardPlace < 0 || info.cardPlace >= FieldCount || placed[std::size_t(info.cardPlace)])
            return false;
        placed[std::size_t(info.cardPlace)] = true;
    }
    return FieldTable[FieldName].cardPlace == 0;
}

} // namespace fieldtable

static_assert(fieldtable::wellFormed(), "every field has its row, in enum order, and a card place of its own");

// The fields in the order a written card lists them.
constexpr std::array<Field, FieldCount> fieldsInCardOrder()
{
    std::array<Field, FieldCount> order{};
    for (const FieldInfo &info : FieldTable)
        order[std::size_t(info.cardPlace)] = info.field;
    return order;
}

} // namespace carnetix
