// The command line: what it asks for, the mail client's query (its form and
// exit status), import and export without a window, and the real program
// answering with no display at all.
#include "core/programplaces.h"
#include "testsupport.h"
#include "ui/commandline/bookquery.h"
#include "ui/commandline/commandline.h"
#include "ui/instance/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <sys/stat.h>

using namespace carnetix;
using namespace carnetix::test;

namespace {

// What one run leaves behind. The two streams are kept apart so that a test can require text on
// one and silence on the other.
struct Outcome {
    int status;
    QString out;
    QString err;
};

// Runs parser and command inside the test process. The places are handed in, so a test works on
// the book of its own temporary folder and never on the user's.
Outcome runLine(const QStringList &args, const ProgramPlaces &places)
{
    // The streams write into the strings of o, so o is declared before them and has to outlive
    // them. Both are flushed before the return so that the strings are complete when o is handed
    // over.
    Outcome o{};
    QTextStream out(&o.out);
    QTextStream err(&o.err);
    o.status = runCommand(parseCommandLine(args), places, out, err);
    out.flush();
    err.flush();
    return o;
}

// Ion and Maria have e-mail; Ana has none; Ştefan is written in the code page.
Book people()
{
    // The values stand in the order name, phone, e-mail, mobile, address. Byte 0xAA is the Ş that
    // query_data expects back as Unicode. The expected lines there and the count of five in
    // importKeepsTheWindowValues depend on these four entries, so a change here has to be carried
    // over to them.
    return bookOf({{"Ion Popescu", "", "ion@example.ro", "0722 111 222"},
                   {"Maria Ionescu", "021 555 66", "maria@example.ro", "0733 000 111", "Str. Lunga 1"},
                   {"Ana Ionita", "0744 999"},
                   {"\xaa" "tefan Munteanu", "0256 123", "stefan@example.ro"}});
}

} // namespace

