// The installed program folder and the desktop entries written for it, in
// folders whose names need escaping; staged installs of both layouts; the
// Debian package.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns an empty string on success and otherwise the program's output with its exit code, so
// that comparing with QString() prints the reason for a failure.
QString run(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A program that cannot start, crashes or runs longer than two minutes ends up here; the
    // QProcess destructor kills one that is still running.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("did not finish: ") + program;
    const QString out = QString::fromLocal8Bit(p.readAll());
    return p.exitCode() == 0 ? QString() : out + QStringLiteral("(exit %1)").arg(p.exitCode());
}

// Returns the rest of the first line that begins with the key and '=', whatever group it stands
// in; for "Exec" that is the text from the sixth character on. A missing key and an unreadable
// file both give an empty string. The keys are plain ASCII, so their length in characters is also
// their length in bytes.
QString valueOf(const QString &entryPath, const QString &key)
{
    QFile f(entryPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

// A string value's escapes undone, as a desktop reads it.
QString unescapeString(const QString &v)
{
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        // The length test keeps a lone backslash at the very end as it is, instead of reading past
        // the string.
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar c = v[++i];
            out += c == QLatin1Char('s') ? QChar(' ') : c;
        } else {
            out += v[i];
        }
    }
    return out;
}

// The quoted program of an Exec value, as a desktop starts it; the files
// opened with it follow.
QString execProgram(const QString &exec)
{
    // Two layers are undone in the reverse of the order they were put on: first the escapes of a
    // string value, then those inside the quotes. A folder a\b is written a\\\\b in the entry,
    // becomes a\\b here and a\b in the loop below.
    QString s = unescapeString(exec);
    if (!s.endsWith(QLatin1String(" %F")))
        return {};
    s.chop(3);
    // The size test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (s.size() < 2 || !s.startsWith(QLatin1Char('"')) || !s.endsWith(QLatin1Char('"')))
        return {};
    QString out;
    // Runs between the two quotes. A backslash or a percent sign is stepped over and the character
    // after it is taken literally, so 100%% gives 100%. The loop bound leaves room for that step.
    for (qsizetype i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\'))
            ++i;
        else if (s[i] == QLatin1Char('%'))
            ++i;  // %% is one %
        out += s[i];
    }
    return out;
}

// Paths are relative to root and sorted, so two trees can be compared as lists. Hidden files count
// too, which makes a stray dot file fail the comparison.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// What the system layout holds under its prefix.
QStringList systemFiles()
{
    QStringList files{
        QStringLiteral("bin/carnetix"),
        QStringLiteral("share/applications/carnetix.desktop"),
        QStringLiteral("share/doc/carnetix/changelog.gz"),
        QStringLiteral("share/doc/carnetix/copyright"),
        QStringLiteral("share/icons/hicolor/scalable/apps/carnetix.svg"),
        QStringLiteral("share/man/man1/carnetix.1.gz"),
        QStringLiteral("share/metainfo/ro.vantro.carnetix.metainfo.xml"),
    };
    // %1 is replaced in both places, so 16 gives the folder 16x16.
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        files << QStringLiteral("share/icons/hicolor/%1x%1/apps/carnetix.png").arg(size);
    // The language files are listed from the source tree, so a new one is expected in the install
    // without a change here. The list is sorted afterwards to match filesUnder.
    for (const QString &lang : QDir(QStringLiteral(CARNETIX_SOURCE_DIR "/data/lang")).entryList({QStringLiteral("*.tlg")}))
        files << QStringLiteral("share/carnetix/Lang/") + lang;
    files.sort();
    return files;
}

} // namespace

