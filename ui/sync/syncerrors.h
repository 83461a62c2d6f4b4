#pragma once

#include "lang/texttable.h"
#include "sync/davclient.h"
#include "sync/merge.h"

namespace carnetix {

// Why a sync or a search failed, in the language chosen; a statement, also
// for a certificate (certificateQuestion asks about it).
QString syncErrorText(const DavError &error, const TextTable &texts);

// The words a sync writes into notes, in the language's texts; a note
// written under the built-in texts is still read right.
SyncLabels syncLabels(const TextTable &texts);

// A certificate that does not verify, asked about: as a changed one, with
// both fingerprints, when the user trusted another before (trustedBefore),
// else with the reasons it does not verify.
QString certificateQuestion(const DavError &error, const QString &trustedBefore, const TextTable &texts);
// Ask about a changed certificate with No as the default: the likelier
// safe answer, since it may be someone posing as the server.
bool askAboutCertificate(const DavError &error, const QString &trustedBefore, const TextTable &texts);

} // namespace carnetix