// The tests share no state: each one that needs a book writes it into its own QTemporaryDir. Qt
// Test runs a slot once for each row of the slot with the same name and the ending _data.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void parses_data()
    {
        // QFETCH finds a column by its name and type, so these have to agree with the variables in
        // parses(). The action travels as an int, which spares the enum a metatype.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("argument");  // the error's beginning for Invalid
        QTest::addColumn<int>("files");
        using A = CommandLine::Action;
        QTest::newRow("nothing") << QStringList{} << int(A::Window) << "" << 0;
        QTest::newRow("files to open") << QStringList{"a.vcf", "b c.csv"} << int(A::Window) << "" << 2;
        // After "--" nothing is read as an option, so "--query" counts as one file and the action
        // stays Window.
        QTest::newRow("a file named like an option") << QStringList{"--", "--query"} << int(A::Window) << "" << 1;
        QTest::newRow("help") << QStringList{"--help"} << int(A::Help) << "" << 0;
        QTest::newRow("-h") << QStringList{"-h"} << int(A::Help) << "" << 0;
        QTest::newRow("version") << QStringList{"--version"} << int(A::Version) << "" << 0;
        QTest::newRow("query") << QStringList{"--query", "ion"} << int(A::Query) << "ion" << 0;
        QTest::newRow("query=") << QStringList{"--query=ion pop"} << int(A::Query) << "ion pop" << 0;
        // An empty text is a valid query, while the empty file name given to --export below is an
        // error.
        QTest::newRow("empty query") << QStringList{"--query", ""} << int(A::Query) << "" << 0;
        // The word after --query is taken as its value even when it begins with a dash.
        QTest::newRow("query of a dash") << QStringList{"--query", "-"} << int(A::Query) << "-" << 0;
        QTest::newRow("import") << QStringList{"--import", "x.vcf"} << int(A::Import) << "x.vcf" << 0;
        QTest::newRow("export") << QStringList{"--export=x.csv"} << int(A::Export) << "x.csv" << 0;
        QTest::newRow("no value") << QStringList{"--query"} << int(A::Invalid) << "--query needs" << 0;
        QTest::newRow("empty file") << QStringList{"--export", ""} << int(A::Invalid) << "the file name" << 0;
        QTest::newRow("unknown") << QStringList{"--frob"} << int(A::Invalid) << "unknown option" << 0;
        QTest::newRow("two commands") << QStringList{"--import", "a", "--export", "b"} << int(A::Invalid) << "one of" << 0;
        // "a" is taken as the value of --import, which leaves "b" as a file to open; a command
        // does not go together with those.
        QTest::newRow("command and files") << QStringList{"--import", "a", "b"} << int(A::Invalid) << "files to open" << 0;
    }

    void parses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, argument);
        QFETCH(int, files);
        const CommandLine c = parseCommandLine(args);
        QCOMPARE(int(c.action), action);
        // An invalid line is judged by the beginning of its error alone, so the rest of the
        // wording may change without breaking the rows.
        if (c.action == CommandLine::Action::Invalid)
            QVERIFY2(c.error.startsWith(argument), qPrintable(c.error));
        else
            QCOMPARE(c.argument, argument);
        // The rows with an error expect 0 here too: "--import a b" must not leave "b" in the list.
        QCOMPARE(c.files.size(), files);
        // The rows give relative names such as "a.vcf", so this holds only if the parser has
        // resolved them against a folder.
        for (const QString &f : c.files)
            QVERIFY(QDir::isAbsolutePath(f));
    }

    // abook's mutt-query form: a first line, then e-mail, name and phone
    // (the mobile without one) by tabs; status 1 when nothing matches.
    void query_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");  // after the first
        QTest::addColumn<int>("status");
        // Ion has no phone, so his mobile fills the third field. Maria has both, and her line
        // shows the phone.
        const QString ion = QStringLiteral("ion@example.ro\tIon Popescu\t0722 111 222");
        const QString maria = QStringLiteral("maria@example.ro\tMaria Ionescu\t021 555 66");
        const QString stefan = QStringLiteral("stefan@example.ro\tŞtefan Munteanu\t0256 123");
        // "ION" is found in Ion Popescu and inside Maria Ionescu. Ana Ionita matches as well but
        // has no e-mail, so two lines remain.
        QTest::newRow("name, any case") << "ION" << QStringList{ion, maria} << 0;
        QTest::newRow("e-mail") << "maria@" << QStringList{maria} << 0;
        QTest::newRow("phone") << "555" << QStringList{maria} << 0;
        // The match is in Maria's mobile, yet the line printed still carries her phone: the field
        // searched does not decide the field shown.
        QTest::newRow("mobile") << "0733" << QStringList{maria} << 0;
        // The small ş has to find the capital Ş, so the comparison must ignore case for letters
        // beyond ASCII too.
        QTest::newRow("letter of the code page, other case") << "ştefan" << QStringList{stefan} << 0;
        QTest::newRow("address is not searched") << "Lunga" << QStringList{} << 1;
        QTest::newRow("an entry without e-mail is left out") << "0744" << QStringList{} << 1;
        QTest::newRow("nothing") << "zzz" << QStringList{} << 1;
        QTest::newRow("empty text: all with e-mail") << "" << QStringList{ion, maria, stefan} << 0;
    }

    void query()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(int, status);
        QTemporaryDir dir;
        writeAll(dir.filePath(QStringLiteral("zorbel.ini")), people().bytes());
        const Outcome o = runLine({QStringLiteral("--query"), text}, ProgramPlaces::portable(dir.path()));
        QCOMPARE(o.status, status);
        QCOMPARE(o.err, QString());
        // The closing line break makes split() yield an empty last piece, which removeLast()
        // drops. With no match the output "message\n" gives "message" and "", and after the first
        // line is taken off an empty list is left, as those rows expect.
        QVERIFY(o.out.endsWith(QLatin1Char('\n')));
        QStringList got = o.out.split(QLatin1Char('\n'));
        got.removeLast();
        QVERIFY(!got.isEmpty());
        QVERIFY2(!got.takeFirst().contains(QLatin1Char('\t')), "the first line is the client's message");
        QCOMPARE(got, lines);
    }

    // No book yet: nothing found. A book that cannot be read: a fault.
    void queryWithoutGoodBook()
    {
        QTemporaryDir dir;
        const ProgramPlaces places = ProgramPlaces::portable(dir.path());
        // A missing book gives the same status as a search without a match, so a new user's mail
        // client sees no fault.
        QCOMPARE(runLine({QStringLiteral("--query"), QStringLiteral("x")}, places).status, 1);
        writeAll(dir.filePath(QStringLiteral("zorbel.ini")), "[Carnetix phone book]\r\nnot a number\r\n");
        const Outcome o = runLine({QStringLiteral("--query"), QStringLiteral("x")}, places);
        QCOMPARE(o.status, 2);
        QVERIFY2(o.err.contains(dir.filePath(QStringLiteral("zorbel.ini"))), qPrintable(o.err));
    }

    // Into a per-user book: the folder is made for the user alone, the new
    // book has the designed window, identical entries are skipped as in the
    // window.
    void importIntoUserBook()
    {
        QTemporaryDir dir;
        // Starts empty instead of copying the system's environment, so the folder chosen depends
        // on XDG_DATA_HOME alone and not on the account running the test.
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        const ProgramPlaces places = ProgramPlaces::choose(dir.filePath(QStringLiteral("bin")), false, env);
        const QString cards = dir.filePath(QStringLiteral("cards.vcf"));
        writeAll(cards, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ion Popescu\r\nEMAIL:ion@example.ro\r\nEND:VCARD\r\n"
                        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Dana\r\nTEL:0700\r\nEND:VCARD\r\n");
        Outcome o = runLine({QStringLiteral("--import"), cards}, places);
        QCOMPARE(o.status, 0);
        QVERIFY2(o.out.contains(QLatin1String("2 added")), qPrintable(o.out));
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(places.bookFolder()).constData(), &st) == 0);
        // st_mode also holds the file type; the mask leaves the permission bits. 0700 means that
        // group and others get nothing.
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
        QList<QByteArray> lines = fileLines(places.bookPath());
        QCOMPARE(lines.size(), bookFileLines(2));
        // A new book has the window as designed: no column a window would hide.
        for (int field = 0; field < FieldCount; ++field)
            QCOMPARE(lines[BookLine::FirstListColumn + field].toInt(), fieldInfo(field).designWidth);
        QCOMPARE(lines[BookLine::FilterPaneWidth].toInt(), DesignFilterPaneWidth);
        QVERIFY(lines[BookLine::Width].toInt() > 0 && lines[BookLine::Height].toInt() > 0);

        // The same cards once more: both entries are in the book already, so the file keeps its
        // length. Skipping them all still counts as success, with status 0.
        o = runLine({QStringLiteral("--import"), cards}, places);
        QCOMPARE(o.status, 0);
        QVERIFY2(o.out.contains(QLatin1String("0 added, 2 identical")), qPrintable(o.out));
        QCOMPARE(fileLines(places.bookPath()).size(), bookFileLines(2));
    }

    // The window's place, the widths and the language stay as the book had them.
    void importKeepsTheWindowValues()
    {
        QTemporaryDir dir;
        const ProgramPlaces places = ProgramPlaces::portable(dir.path());
        Book book = people();
        // All the values differ, so two lines written in the wrong order would show up in the loop
        // below, where BookLine::Left is compared with the first value, 7.
        book.values = {7, 8, 900, 500, 11, 12, 13, 14, 15, 16, 17, 18, 19, 2};
        writeAll(places.bookPath(), book.bytes());
        const QString csv = dir.filePath(QStringLiteral("in.csv"));
        writeAll(csv, "Name,Phone\nDana,0700\n");
        QCOMPARE(runLine({QStringLiteral("--import"), csv}, places).status, 0);
        const QList<QByteArray> lines = fileLines(places.bookPath());
        // Four entries from people() and Dana from the CSV file.
        QCOMPARE(lines.size(), bookFileLines(5));
        for (int line = BookLine::Left; line <= BookLine::LangIndex; ++line)
            QCOMPARE(lines[line].toInt(), book.values[line - BookLine::Left]);
        // The backup has to be the book as it was before the import, byte for byte.
        QCOMPARE(readAll(places.bookPath() + QStringLiteral(".bak")), book.bytes());
    }

    // Failures say why on stderr, return non-zero and leave the book alone.
    void importRefused_data()
    {
        // "why" is a keyword that importRefused() turns into a situation; a new row needs its
        // branch there, or it runs as a plain import that succeeds.
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "missing" << "Cannot open file";
        QTest::newRow("neither vCard nor CSV") << "letter" << "nici vCard, nici LDIF, nici CSV";
        QTest::newRow("a window has the book") << "locked" << "open in a Carnetix window";
        QTest::newRow("book that cannot be read") << "badbook" << "nothing was imported";
    }

    void importRefused()
    {
        QFETCH(QString, why);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const ProgramPlaces places = ProgramPlaces::portable(dir.path());
        const QByteArray book = why == QLatin1String("badbook")
                                    ? QByteArray("[Carnetix phone book]\r\n100\r\nnot a number\r\n")
                                    : people().bytes();
        writeAll(places.bookPath(), book);
        // For "missing" only the name is made and no file is written under it.
        QString file = dir.filePath(QStringLiteral("in.csv"));
        if (why == QLatin1String("letter"))
            writeAll(file, "Dear Ana,\nsee you.\n");
        else if (why != QLatin1String("missing"))
            writeAll(file, "Name,Phone\nDana,0700\n");
        // Declared outside the if so that a claim lasts until the end of the test and is still
        // held while the import runs. In the other rows nothing is claimed.
        SingleInstance window(places.bookPath());
        if (why == QLatin1String("locked"))
            QCOMPARE(window.claim(), SingleInstance::Claim::First);
        const Outcome o = runLine({QStringLiteral("--import"), file}, places);
        // An unreadable book gives 1 here like the other refusals, whereas a query on such a book
        // gives 2.
        QCOMPARE(o.status, 1);
        QVERIFY2(o.err.contains(message), qPrintable(o.err));
        QCOMPARE(readAll(places.bookPath()), book);
        // No backup either: the refusal has to come before anything is written beside the book.
        QVERIFY(!QFileInfo::exists(places.bookPath() + QStringLiteral(".bak")));
    }

    void exportFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");  // the file's beginning, or a piece of stderr
        QTest::newRow("CSV") << "out.csv" << 0 << "Name,Phone,E-mail,Mobile,Address,Note\r\nIon Popescu,";
        QTest::newRow("vCard") << "out.vcf" << 0 << "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        QTest::newRow("over the book") << "zorbel.ini" << 1 << "belongs to Carnetix";
        // No backup exists in this test, so the refusal has to come from the name and not from
        // finding a file there.
        QTest::newRow("over its backup") << "zorbel.ini.bak" << 1 << "belongs to Carnetix";
        QTest::newRow("through a link") << "link.vcf" << 1 << "is a link";
        QTest::newRow("into a missing folder") << "no/such/out.vcf" << 1 << "no/such";
    }

    void exportFile()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const ProgramPlaces places = ProgramPlaces::portable(dir.path());
        writeAll(places.bookPath(), people().bytes());
        const QString path = dir.filePath(name);
        // The link points to a file that does not exist. The last check of this test makes sure
        // that the export did not create it by writing through the link.
        if (name == QLatin1String("link.vcf"))
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("target.vcf")), path));
        const Outcome o = runLine({QStringLiteral("--export"), path}, places);
        QCOMPARE(o.status, status);
        if (status == 0) {
            QCOMPARE(o.err, QString());
            QVERIFY2(readAll(path).startsWith(expected.toUtf8()), readAll(path).left(80).constData());
        } else {
            QVERIFY2(o.err.contains(expected), qPrintable(o.err));
        }
        // Holds for the rows that succeed as well: an export only reads the book.
        QCOMPARE(readAll(places.bookPath()), people().bytes());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("target.vcf"))));
    }

    // The real program, with no display and no platform named: help names
    // the book's folder, the query answers, a bad line says how to use it.
    void realProgramWithoutDisplay()
    {
        QTemporaryDir dir;
        const QString exe = dir.filePath(QStringLiteral("carnetix"));
        // The program is copied next to the book, so the folder it runs from is the one that
        // --help has to name and the query has to search.
        QVERIFY(QFile::copy(QStringLiteral(CARNETIX_EXE), exe));
        writeAll(dir.filePath(QStringLiteral("zorbel.ini")), people().bytes());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Any of these could give Qt a display or a platform on a developer's desktop and hide a
        // failure that appears only without them.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        // Gives -1 when the program does not start, crashes or takes longer than 60 seconds. No
        // expected status is negative, so the QCOMPARE around the call then fails; out and err
        // keep their earlier contents.
        const auto run = [&](const QStringList &args, QByteArray *out, QByteArray *err) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(exe, args);
            if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
                return -1;
            *out = p.readAllStandardOutput();
            *err = p.readAllStandardError();
            return p.exitCode();
        };
        QByteArray out, err;
        QCOMPARE(run({QStringLiteral("--help")}, &out, &err), 0);
        QVERIFY2(out.contains(QFile::encodeName(dir.path())), out.constData());
        QCOMPARE(run({QStringLiteral("--version")}, &out, &err), 0);
        QCOMPARE(out, QByteArray("Carnetix " CARNETIX_VERSION "\n"));
        QCOMPARE(run({QStringLiteral("--query"), QStringLiteral("maria")}, &out, &err), 0);
        // The line break in front shows that the match is a line of its own after the message, and
        // endsWith that nothing follows it.
        QVERIFY2(out.endsWith("\nmaria@example.ro\tMaria Ionescu\t021 555 66\n"), out.constData());
        QCOMPARE(run({QStringLiteral("--query"), QStringLiteral("nobody")}, &out, &err), 1);
        // Status 2 sets a faulty line apart from a search without a match, which gives 1. The
        // usage goes to stderr and stdout stays empty, so a caller reading results gets none of
        // it.
        QCOMPARE(run({QStringLiteral("--query")}, &out, &err), 2);
        QVERIFY2(err.contains("Usage"), err.constData());
        QCOMPARE(out, QByteArray());
    }
};

// Creates a QCoreApplication and no GUI application, so the commands run in this process also have
// to manage without one.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
