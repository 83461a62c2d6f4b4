#pragma once

#include <QObject>
#include <utility>

namespace carnetix {

class Fault;
class TextTable;

// Shows a fault in the standard error box (with the full-stop rule).
void showFault(const Fault &fault);
// A fault's text as the error box shows it, in the language applied.
QString faultText(const Fault &fault);
// The language applied: faults the table words follow it.
void setFaultTexts(const TextTable &texts);

// Runs a handler; a fault that escapes it is shown in the standard error box
// and goes no further, so Qt never sees an exception. Returns false then.
template <class F>
bool guarded(F &&handler) noexcept;

bool runGuarded(void (*call)(void *), void *handler) noexcept;

template <class F>
bool guarded(F &&handler) noexcept
{
    return runGuarded([](void *h) { (*static_cast<std::remove_reference_t<F> *>(h))(); },
                      static_cast<void *>(&handler));
}

// Connects a signal to a handler that runs inside the guard. The signal's
// arguments are dropped: handlers read what they need from their controls.
template <class Sender, class Signal, class F>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, QObject *context,
                                       F handler)
{
    return QObject::connect(sender, signal, context,
                            [h = std::move(handler)]() mutable { guarded(h); });
}

} // namespace carnetix
