/*
 * Turns the program's arguments into a CommandLine and carries out the actions that need no
 * window. asksForNoWindow takes a quick look at the raw arguments before an application object
 * exists, parseCommandLine then does the full reading, and runCommand does the work and turns
 * faults into exit statuses. Query and export fetch the book with readBook. Import takes the
 * window's lock first and goes through OpenBook, because it also saves.
 */
#include "ui/commandline/commandline.h"

#include "core/errors.h"
#include "core/fieldtext.h"
#include "core/openbook.h"
#include "core/phonebookfile.h"
#include "core/phonelist.h"
#include "core/programplaces.h"
#include "io/contactfile.h"
#include "lang/texttable.h"
#include "ui/commandline/bookquery.h"
#include "ui/instance/singleinstance.h"
#include "ui/programfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTextStream>
#include <optional>

namespace carnetix {

namespace {

constexpr char Usage[] = "Usage: carnetix [FILE...]\n"
                         "       carnetix --query TEXT | --import FILE | --export FILE | --help | --version\n";

// The options that take a value, with the action each stands for.
std::optional<CommandLine::Action> valueOption(QStringView name)
{
    if (name == u"--query")
        return CommandLine::Action::Query;
    if (name == u"--import")
        return CommandLine::Action::Import;
    if (name == u"--export")
        return CommandLine::Action::Export;
    return std::nullopt;
}

// Starts from a fresh CommandLine, so files and values gathered before the mistake are dropped.
CommandLine invalid(const QString &error)
{
    CommandLine c;
    c.action = CommandLine::Action::Invalid;
    c.error = error;
    return c;
}

// The book as the reader gives it: window values, language and entries.
// A fault while reading fails the command: nothing is written from a book
// read in part.
class BookReader : public PhoneBookTarget {
public:
    explicit BookReader(PhoneList &list) : m_list(list) {}

    void applyValue(int line, int value) override { state.at(line) = value; }
    void restoreLanguage(int value, std::string_view) override { state.langIndex = value; }
    void reportFault(const Fault &fault) override
    {
        // Only the first fault is kept, so the message names the earliest one.
        if (error.isEmpty())
            error = fault.message();
    }
    void appendEntries(EntryStore &&entries) override { m_list.appendStore(std::move(entries)); }
    void entriesLeftUnread() override
    {
        // Surplus lines count as a failure because an import saves the book again from the list,
        // which would lack them.
        if (error.isEmpty())
            error = QStringLiteral("the book holds lines after its last counted entry");
    }

