// The update file's version rule and the offered file name.
#include "core/errors.h"
#include "net/updatefile.h"

#include <QTest>

using namespace carnetix;

// Both rules are driven by tables, one row per input line. Rows hold raw bytes because the
// functions under test take undecoded text.
class TestUpdateFile : public QObject {
    Q_OBJECT

private slots:
    // The shown text is the first character, a dot and the second character, whether or not the
    // line is a number. The comparison uses the whole number: 12 is not newer and 13 is.
    void version_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("newer");  // 1 newer, 0 not, -1 not a number
        QTest::newRow("own version") << QByteArray("12") << "1.2" << 0;
        QTest::newRow("next") << QByteArray("13") << "1.3" << 1;
        // Shown like 13, since the third digit is dropped, but compared as 130.
        QTest::newRow("three digits") << QByteArray("130") << "1.3" << 1;
        QTest::newRow("older") << QByteArray("11") << "1.1" << 0;
        // With no second character the dot stays at the end.
        QTest::newRow("one digit") << QByteArray("9") << "9." << 0;
        QTest::newRow("empty") << QByteArray("") << "" << -1;
        QTest::newRow("html") << QByteArray("<html>") << "<.h" << -1;
        // Decimal only, unlike the phone book's numbers.
        QTest::newRow("blank before") << QByteArray(" 20") << " .2" << -1;
        QTest::newRow("blank after") << QByteArray("20 ") << "2.0" << -1;
        QTest::newRow("plus sign") << QByteArray("+13") << "+.1" << -1;
        QTest::newRow("hex with $") << QByteArray("$D") << "$.D" << -1;
        QTest::newRow("hex with 0x") << QByteArray("0xD") << "0.x" << -1;
        QTest::newRow("minus alone") << QByteArray("-") << "-." << -1;
        // One more than the largest signed 32-bit value, so the conversion must fail and not wrap
        // to a negative number.
        QTest::newRow("beyond 32 bits") << QByteArray("2147483648") << "2.1" << -1;
        // A minus sign with digits is a valid number, so this is simply older and does not throw.
        QTest::newRow("negative") << QByteArray("-99") << "-.9" << 0;
        // Each byte becomes one character of an 8-bit code page instead of being read as UTF-8: E2
        // gives â and BA gives ş.
        QTest::newRow("8-bit") << QByteArray("\xE2\xBA") << QString::fromUtf8("â.ş") << -1;
    }
    void version()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, shown);
        QFETCH(int, newer);
        // The view points into line, which outlives both calls.
        const std::string_view text(line.constData(), line.size());
        QCOMPARE(versionText(text), shown);
        if (newer < 0)
            QVERIFY_THROWS_EXCEPTION(ConvertError, isNewerVersion(text));
        else
            QCOMPARE(isNewerVersion(text), newer == 1);
    }

    // Only the part after the last slash or backslash survives, whatever the platform: a\b/c\d.rar
    // gives d.rar. Names that would denote a folder, "." and "..", give an empty string, as does a
    // line ending in a separator.
    void offeredName_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QByteArray("carnetix13.zip") << "carnetix13.zip";
        QTest::newRow("parent folders") << QByteArray("../../x.zip") << "x.zip";
        QTest::newRow("drive") << QByteArray("C:\\x.zip") << "x.zip";
        QTest::newRow("mixed") << QByteArray("a\\b/c\\d.rar") << "d.rar";
        QTest::newRow("absolute") << QByteArray("/etc/passwd") << "passwd";
        QTest::newRow("dot dot") << QByteArray("..") << "";
        QTest::newRow("dot") << QByteArray(".") << "";
        QTest::newRow("folder only") << QByteArray("dir/") << "";
        QTest::newRow("empty") << QByteArray("") << "";
    }
    void offeredName()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, name);
        QCOMPARE(offeredFileName(std::string_view(line.constData(), line.size())), name);
    }

    void url()
    {
        // The host text goes into the address as it is, so a port may be part of it.
        QCOMPARE(updateUrl(QStringLiteral("127.0.0.1:8080")), QStringLiteral("http://127.0.0.1:8080/update.txt"));
        QCOMPARE(defaultUpdateHost(), QStringLiteral(CARNETIX_UPDATE_HOST));
    }

    // The documented server, unless the build was pointed at another one.
    void documentedDefaultHost()
    {
        const QString documented = QStringLiteral("www.vantro.ro");
        // The macro is fixed at build time, so a build with another host skips this check instead
        // of failing it.
        if (QStringLiteral(CARNETIX_UPDATE_HOST) != documented)
            QSKIP("built for another update server");
        QCOMPARE(updateUrl(defaultUpdateHost()), QStringLiteral("http://www.vantro.ro/update.txt"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateFile)
#include "tst_updatefile.moc"
