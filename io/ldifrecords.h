#pragma once
// LDIF (RFC 2849) taken apart: lines folded back together, comments left
// out, records split at blank lines, each attribute's value decoded.

#include "io/vcardproperty.h"

#include <string>
#include <string_view>
#include <vector>

namespace carnetix::ldif {

struct Attribute {
    std::string name;     // as written, without its options ("cn" of "cn;lang-de")
    std::string key;      // the name in lower case, for lookups
    std::string value;    // the bytes: base64 decoded
    bool binary = false;  // a ";binary" option, or base64 that is no text
    bool url = false;     // ":<" (a value to fetch from elsewhere): never read
};

// The first record's first line, after blank lines, comments and a
// "version:" line, is a "dn:".
bool looksLikeLdif(std::string_view bytes);

// The records of a text, one at a time.
class Records {
public:
    explicit Records(std::string_view text) : m_lines(text) {}

    // The next record's attributes, its "dn" first when it has one; false at
    // the end. A record keeps at most keepBytes of values: the attributes
    // after that are read past and counted in *dropped, but for objectclass,
    // which always stays.
    bool next(std::vector<Attribute> &record, std::size_t keepBytes, std::size_t *dropped);
    std::size_t position() const { return m_lines.position(); }

private:
    // The next logical line: false at a blank line or the end.
    bool line(std::string &out);

    vcard::PhysicalLines m_lines;
    bool m_first = true;
};

// The attribute of one logical line; false when it is none ("-" in a change
// record, a line without a colon).
bool parseAttribute(std::string_view line, Attribute &out);

} // namespace carnetix::ldif
