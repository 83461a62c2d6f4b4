/*
 * Checks how bytes become lines and go back to disk: splitting with TextLines::fromBytes, loading
 * with loadTextFile, building text with appendLine and writing it with saveTextFileAtomic. A slot
 * named with _data fills a table of rows, and Qt Test runs the slot of the same name once for each
 * row. The tests that touch the disk make a temporary folder of their own, so no state passes from
 * one test to the next.
 */
#include "core/errors.h"
#include "core/atomicfile.h"
#include "core/textlines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace carnetix;

namespace {

// Each line is copied into its own QByteArray, so the list can be compared or kept after the
// TextLines object is gone.
QList<QByteArray> linesOf(const TextLines &lines)
{
    QList<QByteArray> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines.at(i);
        out.append(QByteArray(line.data(), qsizetype(line.size())));
    }
    return out;
}

// A check that fails here returns from this helper alone; the calling test is marked as failed but
// runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The marker text for a file that cannot be opened keeps a failed read from comparing equal to an
// empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll();
}

// chmod does not keep root out; such a check would prove nothing.
bool folderRejectsWrites(const QString &folder)
{
    // Tries a real write instead of reading permission bits. The probe is removed again because
    // the caller later lists the folder and expects book.ini alone.
    QFile probe(folder + "/probe");
    if (probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        return false;
    }
    return true;
}

} // namespace

class TestTextLines : public QObject {
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void atOutOfRange();
    void copiesAndMovesKeepLines();
    void loadWholeFile();
    void loadFailures_data();
    void loadFailures();
    void appendLineEndsWithCrLf();
    void saveReplacesFile();
    void saveFailures_data();
    void saveFailures();
    void failedSaveKeepsOldFile();
};

void TestTextLines::split_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("lines");

    using L = QList<QByteArray>;
    // A break ends a line and does not separate two: no bytes give no lines, "\r\n" gives one
    // empty line, and "a\r\n" gives one line, not two.
    QTest::newRow("empty") << QByteArray() << L{};
    QTest::newRow("one line, no break") << QByteArray("abc") << L{"abc"};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << L{"a", "b"};
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << L{"a", "b"};
    QTest::newRow("lone LF") << QByteArray("a\nb\n") << L{"a", "b"};
    QTest::newRow("mixed") << QByteArray("a\r\nb\rc\nd") << L{"a", "b", "c", "d"};
    // CR and LF pair up in that order alone. Here LF ends "a", the CR after it ends an empty line,
    // and "b" is left.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << L{"a", "", "b"};
    QTest::newRow("CR CR LF is two breaks") << QByteArray("a\r\r\nb") << L{"a", "", "b"};
    QTest::newRow("empty lines kept") << QByteArray("\r\n\r\nx\r\n\r\n") << L{"", "", "x", ""};
    QTest::newRow("only a break") << QByteArray("\r\n") << L{""};
    QTest::newRow("final break adds nothing") << QByteArray("a\r\n") << L{"a"};
    QTest::newRow("blanks kept") << QByteArray("  a \r\n \r\n") << L{"  a ", " "};
    // The length is passed because a QByteArray made from a bare literal would stop at the zero
    // byte, and the row would test nothing.
    QTest::newRow("NUL ends the text") << QByteArray("ab\0cd\r\nef", 9) << L{"ab"};
    QTest::newRow("NUL after a break") << QByteArray("ab\r\n\0cd", 7) << L{"ab"};
    QTest::newRow("NUL first") << QByteArray("\0ab\r\n", 5) << L{};
    QTest::newRow("high bytes") << QByteArray("\x80\xFF\r\n\xC1\xAA") << L{"\x80\xFF", "\xC1\xAA"};
}

void TestTextLines::split()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, lines);
    // toStdString keeps zero bytes, so the NUL rows reach fromBytes at full length.
    const TextLines t = TextLines::fromBytes(bytes.toStdString());
    QCOMPARE(linesOf(t), lines);
}

void TestTextLines::atOutOfRange()
{
    const TextLines t = TextLines::fromBytes("a\r\nb\r\nc\r\n");
    QCOMPARE(t.at(2), std::string_view("c"));
    try {
        t.at(3);
        QFAIL("no fault for line 3 of 3");
    } catch (const ListIndexError &e) {
        QCOMPARE(e.message(), QString("List index out of bounds (3)"));
    }
    QVERIFY_THROWS_EXCEPTION(ListIndexError, TextLines().at(0));
}

