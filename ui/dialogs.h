#pragma once

#include <QString>

class QWidget;

namespace carnetix {

// The application title: task-bar text and the caption of every error box.
inline constexpr char ApplicationTitle[] = "Carnetix v.1.2";

// Every message box of the program goes through here, so tests can answer
// them. The default shows the real Qt boxes.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The standard error box: error icon, one OK, the application title.
    virtual void error(const QString &text);
    // Question icon, Yes and No, Yes the default, Esc answers No.
    virtual bool question(const QString &text);
    virtual void warning(const QString &text);

    static Dialogs &current();
    // Tests install their own; nullptr brings back the real boxes.
    static void setCurrent(Dialogs *dialogs);
};

} // namespace carnetix
