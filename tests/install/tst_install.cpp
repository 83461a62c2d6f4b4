// The installed program folder and the desktop entries written for it, in
// folders whose names need escaping.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString run(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("did not finish: ") + program;
    const QString out = QString::fromLocal8Bit(p.readAll());
    return p.exitCode() == 0 ? QString() : out + QStringLiteral("(exit %1)").arg(p.exitCode());
}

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
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar c = v[++i];
            out += c == QLatin1Char('s') ? QChar(' ') : c;
        } else {
            out += v[i];
        }
    }
    return out;
}

// The one quoted argument of an Exec value, as a desktop starts it.
QString execProgram(const QString &exec)
{
    const QString s = unescapeString(exec);
    if (s.size() < 2 || !s.startsWith(QLatin1Char('"')) || !s.endsWith(QLatin1Char('"')))
        return {};
    QString out;
    for (qsizetype i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\'))
            ++i;
        else if (s[i] == QLatin1Char('%'))
            ++i;  // %% is one %
        out += s[i];
    }
    return out;
}

} // namespace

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
        QStringList entries{installTo + QStringLiteral("/carnetix.desktop")};
        if (!installedThere)
            QVERIFY(QDir().rename(installTo, prefix));

        // The entry install-desktop writes for the user, from the folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        QCOMPARE(run(QStringLiteral("bash"), {prefix + QStringLiteral("/install-desktop")}, env), QString());
        entries << dir.filePath(QStringLiteral("data/applications/carnetix.desktop"));
        const QString real = QFileInfo(prefix).canonicalFilePath();
        for (const QString &entry : entries) {
            if (!QFileInfo::exists(entry))
                continue;  // the installed one went with the move
            QCOMPARE(run(QStringLiteral("desktop-file-validate"), {entry}), QString());
            const QString program = execProgram(valueOf(entry, QStringLiteral("Exec")));
            QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(valueOf(entry, QStringLiteral("Exec"))));
            QCOMPARE(QFileInfo(program).canonicalPath(), real);
            QCOMPARE(QFileInfo(unescapeString(valueOf(entry, QStringLiteral("Path")))).canonicalFilePath(), real);
        }
        QVERIFY(QFileInfo::exists(entries.last()));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
