#include "sync/matching.h"

#include <QHash>
#include <algorithm>
#include <string_view>

namespace carnetix {

namespace {

size_t hashOf(const TPhoneEntry &e)
{
    size_t h = 0;
    for (const std::string &f : e.fields)
        h = h * 31 + qHash(QByteArrayView(f.data(), qsizetype(f.size())));
    return h;
}

// Fields that tell a person apart; an address or a note alone does not.
int likeness(const TPhoneEntry &a, const TPhoneEntry &b)
{
    int same = 0;
    for (int f : {FieldName, FieldPhone, FieldEmail, FieldMobile})
        if (!a.fields[f].empty() && a.fields[f] == b.fields[f])
            same += f == FieldName ? 2 : 1;
    return same;
}

// Beyond this many leftover pairs, edited entries count as deleted and
// added: slower for the server, but nothing is lost.
constexpr std::size_t MaxComparisons = 4'000'000;

} // namespace

Pairing pairEntries(const std::vector<TPhoneEntry> &entries, const std::vector<const TPhoneEntry *> &synced)
{
    Pairing p;
    p.recordOfEntry.assign(entries.size(), -1);
    p.entryOfRecord.assign(synced.size(), -1);

    QMultiHash<size_t, int> unchanged;
    for (int r = int(synced.size()) - 1; r >= 0; --r)
        unchanged.insert(hashOf(*synced[r]), r);
    for (int e = 0; e < int(entries.size()); ++e) {
        const size_t h = hashOf(entries[e]);
        for (auto it = unchanged.find(h); it != unchanged.end() && it.key() == h; ++it) {
            if (*synced[it.value()] == entries[e]) {
                p.recordOfEntry[e] = it.value();
                p.entryOfRecord[it.value()] = e;
                unchanged.erase(it);
                break;
            }
        }
    }

    std::vector<int> leftEntries, leftRecords;
    for (int e = 0; e < int(entries.size()); ++e)
        if (p.recordOfEntry[e] < 0)
            leftEntries.push_back(e);
    for (int r = 0; r < int(synced.size()); ++r)
        if (p.entryOfRecord[r] < 0)
            leftRecords.push_back(r);
    if (leftEntries.empty() || leftRecords.empty() || leftEntries.size() * leftRecords.size() > MaxComparisons)
        return p;

    struct Candidate {
        int score, entry, record;
    };
    std::vector<Candidate> candidates;
    for (int e : leftEntries)
        for (int r : leftRecords)
            if (const int score = likeness(entries[e], *synced[r]); score > 0)
                candidates.push_back({score, e, r});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
    for (const Candidate &c : candidates)
        if (p.recordOfEntry[c.entry] < 0 && p.entryOfRecord[c.record] < 0) {
            p.recordOfEntry[c.entry] = c.record;
            p.entryOfRecord[c.record] = c.entry;
        }
    return p;
}

} // namespace carnetix
