// The card editor: a card another program wrote, edited with an entry, read
// back. Input: the card, then after a NUL byte the entry's six fields in
// field order, separated by NUL bytes (missing ones are empty).
//
// Read back, each field is the one written, but for what io/vcard.h allows:
// the note may have what the card's other properties add to it around it,
// and a field written empty may show the next property of its kind.
#include "core/codepage.h"
#include "core/fieldtext.h"
#include "io/vcard.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace carnetix;

namespace {

std::vector<std::string> notePieces(std::string_view note)
{
    std::vector<std::string> pieces;
    for (std::size_t at = 0;;) {
        const std::size_t end = note.find("; ", at);
        pieces.emplace_back(note.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos)
            return pieces;
        at = end + 2;
    }
}

// Every "; "-separated piece of the note written is in the note read, as
// often as it was written; what the other properties add may come between.
bool noteKept(const std::string &written, const std::string &read)
{
    if (written.empty() || written == read)
        return true;
    std::vector<std::string> have = notePieces(read);
    for (const std::string &piece : notePieces(written)) {
        const auto it = std::find(have.begin(), have.end(), piece);
        if (it == have.end())
            return false;
        have.erase(it);
    }
    return true;
}

// Says what differs, so that a failure found in CI can be read from its log.
[[noreturn]] void fail(const std::string &edited, int field, const std::string &written, const std::string &read)
{
    std::fprintf(stderr, "edited card:\n%s\nfield %d written [%s] read [%s]\n", edited.c_str(), field,
                 written.c_str(), read.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::size_t cardEnd = std::min(input.find('\0'), input.size());
    const std::string_view card = input.substr(0, cardEnd);

    // The fields enter as typed text does: through the gate, in the code page.
    TPhoneEntry entry;
    std::size_t at = cardEnd + 1;
    for (int f = 0; f < FieldCount && at <= input.size(); ++f) {
        const std::size_t end = std::min(input.find('\0', at), input.size());
        entry.fields[f] = fieldBytes(decodeText(input.substr(at, end - at)));
        at = end + 1;
    }

    const std::string edited = editVCardFields(card, entry);
    const ContactRead read = readVCards(edited);
    if (entry.name().empty() && entry.fields[FieldPhone].empty() && entry.fields[FieldMobile].empty()
        && entry.fields[FieldEmail].empty())
        return 0;  // such an entry is no contact of its own; the card may still give one
    if (read.entries.empty())
        fail(edited, -1, {}, {});
    const TPhoneEntry &back = read.entries.front();
    for (int f = 0; f < FieldCount; ++f) {
        if (f == FieldNote) {
            if (!noteKept(entry.fields[f], back.fields[f]))
                fail(edited, f, entry.fields[f], back.fields[f]);
        } else if (!entry.fields[f].empty() && back.fields[f] != entry.fields[f]) {
            fail(edited, f, entry.fields[f], back.fields[f]);
        }
    }
    return 0;
}
