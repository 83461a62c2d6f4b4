#include "ui/guard.h"

#include "core/errors.h"
#include "lang/texttable.h"
#include "ui/dialogs.h"

#include <exception>
#include <new>

namespace carnetix {

namespace {

QString &cannotCreateText()
{
    static QString text = TextTable::builtIn(TextLine::CannotCreateFile);
    return text;
}

} // namespace

void setFaultTexts(const TextTable &texts)
{
    cannotCreateText() = texts.text(TextLine::CannotCreateFile);
}

QString faultText(const Fault &fault)
{
    if (const auto *create = dynamic_cast<const FileCreateError *>(&fault))
        return TextTable::filled(cannotCreateText(), create->path())
               + (create->reason().isEmpty() ? QString() : QStringLiteral(". ") + create->reason());
    return fault.message();
}

void showFault(const Fault &fault)
{
    Dialogs::current().error(withFullStop(faultText(fault)));
}

bool runGuarded(void (*call)(void *), void *handler) noexcept
{
    try {
        call(handler);
        return true;
    } catch (const Fault &fault) {
        showFault(fault);
    } catch (const std::bad_alloc &) {
        Dialogs::current().error(QStringLiteral("Out of memory."));
    } catch (const std::exception &e) {
        Dialogs::current().error(withFullStop(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        Dialogs::current().error(QStringLiteral("Unexpected error."));
    }
    return false;
}

} // namespace carnetix
