#include "sync/merge.h"

namespace carnetix {

Merged mergeEntry(const TPhoneEntry &base, const TPhoneEntry &local, const TPhoneEntry &server)
{
    Merged out;
    std::string kept;
    for (int f = 0; f < FieldCount; ++f) {
        const std::string &mine = local.fields[f];
        const std::string &theirs = server.fields[f];
        if (mine == base.fields[f]) {
            out.entry.fields[f] = theirs;
        } else {
            out.entry.fields[f] = mine;
            if (theirs != base.fields[f] && theirs != mine) {
                out.conflicts.push_back(f);
                kept += kept.empty() ? "Conflict sincronizare: " : "; ";
                kept += std::string(fieldInfo(f).heading) + ": " + (theirs.empty() ? std::string("(gol)") : theirs);
            }
        }
    }
    std::string &note = out.entry.fields[FieldNote];
    if (!kept.empty())
        note += note.empty() ? kept : "; " + kept;
    return out;
}

} // namespace carnetix
