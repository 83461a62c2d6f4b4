/*
 * Checks where a program keeps its phone book and finds its own files, given the program folder,
 * whether it can be written and the HOME and XDG_DATA_HOME variables. The tests build small folder
 * trees in a temporary directory, pass a hand-made environment to ProgramPlaces, and compare the
 * paths it answers with. Some tests pass the writable state in as a flag, while one lets it be
 * found from real folder permissions. Book folder creation is checked on disk, including its mode
 * and an existing link.
 */
#include "core/programplaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace carnetix;

namespace {

// Opening for writing is enough to create the file, and it empties one already there. A failed
// check returns from this helper only, so the calling test runs on with the failure recorded.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

// Starts from an empty environment, so the variables of the user running the tests can't affect
// the result. The test for null rather than empty keeps two cases apart: a null dataHome leaves
// XDG_DATA_HOME unset, an empty one sets it to nothing.
QProcessEnvironment environment(const QString &home, const QString &dataHome)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home);
    if (!dataHome.isNull())
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    return env;
}

} // namespace

// QTest runs the private slots; one ending in _data fills the table for the slot of the same name
// without that ending, which then runs once per row.
class TestProgramPlaces : public QObject {
    Q_OBJECT

private slots:
    // The layouts a program folder comes in, and where each keeps the book.
    void bookFolder_data()
    {
        QTest::addColumn<QString>("layout");   // what lies beside the program
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("dataHome");  // null: XDG_DATA_HOME unset
        QTest::addColumn<QString>("expected");  // "program", or a path under the temporary folder
        QTest::newRow("writable, no book") << "Lang" << true << QString() << "program";
        QTest::newRow("writable, book") << "Lang book" << true << QString() << "program";
        QTest::newRow("writable, nothing beside") << "" << true << QString() << "program";
        // XDG_DATA_HOME points elsewhere here to show that a book already beside the program wins
        // even when the folder is read-only.
        QTest::newRow("read-only, book") << "Lang book" << false << "/tmp/elsewhere" << "program";
        QTest::newRow("read-only, no book, XDG_DATA_HOME set") << "Lang" << false << "@/xdg" << "@/xdg/carnetix";
        QTest::newRow("read-only, no book, XDG_DATA_HOME unset")
            << "Lang" << false << QString() << "@/home/.local/share/carnetix";
        QTest::newRow("read-only, XDG_DATA_HOME empty") << "Lang" << false << "" << "@/home/.local/share/carnetix";
        // A relative path is not used: the result is the same as with the variable unset.
        QTest::newRow("read-only, XDG_DATA_HOME relative")
            << "Lang" << false << "xdg" << "@/home/.local/share/carnetix";
        // bin/ of a prefix holding share/carnetix: root, or a user installing
        // into ~/.local, can write it, but it is no place for a book.
        QTest::newRow("installed, writable bin") << "share" << true << "@/xdg" << "@/xdg/carnetix";
        QTest::newRow("installed, book beside") << "share book" << true << "@/xdg" << "program";
        QTest::newRow("Lang beside wins over share") << "share Lang" << true << "@/xdg" << "program";
    }

