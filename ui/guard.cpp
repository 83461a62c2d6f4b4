#include "ui/guard.h"

#include "core/errors.h"
#include "ui/dialogs.h"

#include <exception>
#include <new>

namespace carnetix {

void showFault(const Fault &fault)
{
    Dialogs::current().error(withFullStop(fault.message()));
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