// Drives the real tools (cmake, cpack, bash, dpkg-deb and the desktop validators) on the finished
// build folder and inspects what they leave in a temporary folder.
class TestInstall : public QObject {
    Q_OBJECT

private slots:
    // cmake --install itself cannot install into every folder name; a
    // portable folder moved there afterwards gets its entry from
    // install-desktop all the same.
    void installedEntryStartsTheProgram_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("installedThere");
        QTest::newRow("plain") << "Carnetix" << true;
        QTest::newRow("space and percent") << "My 100% Apps" << true;
        // This name holds the characters that need a backslash inside a quoted Exec argument
        // (backslash, double quote, dollar, backtick) along with blanks and a percent sign.
        QTest::newRow("backslash, quote, dollar, moved there") << "a\\b \"c\" $d `e` 50%" << false;
    }

    void installedEntryStartsTheProgram()
    {
        QFETCH(QString, folder);
        QFETCH(bool, installedThere);
        QTemporaryDir dir;
        const QString prefix = dir.filePath(folder);
        const QString installTo = installedThere ? prefix : dir.filePath(QStringLiteral("first"));
        QVERIFY2(QDir().mkpath(installTo), qPrintable(installTo));
        QCOMPARE(run(QStringLiteral(CARNETIX_CMAKE), {QStringLiteral("--install"), QStringLiteral(CARNETIX_BUILD_DIR),
                                                     QStringLiteral("--prefix"), installTo}),
                 QString());
        QVERIFY(QFileInfo(installTo + QStringLiteral("/carnetix")).isExecutable());
        QVERIFY(QFileInfo::exists(installTo + QStringLiteral("/Lang/English.tlg")));
        // Taken before the rename, so after a move this path no longer exists and the loop below
        // passes over it.
        QStringList entries{installTo + QStringLiteral("/carnetix.desktop")};
        if (!installedThere)
            QVERIFY(QDir().rename(installTo, prefix));

        // The entry install-desktop writes for the user, from the folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Sends the user's entry into the temporary folder, so the test does not write to the
        // desktop menu of whoever runs it.
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        QCOMPARE(run(QStringLiteral("bash"), {prefix + QStringLiteral("/install-desktop")}, env), QString());
        entries << dir.filePath(QStringLiteral("data/applications/carnetix.desktop"));
        // Both sides are compared in canonical form, because the temporary folder may itself be
        // reached through a symbolic link.
        const QString real = QFileInfo(prefix).canonicalFilePath();
        for (const QString &entry : entries) {
            if (!QFileInfo::exists(entry))
                continue;  // the installed one went with the move
            QCOMPARE(run(QStringLiteral("desktop-file-validate"), {entry}), QString());
            const QString program = execProgram(valueOf(entry, QStringLiteral("Exec")));
            QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(valueOf(entry, QStringLiteral("Exec"))));
            QCOMPARE(QFileInfo(program).canonicalPath(), real);
            // Path is a plain string value with no quotes or field codes, so its string escapes
            // are all there is to undo.
            QCOMPARE(QFileInfo(unescapeString(valueOf(entry, QStringLiteral("Path")))).canonicalFilePath(), real);
        }
        // The loop skips entries that do not exist, so without this check a missing user entry
        // would go unnoticed.
        QVERIFY(QFileInfo::exists(entries.last()));
    }

    // Packagers install into a staging folder (DESTDIR): every file goes
    // there, none into the prefix itself, and the entry names the prefix.
    void stagedInstall_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("entry");  // under the prefix
        QTest::addColumn<QString>("exec");   // @: the prefix
        // The portable entry names the program by its full path under the prefix, while the system
        // entry gives the bare name and relies on the search path.
        QTest::newRow("portable folder") << "" << "carnetix.desktop" << "\"@/carnetix\" %F";
        QTest::newRow("system layout") << "system" << "share/applications/carnetix.desktop" << "carnetix %F";
    }

    void stagedInstall()
    {
        QFETCH(QString, component);
        QFETCH(QString, entry);
        QFETCH(QString, exec);
        QTemporaryDir dir;
        const QString prefix = dir.filePath(QStringLiteral("real/prefix"));
        const QString stage = dir.filePath(QStringLiteral("stage"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // cmake puts DESTDIR in front of the absolute prefix, so the files land in stage followed
        // by the whole path of real/prefix.
        env.insert(QStringLiteral("DESTDIR"), stage);
        QStringList args{QStringLiteral("--install"), QStringLiteral(CARNETIX_BUILD_DIR), QStringLiteral("--prefix"), prefix};
        if (!component.isEmpty())
            args << QStringLiteral("--component") << component;
        QCOMPARE(run(QStringLiteral(CARNETIX_CMAKE), args, env), QString());
        // Nothing in the test creates "real", so its mere existence means that a file went to the
        // prefix itself.
        QVERIFY2(!QFileInfo::exists(dir.filePath(QStringLiteral("real"))), "written outside the staging folder");

        const QString staged = stage + prefix;
        QCOMPARE(run(QStringLiteral("desktop-file-validate"), {staged + QLatin1Char('/') + entry}), QString());
        QCOMPARE(valueOf(staged + QLatin1Char('/') + entry, QStringLiteral("Exec")), QString(exec).replace(QLatin1Char('@'), prefix));
        const QStringList mime = valueOf(staged + QLatin1Char('/') + entry, QStringLiteral("MimeType")).split(QLatin1Char(';'));
        for (const char *type : {"text/vcard", "text/x-vcard", "text/csv", "text/x-ldif"})
            QVERIFY2(mime.contains(QLatin1String(type)), type);
        // The system layout must match the list exactly, so an extra file fails as well as a
        // missing one. For the portable folder the program alone is checked here.
        if (component == QLatin1String("system"))
            QCOMPARE(filesUnder(staged), systemFiles());
        else
            QVERIFY(QFileInfo(staged + QStringLiteral("/carnetix")).isExecutable());
    }

    // cpack -G DEB: the package's name, its files under /usr, metadata the
    // desktop's tools accept, and dependencies on libraries only.
    void debianPackage()
    {
        QTemporaryDir dir;
        QCOMPARE(run(QStringLiteral(CARNETIX_CPACK), {QStringLiteral("--config"), QStringLiteral(CARNETIX_BUILD_DIR "/CPackConfig.cmake"),
                                               QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), dir.path()}),
                 QString());
        const QString deb = dir.filePath(QStringLiteral("carnetix_" CARNETIX_VERSION "_amd64.deb"));
        QVERIFY2(QFileInfo::exists(deb), qPrintable(QDir(dir.path()).entryList().join(QLatin1Char(' '))));

        const QString root = dir.filePath(QStringLiteral("root"));
        // -x unpacks the files without installing the package, so no root rights are needed and
        // the system stays as it was.
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root}), QString());
        QStringList expected;
        // Every path gets the same prefix, so the list stays sorted as filesUnder returns it.
        for (const QString &file : systemFiles())
            expected << QStringLiteral("usr/") + file;
        QCOMPARE(filesUnder(root), expected);
        QCOMPARE(run(QStringLiteral("desktop-file-validate"), {root + QStringLiteral("/usr/share/applications/carnetix.desktop")}), QString());
        QCOMPARE(run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                      root + QStringLiteral("/usr/share/metainfo/ro.vantro.carnetix.metainfo.xml")}),
                 QString());

        QProcess field;
        // Started directly because run() drops the output of a program that succeeds. With two
        // fields asked for, dpkg-deb prints each one with its name in front.
        field.start(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Package"), QStringLiteral("Depends")});
        QVERIFY(field.waitForFinished(60000));
        const QString control = QString::fromUtf8(field.readAllStandardOutput());
        // The line break is part of the search text, so a longer package name that merely begins
        // with carnetix does not match.
        QVERIFY2(control.contains(QLatin1String("Package: carnetix\n")), qPrintable(control));
        QVERIFY2(control.contains(QLatin1String("libqt6widgets6")), qPrintable(control));
        QVERIFY2(!control.contains(QLatin1String("-dev")), qPrintable(control));
    }
};

// Creates a QCoreApplication without any GUI, so the test runs on a machine with no display.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