    void bookFolder()
    {
        QFETCH(QString, layout);
        QFETCH(bool, writable);
        QFETCH(QString, dataHome);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("prefix/bin"));
        QVERIFY(QDir().mkpath(program));
        // Skipping empty parts turns the layout "" into an empty list, so nothing is made beside
        // the program.
        const QStringList parts = layout.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.contains(QStringLiteral("Lang")))
            QVERIFY(QDir().mkpath(program + QStringLiteral("/Lang")));
        if (parts.contains(QStringLiteral("book")))
            touch(program + QStringLiteral("/zorbel.ini"));
        if (parts.contains(QStringLiteral("share")))
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("prefix/share/carnetix/Lang"))));
        // The temporary path is known only now, so rows write @ for it: "@/xdg/carnetix" becomes
        // the xdg/carnetix folder inside dir. A null dataHome has nothing to replace and stays
        // null, which environment() relies on.
        dataHome.replace(QLatin1Char('@'), dir.path());
        expected.replace(QLatin1Char('@'), dir.path());

        // The folder on disk stays writable in every row; only the flag says otherwise, so the
        // read-only rows hold for root too.
        const ProgramPlaces places =
            ProgramPlaces::choose(program, writable, environment(dir.filePath(QStringLiteral("home")), dataHome));
        const bool portable = expected == QLatin1String("program");
        QCOMPARE(places.isPortable(), portable);
        QCOMPARE(places.bookFolder(), portable ? program : expected);
        QCOMPARE(places.bookPath(), places.bookFolder() + QStringLiteral("/zorbel.ini"));
        // The rescue folder is empty for a portable program and otherwise the same as the book
        // folder.
        QCOMPARE(places.rescueFolder(), portable ? QString() : expected);
        QCOMPARE(places.programFolder(), program);
    }

    // The folder as it is on disk: one this user can write is portable, one
    // made read-only is not (root writes every folder: not shown then).
    void findsWritableFolder()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(program));
        const QProcessEnvironment env = environment(dir.filePath(QStringLiteral("home")), QString());
        QVERIFY(ProgramPlaces::find(program, env).isPortable());
        if (::geteuid() == 0)
            return;
        QVERIFY(::chmod(QFile::encodeName(program).constData(), 0555) == 0);
        // The answer is kept and the mode put back before anything is checked, since a failing
        // check returns at once and would leave the folder read-only.
        const ProgramPlaces places = ProgramPlaces::find(program, env);
        ::chmod(QFile::encodeName(program).constData(), 0755);
        QVERIFY(!places.isPortable());
        QCOMPARE(places.bookFolder(), dir.filePath(QStringLiteral("home/.local/share/carnetix")));
    }

    // The language folder and the tools: beside the program, else in the
    // package's shared folder.
    void ownFiles_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("expected");
        // The folder on disk is "lang" while the test asks for "Lang": the lookup must ignore case
        // and return the name as it is on disk. Both places exist in this row, so it also shows
        // that the one beside the program wins.
        QTest::newRow("beside the program") << true << true << "prefix/bin/lang";
        QTest::newRow("shared only") << false << true << "prefix/share/carnetix/Lang";
        QTest::newRow("neither") << false << false << "";
    }

    void ownFiles()
    {
        QFETCH(bool, beside);
        QFETCH(bool, shared);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("prefix/bin"))));
        if (beside)
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("prefix/bin/lang"))));
        if (shared)
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("prefix/share/carnetix/Lang"))));
        const ProgramPlaces places = ProgramPlaces::portable(dir.filePath(QStringLiteral("prefix/bin")));
        // Holds in the "neither" row as well, where that folder was never made: the path follows
        // from the program folder alone.
        QCOMPARE(places.sharedFolder(), dir.filePath(QStringLiteral("prefix/share/carnetix")));
        // An empty expectation means not found and must stay an empty string, as filePath() would
        // turn it into a path inside dir.
        QCOMPARE(places.ownPath(QStringLiteral("Lang")), expected.isEmpty() ? QString() : dir.filePath(expected));
    }

    // Made on first start, for the user alone; a portable folder is left as it is.
    void makesPrivateBookFolder()
    {
        QTemporaryDir dir;
        const QProcessEnvironment env = environment(dir.path(), dir.filePath(QStringLiteral("xdg")));
        const ProgramPlaces places = ProgramPlaces::choose(dir.filePath(QStringLiteral("bin")), false, env);
        places.makeBookFolder();
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(places.bookFolder()).constData(), &st) == 0);
        QVERIFY(S_ISDIR(st.st_mode));
        // The mask drops the file type bits, leaving the permissions to compare.
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
        places.makeBookFolder();  // there already

        // A folder the user put there as a link is left as it is.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("real"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("linked"))));
        // The link is linked/carnetix, the very path the book folder has under this environment,
        // and it points to real.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("linked/carnetix"))));
        const QProcessEnvironment linkedEnv = environment(dir.path(), dir.filePath(QStringLiteral("linked")));
        bool thrown = false;
        try {
            ProgramPlaces::choose(dir.filePath(QStringLiteral("bin")), false, linkedEnv).makeBookFolder();
        } catch (const std::exception &) {
            thrown = true;
        }
        QVERIFY(!thrown);
        // isSymLink() looks at the link itself, not its target, so a real folder put in its place
        // would be noticed.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("linked/carnetix"))).isSymLink());

        ProgramPlaces::portable(dir.filePath(QStringLiteral("missing"))).makeBookFolder();
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    }
};

QTEST_GUILESS_MAIN(TestProgramPlaces)
#include "tst_programplaces.moc"
