#pragma once

#include "lang/texttable.h"
#include "sync/davclient.h"
#include "sync/merge.h"

namespace carnetix {

// Why a sync or a search failed, in the language chosen.
QString syncErrorText(const DavError &error, const TextTable &texts);

// The words a sync writes into notes, in the language's texts; a note
// written under the built-in texts is still read right.
SyncLabels syncLabels(const TextTable &texts);

} // namespace carnetix