void TestTextLines::copiesAndMovesKeepLines()
{
    // Short texts live inside the string object itself, so lines that pointed
    // into it would dangle after a move.
    TextLines source = TextLines::fromBytes("ab\ncd");
    TextLines moved = std::move(source);
    // New text is put into the moved-from object so that a line still pointing into it would show
    // "xx" instead of "ab".
    source = TextLines::fromBytes("xx\nyy\nzz");
    QCOMPARE(linesOf(moved), (QList<QByteArray>{"ab", "cd"}));

    TextLines copy;
    {
        // original is destroyed at the closing brace, so copy has to own its bytes.
        const TextLines original = TextLines::fromBytes("ef\r\ngh");
        copy = original;
    }
    QCOMPARE(linesOf(copy), (QList<QByteArray>{"ef", "gh"}));

    std::vector<TextLines> many;
    for (int i = 0; i < 50; ++i)  // the vector moves its elements as it grows
        many.push_back(TextLines::fromBytes(std::to_string(i) + "\n-"));
    for (int i = 0; i < 50; ++i)
        QCOMPARE(many[std::size_t(i)].at(0), std::string_view(std::to_string(i)));
}

void TestTextLines::loadWholeFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray bytes;
    // Starts at 1 because a NUL would end the text; CR and LF would split it. The other 253 byte
    // values must come back as one line.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes.append(char(b));
    const QString path = dir.filePath("all.txt");
    writeFile(path, bytes + "\r\nlast\r\n");
    const TextLines t = loadTextFile(path);
    QCOMPARE(linesOf(t), (QList<QByteArray>{bytes, "last"}));

    writeFile(path, QByteArray());
    QCOMPARE(loadTextFile(path).size(), std::size_t(0));
}

void TestTextLines::loadFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "missing.txt";
    QTest::newRow("folder") << "folder";
}

void TestTextLines::loadFailures()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    // The folder exists in both rows; opening it as a file has to fail with the same error as a
    // missing name.
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const QString path = dir.filePath(name);
    try {
        loadTextFile(path);
        QFAIL("loaded what cannot be read");
    } catch (const FileOpenError &e) {
        QCOMPARE(e.message(), "Cannot open file " + path);
    }
}

void TestTextLines::appendLineEndsWithCrLf()
{
    std::string out;
    // The three calls add to the same string, so appendLine must keep what is already there; an
    // empty line adds just CR LF.
    appendLine(out, "a b");
    appendLine(out, "");
    appendLine(out, "\xFF");
    QCOMPARE(QByteArray::fromStdString(out), QByteArray("a b\r\n\r\n\xFF\r\n"));
}

void TestTextLines::saveReplacesFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("book.ini");
    // The old text is the longer one, so a tail left over from it would show in the comparison.
    writeFile(path, "old contents that are longer than the new ones\r\n");
    const std::string text("new\r\n\x80\xFF\r\n", 9);
    saveTextFileAtomic(path, text);
    QCOMPARE(readFile(path), QByteArray::fromStdString(text));
    // No temporary file left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.ini"});
}

void TestTextLines::saveFailures_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing folder") << "nofolder/book.ini";
    QTest::newRow("parent is a file") << "afile/book.ini";
    QTest::newRow("target is a folder") << "folder";
}

void TestTextLines::saveFailures()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    // The file and the folder are made for every row, and both are checked at the end: a failed
    // save must not have replaced either.
    writeFile(dir.filePath("afile"), "x");
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const QString path = dir.filePath(relative);
    try {
        saveTextFileAtomic(path, "text\r\n");
        QFAIL("saved where no file can be made");
    } catch (const FileCreateError &e) {
        QVERIFY2(e.message().startsWith("Cannot create file " + path + ". "), qPrintable(e.message()));
    }
    QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
    QCOMPARE(readFile(dir.filePath("afile")), QByteArray("x"));
}

void TestTextLines::failedSaveKeepsOldFile()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("ro");
    QVERIFY(QDir(dir.path()).mkdir("ro"));
    const QString path = folder + "/book.ini";
    writeFile(path, "old\r\n");
    // The folder loses write permission but book.ini keeps its own, so a save that wrote straight
    // into the old file would succeed and fail this test.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const bool rejects = folderRejectsWrites(folder);
    if (rejects)
        QVERIFY_THROWS_EXCEPTION(FileCreateError, saveTextFileAtomic(path, "new\r\n"));
    // Write permission comes back before the skip below can leave the function, since deleting
    // book.ini with the temporary folder needs it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!rejects)
        QSKIP("running with rights that ignore a read-only folder");
    QCOMPARE(readFile(path), QByteArray("old\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"book.ini"});
}

QTEST_APPLESS_MAIN(TestTextLines)
#include "tst_textlines.moc"
