#include "iotest.h"
#include "../common.h"
#include "core/phonelist.h"
#include "io/contactfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace carnetix;
using namespace carnetix::test;

class TestContactFile : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void exportedText();
    void byContent_data();
    void byContent();
    void badFiles();
    void duplicates();
    void sortedAfterwardsWhenAutomatic();
    void report();
};

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Entries that try every rule of both formats.
std::vector<TPhoneEntry> awkwardEntries()
{
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high += char(b);
    std::vector<TPhoneEntry> out;
    out.push_back(entryOf({"Ana Pop", "021 555", "ana@x.ro", "0722", "Str. Mare 1, Brasov", "nota"}));
    out.push_back(entryOf({QByteArray::fromStdString(high), "1", "", "", "", QByteArray::fromStdString(high)}));
    out.push_back(entryOf({" blanks  around ", "a;b,c\\d\"e", "", "\t", "", ""}));
    out.push_back(entryOf({"Lung", "", "", "", "", QByteArray(40, 'x') + QByteArray(60, '\xE3') + "\\,;"}));
    out.push_back(entryOf({"", "only phone", "", "", "", ""}));
    out.push_back(entryOf({"Cuvant", "", "", "", "", ""}));
    return out;
}

} // namespace

void TestContactFile::roundTrip_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("vCard") << int(ContactFormat::VCard) << QStringLiteral("out.vcf");
    QTest::newRow("CSV") << int(ContactFormat::Csv) << QStringLiteral("out.csv");
}

// Export, then import into an empty list: every entry comes back exactly.
void TestContactFile::roundTrip()
{
    QFETCH(int, format);
    QFETCH(QString, name);
    QTemporaryDir dir;
    PhoneList list;
    list.appendEntries(awkwardEntries());
    const QString path = dir.filePath(name);
    exportContacts(path, list, ContactFormat(format));

    PhoneList back;
    const ImportSummary s = appendImported(back, readContacts(readContactFile(path)));
    QCOMPARE(s.added, qsizetype(list.count()));
    QCOMPARE(s.lossy, 0);
    QCOMPARE(s.duplicates, 0);
    QVERIFY(!s.cut);
    QCOMPARE(back.count(), list.count());
    for (int r = 0; r < list.count(); ++r)
        QCOMPARE(fieldsOf(back.entry(r)), fieldsOf(list.entry(r)));
}

void TestContactFile::exportedText()
{
    QTemporaryDir dir;
    PhoneList list;
    list.appendEntries(awkwardEntries());
    exportContacts(dir.filePath("a.vcf"), list, ContactFormat::VCard);
    const QByteArray vcf = readAll(dir.filePath("a.vcf"));
    QVERIFY(vcf.startsWith("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ana Pop\r\nN:Pop;Ana;;;\r\n"
                           "TEL;TYPE=voice:021 555\r\nTEL;TYPE=cell:0722\r\nEMAIL:ana@x.ro\r\n"
                           "ADR:;;Str. Mare 1\\, Brasov;;;;\r\nNOTE:nota\r\nEND:VCARD\r\n"));
    QCOMPARE(vcf.count("BEGIN:VCARD"), 6);
    QVERIFY(vcf.contains("FN:Cuvant\r\nN:;Cuvant;;;\r\nEND:VCARD"));
    for (const QByteArray &line : vcf.split('\n'))
        QVERIFY2(line.size() <= 76, line.constData());  // 75 octets and the CR
    QVERIFY(QString::fromUtf8(vcf).toUtf8() == vcf);  // UTF-8 throughout

    exportContacts(dir.filePath("a.csv"), list, ContactFormat::Csv);
    const QByteArray csv = readAll(dir.filePath("a.csv"));
    QVERIFY(csv.startsWith("Name,Phone,E-mail,Mobile,Address,Note\r\n"
                           "Ana Pop,021 555,ana@x.ro,0722,\"Str. Mare 1, Brasov\",nota\r\n"));
    QVERIFY(csv.contains("\r\n blanks  around ,\"a;b,c\\d\"\"e\",,\t,,\r\n"));
    QVERIFY(!QFile::exists(dir.filePath("a.csv.tmp")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // no temporary file left
}

void TestContactFile::byContent_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("vCard after blank lines") << QByteArray("\r\n  begin:vcard\r\nFN:V\r\nEND:VCARD\r\n") << QByteArray("V");
    QTest::newRow("vCard with byte order mark") << QByteArray("\xEF\xBB\xBF" "BEGIN:VCARD\nFN:V\nEND:VCARD\n") << QByteArray("V");
    QTest::newRow("CSV") << QByteArray("Name\nC\n") << QByteArray("C");
    QTest::newRow("CSV in UTF-16") << QByteArray("\xFF\xFEN\0a\0m\0e\0\n\0\x18\x02x\0", 16) << QByteArray("\xAAx");
}

void TestContactFile::byContent()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, name);
    const ContactRead read = readContacts(std::string_view(file.constData(), std::size_t(file.size())));
    QCOMPARE(read.entries.size(), std::size_t(1));
    QCOMPARE(QByteArray::fromStdString(read.entries[0].name()), name);
}

