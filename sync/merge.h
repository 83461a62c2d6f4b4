#pragma once

#include "core/phoneentry.h"
#include "io/contactread.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace carnetix {

// The words a merge writes into a note, in the book's bytes; the built-in
// ones unless the language file has its own.
struct SyncLabels {
    SyncLabels();
    std::string conflict;  // "Conflict sincronizare"
    std::string empty;     // "(gol)": the server emptied the field
    std::array<std::string, FieldCount> headings;
    // Conflict labels of other languages a note may still hold.
    std::vector<std::string> formerConflicts;
    // The words a card's properties without a field take in the note.
    ImportLabels note;
};

// A note as a merge leaves it: the text that is the card's, then from the
// first conflict label on, the values kept from conflicts, which belong to
// the book alone.
struct NoteParts {
    std::string_view own;
    std::string_view kept;
};
NoteParts splitNote(std::string_view note, const SyncLabels &labels);
// The entry as the server may have it: its note without the kept values.
TPhoneEntry withoutKept(const TPhoneEntry &entry, const SyncLabels &labels);

struct Merged {
    TPhoneEntry entry;
    std::vector<int> conflicts;  // fields changed on both sides, differently
};

// Three-way merge of one entry: a field changed on one side takes that
// side's value. A field changed on both sides keeps the value from here, and
// the server's value goes to the end of the note after the conflict label.
// Values kept by earlier conflicts stay in the note and take no part in
// merging it.
Merged mergeEntry(const TPhoneEntry &base, const TPhoneEntry &local, const TPhoneEntry &server,
                  const SyncLabels &labels = {});

} // namespace carnetix
