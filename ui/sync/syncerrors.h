#pragma once

#include "lang/texttable.h"
#include "sync/davclient.h"

namespace carnetix {

// Why a sync or a search failed, in the language chosen.
QString syncErrorText(const DavError &error, const TextTable &texts);

} // namespace carnetix