// Clear messages, and nothing read.
void TestContactFile::badFiles()
{
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(FileOpenError, readContactFile(dir.filePath("missing.vcf")));
    QVERIFY_THROWS_EXCEPTION(FileOpenError, readContactFile(dir.path()));

    QFile big(dir.filePath("big.vcf"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(MaxContactFileSize + 1));  // sparse: no disk used
    big.close();
    try {
        readContactFile(big.fileName());
        QFAIL("a file over 64 MiB was read");
    } catch (const ImportError &e) {
        QVERIFY(e.message().contains(QStringLiteral("64 MiB")));
    }
    QVERIFY(big.resize(MaxContactFileSize));
    QCOMPARE(readContactFile(big.fileName()).size(), std::size_t(MaxContactFileSize));

    QVERIFY_THROWS_EXCEPTION(ImportError, readContacts(std::string_view("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)));
    QVERIFY_THROWS_EXCEPTION(ImportError, readContacts("\x01\x02\x03\x04\x05\x06 Name\x07\x08\n"));
    QVERIFY_THROWS_EXCEPTION(ImportError, readContacts("just a letter\nto a friend\n"));
}

// Same name and same phone as an entry already there, or as one added
// earlier from the same file: skipped. Same name, other phone: added.
void TestContactFile::duplicates()
{
    PhoneList list;
    list.appendEntries({entryOf({"Ana", "1", "", "", "", "old"})});
    ContactRead read = readContacts("Name,Phone,Note\nAna,1,new\nAna,2,\nBogdan,3,\nBogdan,3,again\nana,1,\n");
    const ImportSummary s = appendImported(list, std::move(read));
    QCOMPARE(s.added, 3);
    QCOMPARE(s.duplicates, 2);
    QCOMPARE(names(list), (QStringList{"Ana", "Ana", "Bogdan", "ana"}));
    QCOMPARE(QByteArray::fromStdString(std::string(list.field(0, FieldNote))), QByteArray("old"));
    QCOMPARE(QByteArray::fromStdString(std::string(list.field(1, FieldPhone))), QByteArray("2"));
}

void TestContactFile::sortedAfterwardsWhenAutomatic()
{
    PhoneList list;
    list.appendEntries({entryOf({"Mihai"}), entryOf({"Zoe"})});
    list.setAutoSort(true);
    appendImported(list, readContacts("Name\nAna\nPetru\n"));
    QCOMPARE(names(list), (QStringList{"Ana", "Mihai", "Petru", "Zoe"}));

    PhoneList unsorted;
    unsorted.appendEntries({entryOf({"Zoe"})});
    appendImported(unsorted, readContacts("Name\nAna\n"));
    QCOMPARE(names(unsorted), (QStringList{"Zoe", "Ana"}));
}

void TestContactFile::report()
{
    ImportSummary s;
    s.added = 3;
    s.duplicates = 2;
    s.lossy = 1;
    QCOMPARE(importReport(s).split('\n').size(), 3);
    QVERIFY(importReport(s).contains(QStringLiteral(": 3")));
    s.emptySkipped = 4;
    s.cut = true;
    const QStringList lines = importReport(s).split('\n');
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[3].endsWith(QStringLiteral(": 4")));
    QVERIFY(lines[4].contains(QStringLiteral("restul")));
}

QTEST_GUILESS_MAIN(TestContactFile)
#include "tst_contactfile.moc"