    PhoneBookState state;
    QString error;

private:
    // Borrowed: the list must outlive the reader.
    PhoneList &m_list;
};

QString helpText(const ProgramPlaces &places)
{
    QString text = QString::fromLatin1(Usage);
    text += QStringLiteral(
        "\n"
        "A phone book for the Linux desktop. Without options it opens its window; files\n"
        "named (vCard, CSV or another Carnetix book) are imported into the list.\n"
        "\n"
        "  --query TEXT   print the entries with an e-mail whose name, e-mail, phone or\n"
        "                 mobile holds TEXT (any letter case), for a mail client: a first\n"
        "                 line, then e-mail<TAB>name<TAB>phone; exit status 1 when none\n"
        "  --import FILE  add the contacts of FILE to the book and save it\n"
        "  --export FILE  write every entry to FILE: vCard 3.0 (.vcf), or CSV (.csv)\n"
        "  --help         this text\n"
        "  --version      the program's version\n"
        "\n");
    text += places.isPortable() ? QStringLiteral("Portable: the book lives beside the program, in\n  ")
                                : QStringLiteral("Installed: the book lives in the user's data folder,\n  ");
    text += places.bookFolder() + QLatin1Char('\n');
    return text;
}

// Reads the book into the list; false (with the reason in err) when it
// cannot be read whole.
bool readBook(const PhoneBookFile &file, PhoneList &list, PhoneBookState *state, QTextStream &err)
{
    BookReader reader(list);
    try {
        file.load(reader);
    } catch (const Fault &fault) {
        // A thrown fault ends up in the same string as a reported one, so the single test below
        // covers both.
        reader.reportFault(fault);
    }
    if (!reader.error.isEmpty()) {
        err << "carnetix: " << file.dataPath() << ": " << reader.error << '\n';
        return false;
    }
    // The state is handed over only after a whole read; null means the caller wants the entries
    // alone.
    if (state)
        *state = reader.state;
    return true;
}

int runQuery(const QString &text, const ProgramPlaces &places, QTextStream &out, QTextStream &err)
{
    PhoneList list;
    // Status 2 keeps an unreadable book apart from status 1, which means that nothing matched.
    if (!readBook(PhoneBookFile(places.bookFolder()), list, nullptr, err))
        return 2;
    // queryRows compares stored bytes, so the typed text is brought into that form first.
    const std::vector<int> rows = queryRows(list, fieldBytes(cleanFieldText(text)));
    out << muttQueryText(list, rows);
    return rows.empty() ? 1 : 0;
}

int runExport(const QString &path, const ProgramPlaces &places, QTextStream &err)
{
    // As the window's export: never over the program's own files, never
    // through a link.
    if (isProgramFile(places.programFolder(), places.bookPath(), path)) {
        err << "carnetix: " << path << " belongs to Carnetix; nothing was written\n";
        return 1;
    }
    if (QFileInfo(path).isSymLink()) {
        err << "carnetix: " << path << " is a link; nothing was written\n";
        return 1;
    }
    PhoneList list;
    if (!readBook(PhoneBookFile(places.bookFolder()), list, nullptr, err))
        return 1;
    // No result is checked here: a Fault or ImportError thrown by the export becomes status 1 in
    // runCommand.
    exportContacts(path, list, formatForName(path, ContactFormat::VCard3));
    return 0;
}

int runImport(const QString &path, const ProgramPlaces &places, QTextStream &out, QTextStream &err)
{
    places.makeBookFolder();
    // The lock the window holds: a running window would save over the import.
    QLockFile lock(SingleInstance(places.bookPath()).lockPath());
    // Zero turns off expiry by age. A window may hold its lock for days, far beyond QLockFile's
    // default of 30 seconds.
    lock.setStaleLockTime(0);
    // Tries once without waiting. The lock is held until the function returns, so it covers
    // reading, adding and saving together.
    if (!lock.tryLock(0)) {
        err << "carnetix: the book in " << places.bookFolder()
            << " is open in a Carnetix window; import there, or close it first\n";
        return 1;
    }
    // Read before the book is opened, so a contact file that throws ends the import before
    // anything is loaded or saved.
    ContactRead read = readContacts(readContactFile(path));

    OpenBook book(places.bookFolder(), places.rescueFolder());
    PhoneList list;
    BookReader reader(list);
    // Values that load supplies replace these; the others go into the saved book as they are.
    reader.state = designedState();  // a new book
    try {
        book.load(reader, list);
    } catch (const Fault &fault) {
        reader.reportFault(fault);
    }
    if (!reader.error.isEmpty()) {
        err << "carnetix: " << places.bookPath() << ": " << reader.error << "; nothing was imported\n";
        // Leaving before save matters: the list may hold only part of the book, and saving it
        // would lose the rest.
        return 1;
    }
    const ImportSummary summary = appendImported(list, std::move(read));
    // The summary comes after the save, so a save that throws prints no count of added entries.
    book.save(reader.state, list);
    out << "carnetix: " << path << ": " << summary.added << " added, " << summary.identical
        << " identical entries skipped";
    if (summary.emptySkipped)
        out << ", " << summary.emptySkipped << " without a name, phone or e-mail";
    out << '\n';
    return 0;
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine c;
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (options && arg == QLatin1String("--")) {
            // From here on everything is a file, even with a leading dash: "-- --help" names a
            // file called --help.
            options = false;
            continue;
        }
        if (!options || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            // Made absolute because the names may be handed to a copy already running, whose
            // working directory can differ.
            c.files << QFileInfo(arg).absoluteFilePath();
            continue;
        }
        // Help and version end the parsing at once, so "--query x --help" gives the help. A
        // mistake further left is still reported first.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return CommandLine{CommandLine::Action::Help, {}, {}, {}};
        if (arg == QLatin1String("--version"))
            return CommandLine{CommandLine::Action::Version, {}, {}, {}};
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        const std::optional<CommandLine::Action> action = valueOption(name);
        if (!action)
            return invalid(QStringLiteral("unknown option: %1").arg(arg));
        // Window is the state before any option with a value, so anything else means a second one,
        // even the same option repeated.
        if (c.action != CommandLine::Action::Window)
            return invalid(QStringLiteral("one of --query, --import and --export at a time"));
        c.action = *action;
        // With "--import=a=b.vcf" the value is "a=b.vcf", as only the first equals sign splits.
        // Without one, the next argument is taken whatever it looks like: "--query --help"
        // searches for "--help".
        if (arg.contains(QLatin1Char('=')))
            c.argument = arg.section(QLatin1Char('='), 1);
        else if (i + 1 < arguments.size())
            c.argument = arguments[++i];
        else
            return invalid(QStringLiteral("%1 needs a value").arg(name));
    }
    // Checked after the loop because files may stand before or after the option.
    if (c.action != CommandLine::Action::Window && !c.files.isEmpty())
        return invalid(QStringLiteral("files to open go without --query, --import or --export"));
    // An empty query is allowed, as it lists every entry with an e-mail; a file action needs a
    // name.
    if ((c.action == CommandLine::Action::Import || c.action == CommandLine::Action::Export) && c.argument.isEmpty())
        return invalid(QStringLiteral("the file name is empty"));
    return c;
}

bool asksForNoWindow(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--")
            return false;
        // Qt's own options have a single dash.
        if (arg.startsWith("--") || arg == "-h")
            return true;
    }
    return false;
}

int runCommand(const CommandLine &command, const ProgramPlaces &places, QTextStream &out, QTextStream &err)
{
    try {
        switch (command.action) {
        case CommandLine::Action::Help:
            out << helpText(places);
            return 0;
        case CommandLine::Action::Version:
            out << "Carnetix " << CARNETIX_VERSION << '\n';
            return 0;
        case CommandLine::Action::Query:
            return runQuery(command.argument, places, out, err);
        case CommandLine::Action::Import:
            return runImport(command.argument, places, out, err);
        case CommandLine::Action::Export:
            return runExport(command.argument, places, err);
        case CommandLine::Action::Invalid:
            err << "carnetix: " << command.error << '\n' << Usage;
            return 2;
        case CommandLine::Action::Window:
            break;
        }
    } catch (const ImportError &e) {
        err << "carnetix: " << command.argument << ": " << TextTable::filled(TextTable().text(e.textLine()), e.detail())
            << '\n';
        return 1;
    } catch (const Fault &fault) {
        err << "carnetix: " << fault.message() << '\n';
        return 1;
    }
    // Opening the window is main's work, so that action does nothing here and returns the status
    // of a usage error.
    return 2;
}

} // namespace carnetix
