#pragma once

#include "io/contactread.h"
#include "io/importprogress.h"

#include <string>
#include <string_view>

namespace carnetix {

class PhoneList;

// An LDIF file (RFC 2849): its first record begins with "dn:".
bool looksLikeLdif(std::string_view bytes);

// Reads every person of an LDIF file (a mail program's address book, a
// directory server's export). Groups, organisational units and the other
// entries that are no person are left out and counted; values to fetch from
// elsewhere (":<") are never read.
ContactRead readLdif(std::string_view bytes, ImportProgress *progress = nullptr,
                     const ImportLabels &labels = ImportLabels());

// The list as LDIF, as a mail program's address book imports it: one
// inetOrgPerson per entry in list order, UTF-8, values that are not plain
// ASCII text in base64.
std::string ldifText(const PhoneList &list);

} // namespace carnetix
