/*
 * Checks that resolvePath finds a file or folder below a base folder from a Windows-style relative
 * path, whatever the letter case or slash direction. Each row runs against a freshly made folder
 * tree and compares the whole resulting path, which must carry the names as they are on disk.
 */
#include "core/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace carnetix;

class TestPaths : public QObject {
    Q_OBJECT

private slots:
    void resolvesWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("windowsPath");
        QTest::addColumn<QString>("expected");  // relative to the folder; empty: not found
        QTest::newRow("same case") << ".\\Help\\VantroHelp.exe" << "Help/VantroHelp.exe";
        QTest::newRow("other case") << ".\\help\\VANTROHELP.exe" << "Help/VantroHelp.exe";
        QTest::newRow("forward slashes") << "help/vantrohelp.exe" << "Help/VantroHelp.exe";
        QTest::newRow("folder alone") << "LANG" << "Lang";
        QTest::newRow("missing file") << ".\\Help\\Other.exe" << "";
        QTest::newRow("missing folder") << ".\\Errvox\\Errvox.exe" << "";
        // Two folders that differ only in case can exist side by side here, so an exact match must
        // win over a case-blind one, whichever is listed first.
        QTest::newRow("exact name preferred") << "Twin" << "Twin";
        QTest::newRow("other twin") << "TWIN" << "TWIN";
    }

    void resolvesWithoutRegardToCase()
    {
        QFETCH(QString, windowsPath);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QDir root(dir.path());
        QVERIFY(root.mkpath("Help"));
        QVERIFY(root.mkpath("Lang"));
        QVERIFY(root.mkpath("Twin"));
        QVERIFY(root.mkpath("TWIN"));
        QFile tool(root.filePath("Help/VantroHelp.exe"));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.close();

        const QString resolved = resolvePath(dir.path(), windowsPath);
        // A path that cannot be resolved gives an empty string, not the base folder.
        QCOMPARE(resolved, expected.isEmpty() ? QString() : dir.path() + "/" + expected);
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
