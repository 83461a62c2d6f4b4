#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace carnetix {

class ProgramPlaces;

// What the program was asked for on its command line.
struct CommandLine {
    enum class Action {
        Window,   // the window, importing files (a file manager's "Open with")
        Help,
        Version,
        Query,    // entries for a mail client's address completion
        Import,
        Export,
        Invalid,  // error says why
    };
    Action action = Action::Window;
    QString argument;  // the query's text, or the file to import or export
    QStringList files;  // for the window, made absolute
    QString error;

    // The work done without a window (and without a display).
    bool needsNoWindow() const { return action != Action::Window; }
};

// The arguments after the program's name. "--" ends the options; a lone
// word is a file to open.
CommandLine parseCommandLine(const QStringList &arguments);
// Whether the raw arguments ask for work without a window; decided before
// any display is opened.
bool asksForNoWindow(int argc, char **argv);

// Runs a command that needs no window; returns the exit status.
// Output goes to out, faults to err.
int runCommand(const CommandLine &command, const ProgramPlaces &places, QTextStream &out, QTextStream &err);

} // namespace carnetix
