#include "sync/merge.h"

#include "core/fields.h"

namespace carnetix {

namespace {

// Where label + ": " starts the note or follows "; ".
std::size_t labelAt(std::string_view note, const std::string &label)
{
    if (label.empty())
        return std::string_view::npos;
    const std::string head = label + ": ";
    for (std::size_t at = note.find(head); at != std::string_view::npos; at = note.find(head, at + 1))
        if (at == 0 || (at >= 2 && note.substr(at - 2, 2) == "; "))
            return at;
    return std::string_view::npos;
}

void appendPart(std::string &to, std::string_view part)
{
    if (part.empty())
        return;
    if (!to.empty())
        to += "; ";
    to.append(part);
}

} // namespace

SyncLabels::SyncLabels() : conflict("Conflict sincronizare"), empty("(gol)")
{
    for (int f = 0; f < FieldCount; ++f)
        headings[f] = fieldInfo(f).heading;
}

NoteParts splitNote(std::string_view note, const SyncLabels &labels)
{
    std::size_t at = labelAt(note, labels.conflict);
    for (const std::string &former : labels.formerConflicts)
        at = std::min(at, labelAt(note, former));
    if (at == std::string_view::npos)
        return {note, {}};
    return {note.substr(0, at >= 2 ? at - 2 : 0), note.substr(at)};
}

TPhoneEntry withoutKept(const TPhoneEntry &entry, const SyncLabels &labels)
{
    TPhoneEntry out = entry;
    const NoteParts parts = splitNote(entry.fields[FieldNote], labels);
    if (!parts.kept.empty())
        out.fields[FieldNote] = std::string(parts.own);
    return out;
}

Merged mergeEntry(const TPhoneEntry &base, const TPhoneEntry &local, const TPhoneEntry &server, const SyncLabels &labels)
{
    Merged out;
    std::string kept;
    const NoteParts localNote = splitNote(local.fields[FieldNote], labels);
    for (int f = 0; f < FieldCount; ++f) {
        auto own = [&](const TPhoneEntry &e) {
            return f == FieldNote ? splitNote(e.fields[f], labels).own : std::string_view(e.fields[f]);
        };
        const std::string_view mine = own(local), theirs = own(server), before = own(base);
        if (mine == before) {
            out.entry.fields[f] = std::string(theirs);
        } else {
            out.entry.fields[f] = std::string(mine);
            if (theirs != before && theirs != mine) {
                out.conflicts.push_back(f);
                kept += kept.empty() ? labels.conflict + ": " : std::string("; ");
                kept += labels.headings[f] + ": " + (theirs.empty() ? labels.empty : std::string(theirs));
            }
        }
    }
    std::string &note = out.entry.fields[FieldNote];
    appendPart(note, localNote.kept);
    appendPart(note, kept);
    return out;
}

} // namespace carnetix
