// The start-up restart with huge pages: when it happens, and that the
// restarted program hands the user's own environment on.
#include "ui/startup/hugepages.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Run as a child: restarts as the program does, then says whether the
// process image it ended in was started with the setting, and what its
// environment holds now.
int child(char **argv)
{
    // argv still ends in --child, so an image restarted with it comes through main() to this same
    // call; the report below comes from the image in which the call returns.
    carnetix::restartWithHugePages(argv);
    // The kernel shows here the environment the image was started with; a later setenv or unsetenv
    // doesn't add or remove a variable. So the setting stays visible here even when getenv() below
    // no longer finds it.
    QFile environ(QStringLiteral("/proc/self/environ"));
    const bool started = environ.open(QIODevice::ReadOnly) && environ.readAll().contains("glibc.malloc.hugetlb=1");
    const char *now = std::getenv("GLIBC_TUNABLES");
    std::printf("started with setting: %d\nGLIBC_TUNABLES: %s\nleft over: %d\n", int(started),
                now ? now : "(unset)", std::getenv("CARNETIX_TUNABLES_BEFORE") != nullptr);
    return 0;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void restart_data()
    {
        QTest::addColumn<QString>("tunables");  // "(unset)" for none
        QTest::addColumn<QString>("hugePagesSwitch");
        QTest::addColumn<bool>("withSetting");
        QTest::addColumn<QString>("seenAfter");
        QTest::newRow("nothing set: restarts, hands on no variable")
            << "(unset)" << "" << true << "(unset)";
        QTest::newRow("another tunable: restarts, hands on the user's value")
            << "glibc.malloc.arena_max=2" << "" << true << "glibc.malloc.arena_max=2";
        QTest::newRow("set empty: kept empty") << "" << "" << true << "";
        // The child looks for hugetlb=1, so the user's hugetlb=0 counts as started without the
        // setting.
        QTest::newRow("the user's own setting: no restart")
            << "glibc.malloc.hugetlb=0" << "" << false << "glibc.malloc.hugetlb=0";
        QTest::newRow("switched off") << "(unset)" << "0" << false << "(unset)";
        QTest::newRow("switch not 0: restarts") << "(unset)" << "1" << true << "(unset)";
    }
    void restart()
    {
        QFETCH(QString, tunables);
        QFETCH(QString, hugePagesSwitch);
        QFETCH(bool, withSetting);
        QFETCH(QString, seenAfter);
        // Variables inherited from the shell would decide the rows: a GLIBC_TUNABLES set there
        // would spoil each "(unset)" row.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("GLIBC_TUNABLES"));
        env.remove(QStringLiteral("LD_PRELOAD"));
        env.remove(QStringLiteral("CARNETIX_TUNABLES_BEFORE"));
        env.remove(QString::fromLatin1(carnetix::HugePagesSwitch));
        if (tunables != QLatin1String("(unset)"))
            env.insert(QStringLiteral("GLIBC_TUNABLES"), tunables);
        // An empty column leaves the switch out of the child's environment; it is never passed as
        // an empty value.
        if (!hugePagesSwitch.isEmpty())
            env.insert(QString::fromLatin1(carnetix::HugePagesSwitch), hugePagesSwitch);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        // Also fails a child that keeps restarting and never gets to its report.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("started with setting: %1\n").arg(int(withSetting))), qPrintable(out));
        // The newline makes the match exact: the row set empty looks for "GLIBC_TUNABLES: " and a
        // line end, which "(unset)" doesn't satisfy.
        QVERIFY2(out.contains(QStringLiteral("GLIBC_TUNABLES: %1\n").arg(seenAfter)), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("left over: 0\n")), qPrintable(out));
    }
};

int main(int argc, char **argv)
{
    // Must come before qExec(), which would take --child for an option of its own.
    if (argc == 2 && std::strcmp(argv[1], "--child") == 0)
        return child(argv);
    // applicationFilePath() in restart() needs this object to exist.
    QCoreApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
