#pragma once

#include <QString>
#include <QStringList>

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
    // The same with a warning icon and No the default: for a Yes that may
    // do harm.
    virtual bool questionDefaultNo(const QString &text);
    virtual void warning(const QString &text);
    // A warning with buttons of its own, left to right; Enter presses
    // defaultButton, Esc and the close box escapeButton. Returns the number
    // of the button pressed, counted from 0.
    virtual int choose(const QString &text, const QStringList &buttons, int defaultButton, int escapeButton);
    // A file dialog for choosing where to save: starts in folder with fileName
    // filled in; filters as "Name|pattern;pattern|Name|pattern". No prompt
    // before an existing file. Returns the full path, empty when cancelled.
    virtual QString saveFileName(const QString &title, const QString &filters,
                                 const QString &folder, const QString &fileName);
    // An open-file dialog for an existing file; filters as above. Returns
    // the full path, empty when cancelled.
    virtual QString openFileName(const QString &title, const QString &filters, const QString &folder);
    // A save dialog that asks before replacing a file and gives a name
    // without a suffix the chosen filter's. *filter gets the chosen filter's
    // number, counted from 0.
    virtual QString replaceFileName(const QString &title, const QString &filters, const QString &folder,
                                    int *filter);
    // Information icon, one OK.
    virtual void information(const QString &text);
    // A password typed into a hidden field; empty when cancelled.
    virtual QString password(const QString &text);

    static Dialogs &current();
    // Tests install their own; nullptr brings back the real boxes.
    static void setCurrent(Dialogs *dialogs);
};

} // namespace carnetix
