// The order in which a language file's lines are applied, and the reader that
// holds the applier to it.
#include "core/errors.h"
#include "core/textlines.h"
#include "lang/languageorder.h"

#include <QTest>
#include <set>
#include <stdexcept>
#include <string>

using namespace carnetix;

namespace {

// A file of n lines; line k reads "tk".
TextLines numberedLines(int n)
{
    // With n = 0 the bytes stay empty, which gives the file without lines that the "empty" row
    // needs.
    std::string bytes;
    for (int k = 0; k < n; ++k)
        bytes += "t" + std::to_string(k) + "\r\n";
    return TextLines::fromBytes(bytes);
}

} // namespace

class TestLanguageOrder : public QObject {
    Q_OBJECT

private slots:
    void orderReadsEveryTextLine()
    {
        // The set drops order and repeats, so this case checks only which lines are read: all
        // below Count except the two unused ones.
        const std::set<int> read(LanguageReadOrder.begin(), LanguageReadOrder.end());
        std::set<int> expected;
        for (int line = 0; line < TextLine::Count; ++line)
            if (line != TextLine::Unused16 && line != TextLine::Unused33)
                expected.insert(line);
        QCOMPARE(read, expected);
    }

    void completeFile()
    {
        const TextLines lines = numberedLines(TextLine::Count);
        LanguageReader reader(lines);
        for (const int line : LanguageReadOrder)
            QCOMPARE(reader.take(line), QStringLiteral("t%1").arg(line));
        reader.finish();
        QCOMPARE(reader.step(), LanguageReadOrder.size());
    }

    // A short file stops at the first line of the order that it lacks.
    void shortFile_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::newRow("empty") << 0;
        QTest::newRow("caption only") << 1;
        QTest::newRow("up to the months") << TextLine::January;
        QTest::newRow("last line missing") << TextLine::Count - 1;
    }
    void shortFile()
    {
        QFETCH(int, lineCount);
        const TextLines lines = numberedLines(lineCount);
        LanguageReader reader(lines);
        std::size_t step = 0;
        // Takes lines as long as the file has them. An index equal to lineCount is already past
        // the end, so with 0 lines the loop stops before the first take.
        while (LanguageReadOrder[step] < lineCount)
            reader.take(LanguageReadOrder[step++]);
        QVERIFY_THROWS_EXCEPTION(ListIndexError, reader.take(LanguageReadOrder[step]));
        // The failed take must not advance the reader. The order is therefore still unfinished,
        // and finish() has to refuse it.
        QCOMPARE(reader.step(), step);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, reader.finish());
    }

    void outOfOrderIsRefused()
    {
        const TextLines lines = numberedLines(TextLine::Count);
        LanguageReader reader(lines);
        reader.take(TextLine::Caption);
        // Name follows Caption in the order, so asking for Phone here is an error even though the
        // file has that line. The refused call leaves the reader where it was, and Name can still
        // be taken next.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, reader.take(TextLine::Phone));
        QCOMPARE(reader.take(TextLine::Name), QStringLiteral("t1"));
    }
};

QTEST_GUILESS_MAIN(TestLanguageOrder)
#include "tst_languageorder.moc"
