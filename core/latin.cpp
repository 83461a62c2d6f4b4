#include "core/latin.h"

#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace carnetix {

namespace {

// Building a transliterator parses its rules (milliseconds), so each thread
// keeps the two it uses; an instance is not shared between threads.
const icu::Transliterator *transliterator(const char *id)
{
    UErrorCode status = U_ZERO_ERROR;
    auto *made = icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status);
    if (U_FAILURE(status)) {
        delete made;
        return nullptr;
    }
    return made;
}

QString apply(const icu::Transliterator *t, QStringView text)
{
    if (!t)
        return text.toString();
    icu::UnicodeString s(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
    t->transliterate(s);
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

} // namespace

QString toLatin(QStringView text)
{
    // The romanisations of names on maps and passports for Cyrillic and
    // Greek ("Yaroslav", not ISO's "Âroslav"); ICU's default for the rest.
    thread_local const std::unique_ptr<const icu::Transliterator> t(
        transliterator("Russian-Latin/BGN; Greek-Latin/UNGEGN; Any-Latin"));
    return apply(t.get(), text);
}

QString toAscii(QStringView text)
{
    thread_local const std::unique_ptr<const icu::Transliterator> t(transliterator("Latin-ASCII"));
    return apply(t.get(), text);
}

} // namespace carnetix
