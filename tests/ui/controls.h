#pragma once

// Reaching a window's controls from outside it, as tests and benchmarks do:
// by the names the program's design gives them.
#include <QAction>
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

namespace carnetix::test {

// A window's control by the name the program's design gives it (its
// objectName). The search stays inside the window: the dialogs, children of
// the main window, have controls of the same names. A name that is missing
// or found twice stops the test program: the test would check the wrong thing.
template <class T = QWidget>
T *control(const QObject &window, const char *name)
{
    QList<T *> found;
    const std::function<void(const QObject &)> walk = [&](const QObject &parent) {
        for (QObject *child : parent.children()) {
            if (qobject_cast<QDialog *>(child))
                continue;  // another window
            if (child->objectName() == QLatin1String(name))
                if (auto *t = dynamic_cast<T *>(child))
                    found << t;
            walk(*child);
        }
    };
    walk(window);
    if (found.size() != 1)
        qFatal("%s: %d controls named %s", qPrintable(window.objectName()), int(found.size()), name);
    return found.front();
}

// The main window's language item n (1 to 20), "L<n>1".
inline QAction *languageItem(const QObject &window, int n)
{
    return control<QAction>(window, qPrintable(QStringLiteral("L%1").arg(n) + QLatin1Char('1')));
}

inline QList<QAction *> languageItems(const QObject &window)
{
    QList<QAction *> items;
    for (int n = 1; n <= 20; ++n)
        items << languageItem(window, n);
    return items;
}

} // namespace carnetix::test
