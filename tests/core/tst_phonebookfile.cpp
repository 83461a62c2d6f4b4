/*
 * Checks how a phone book is turned into text, read back, and kept on disk with a backup. The text
 * tests compare phoneBookText with a layout spelled out by hand and feed variants of it to
 * readPhoneBook, whose calls a recording target logs in order. The disk tests run PhoneBookFile in
 * temporary folders and look at bytes, names, rights and inodes after a save, a failed save or a
 * move aside. someState(), threeEntries(), threeEntryLines() and threeEntryLog() describe one and
 * the same book, so a change to one needs the others changed with it.
 */
#include "core/errors.h"
#include "core/phonebookfile.h"
#include "core/phonelist.h"
#include "../common.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>


using namespace carnetix;

namespace {

// The tail of an entry's marker line: a blank and thirty stars after the number.
const QByteArray Stars = " " + QByteArray(30, '*');

// The separator also follows the last line, as in a written book; a text without a final break is
// made by chopping it off again.
QByteArray joined(const QList<QByteArray> &lines, const QByteArray &separator = "\r\n")
{
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + separator;
    return out;
}

// A file that cannot be opened gives a text that no test expects, so a comparison fails and shows
// the cause instead of passing as an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll();
}

// Opening with WriteOnly cuts an existing file to nothing first. A failed check leaves this helper
// but not its caller, which goes on with the test already marked as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Tries a real write instead of reading the permission bits, because root may write into a
// read-only folder and the tests must then be skipped.
bool folderRejectsWrites(const QString &folder)
{
    QFile probe(folder + "/probe");
    if (probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        return false;
    }
    return true;
}

TPhoneEntry entry(std::string name, std::string phone, std::string email, std::string mobile,
                  std::string address, std::string note)
{
    // The fields stand in the order in which the file holds their lines: name, phone, email,
    // mobile, address, note.
    return TPhoneEntry{{name, phone, email, mobile, address, note}};
}

// Leading and trailing blanks, a field of blanks only, empty fields and
// bytes from 0x80 up must all come back as they were.
std::vector<TPhoneEntry> threeEntries()
{
    return {
        entry("  Ana Popescu ", "021 555", "", "0722", "Str. \xAAtefan 3", "note \x80\xFF"),
        entry("\xC1rp\xE1" "d", "   ", "a@b.ro", "", "", ""),
        entry("Zoe", "+40 1", "z@x", "07", "addr", " trailing "),
    };
}

PhoneBookState someState()
{
    // The negative top edge is there because a window may stand partly above the screen; its sign
    // has to survive writing and reading.
    PhoneBookState s;
    s.left = 10;
    s.top = -20;
    s.width = 800;
    s.height = 600;
    s.listColumnWidths = {150, 90, 120, 90, 200, 300};
    s.filterPaneWidth = 250;
    s.filterColumnWidths = {140, 80};
    s.langIndex = 3;
    return s;
}

// The file as the writer must produce it for someState() and threeEntries().
QList<QByteArray> threeEntryLines()
{
    // The position in this list is the line number used in log entries and fault messages: 0 is
    // the header, 1 to 4 the window, 5 to 10 the list columns, 11 to 13 the filter pane and its
    // columns, 14 the language.
    QList<QByteArray> lines{
        "[Carnetix phone book]",
        "10", "-20", "800", "600",
        "150", "90", "120", "90", "200", "300",
        "250", "140", "80",
        "3",
    };
    for (int i = 0; i < 14; ++i)
        lines << "";
    lines << "[Num entry]" << "3";
    lines << "Entry #1" + Stars << "  Ana Popescu " << "021 555" << "" << "0722"
          << "Str. \xAAtefan 3" << "note \x80\xFF";
    // The literal is split before the d because a hex escape takes in every hex digit that follows
    // it; unsplit, \xE1d would be one escape too large for a char.
    lines << "Entry #2" + Stars << "\xC1rp\xE1" "d" << "   " << "a@b.ro" << "" << "" << "";
    lines << "Entry #3" + Stars << "Zoe" << "+40 1" << "z@x" << "07" << "addr" << " trailing ";
    return lines;
}

// What a target hears from reading threeEntryLines(), in order.
QStringList threeEntryLog()
{
    // The first number is the line, the second its value. The language reports its text as well as
    // the number, and the entries arrive last, in a single call with all of them.
    return {"value 1 10", "value 2 -20", "value 3 800", "value 4 600",
            "value 5 150", "value 6 90", "value 7 120", "value 8 90", "value 9 200", "value 10 300",
            "value 11 250", "value 12 140", "value 13 80",
            "language 3 '3'", "entries 3"};
}

// Writes down each call as a line of text, so that a test can compare the order of calls and not
// just the final values.
class RecordingTarget : public PhoneBookTarget {
public:
    QStringList log;
    std::vector<TPhoneEntry> entries;
    bool languageFails = false;

    void applyValue(int line, int value) override
    {
        log << QString("value %1 %2").arg(line).arg(value);
    }
    // Logs before it throws, so the log shows the attempt and then the fault that the reader
    // reports for it.
    void restoreLanguage(int value, std::string_view text) override
    {
        log << QString("language %1 '%2'").arg(value).arg(QString::fromLatin1(text.data(), qsizetype(text.size())));
        if (languageFails)
            throw FileOpenError("/lang/missing.tlg");
    }
    void reportFault(const Fault &fault) override { log << "fault " + fault.message(); }
    // Copies the rows out of the store for comparison. Clearing first means that the entries of
    // the last call remain, while the log tells how many calls there were.
    void appendEntries(EntryStore &&read) override
    {
        log << QString("entries %1").arg(read.count());
        entries.clear();
        for (std::size_t r = 0; r < read.count(); ++r)
            entries.push_back(read.entry(r));
    }
    void entriesLeftUnread() override { log << "entries left unread"; }
};

// Fills a list and a state the way the main window does.
class ListTarget : public PhoneBookTarget {
public:
    PhoneList list;
    PhoneBookState state;

    void applyValue(int line, int value) override
    {
        switch (line) {
        case BookLine::Left: state.left = value; break;
        case BookLine::Top: state.top = value; break;
        case BookLine::Width: state.width = value; break;
        case BookLine::Height: state.height = value; break;
        case BookLine::FilterPaneWidth: state.filterPaneWidth = value; break;
        default:
            if (line >= BookLine::FirstFilterColumn)
                state.filterColumnWidths[std::size_t(line - BookLine::FirstFilterColumn)] = value;
            else
                state.listColumnWidths[std::size_t(line - BookLine::FirstListColumn)] = value;
        }
    }
    void restoreLanguage(int value, std::string_view) override { state.langIndex = value; }
    void reportFault(const Fault &) override {}
    // The store is moved on into the list, as the caller gives it away.
    void appendEntries(EntryStore &&read) override { list.appendStore(std::move(read)); }
};

// Copies the rows in list order, so that whole books can be compared with one QCOMPARE.
std::vector<TPhoneEntry> entriesOf(const PhoneList &list)
{
    std::vector<TPhoneEntry> out;
    for (int r = 0; r < list.count(); ++r)
        out.push_back(list.entry(r));
    return out;
}

} // namespace

// Test columns keep their values in the metatype system, so addColumn and QFETCH need the vector
// declared there. The macro specialises a Qt template and has to stand outside every namespace.
Q_DECLARE_METATYPE(std::vector<carnetix::TPhoneEntry>)

class TestPhoneBookFile : public QObject {
    Q_OBJECT

private slots:
    void writesStandardLayout();
    void markersNumberEveryEntry();
    void onlyEmptyRows();
    void emptyBookLayout();
    void readsValuesInOrder();
    void lineBreaks_data();
    void lineBreaks();
    void handEditedFileWrittenBackStandard();
    void faults_data();
    void faults();
    void failedLanguageStillLoadsEntries();
    void hugeCountDoesNotReserve();
    void noEntries_data();
    void noEntries();

    void paths_data();
    void paths();
    void noFileLoadsNothing();
    void firstSaveMakesNoBackup();
    void roundTripIsByteExact();
    void breaksInsideFieldsStayInTheirField();
    void backupHoldsPreviousSave();
    void saveWritesOverTheBackupItReplaces();
    void backupsNotOursAreNotWrittenOver_data();
    void backupsNotOursAreNotWrittenOver();
    void failedBackupDoesNotStopTheSave();
    void unwritableFolder();
    void writeFailingHalfWay();
    void unwritablePlaces_data();
    void unwritablePlaces();
    void unreadableFile();
    void keepAsideNaming();
    void keepAsideFolderInPlace();
    void keepAsideFails();
    void keepAsideUnreadableFile();
    void onlyPlainLeftoversAreRemoved();
    void backupLinkIsReplacedNotFollowed_data();
    void backupLinkIsReplacedNotFollowed();
    void linkedBookReplacedWhereItPoints();
    void savedBookKeepsItsOwner();
    void fifoBookIsRefusedAtOnce();
};

// The expected bytes are built without the writer's help. Counting the breaks too, 52 in all,
// shows that the last line is closed like the others.
void TestPhoneBookFile::writesStandardLayout()
{
    PhoneList list;
    list.appendEntries(threeEntries());
    const std::string text = phoneBookText(someState(), list);
    QCOMPARE(QByteArray::fromStdString(text), joined(threeEntryLines()));
    // 31 lines of header and count, seven per entry.
    QCOMPARE(QByteArray::fromStdString(text).count("\r\n"), 31 + 3 * 7);
}

// The markers count on through every change of the number's width.
void TestPhoneBookFile::markersNumberEveryEntry()
{
    // With 1001 entries the number grows a digit at 10, 100 and 1000, where a writer that patches
    // digits in place could go wrong.
    PhoneList list;
    list.appendEntries(std::vector<TPhoneEntry>(1001, TPhoneEntry{{"Ion", "1", "", "", "", ""}}));
    // Splitting at the line feed leaves the carriage return on each line, which is why the
    // expected marker ends in \r.
    const QList<QByteArray> lines = QByteArray::fromStdString(phoneBookText(someState(), list)).split('\n');
    int number = 0;
    for (const QByteArray &line : lines) {
        if (line.startsWith("Entry #"))
            QCOMPARE(line, "Entry #" + QByteArray::number(++number) + " ******************************\r");
    }
    // Without this a text with no marker at all, or one that stops early, would pass the loop.
    QCOMPARE(number, 1001);
}

// Rows whose every field is empty: a store that holds no bytes at all.
void TestPhoneBookFile::onlyEmptyRows()
{
    PhoneList list;
    list.appendEmptyRow();
    list.appendEmptyRow();
    const QByteArray text = QByteArray::fromStdString(phoneBookText(someState(), list));
    // One break ends the marker and six more are the empty fields, which makes the seven lines of
    // an entry.
    QVERIFY(text.endsWith("Entry #2 ******************************\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
    QCOMPARE(text.count("\r\n"), 31 + 2 * 7);
}

void TestPhoneBookFile::emptyBookLayout()
{
    PhoneList list;
    const QByteArray text = QByteArray::fromStdString(phoneBookText(PhoneBookState{}, list));
    QList<QByteArray> lines{"[Carnetix phone book]"};
    for (int i = 0; i < 14; ++i)
        lines << "0";
    for (int i = 0; i < 14; ++i)
        lines << "";
    lines << "[Num entry]" << "0";
    QCOMPARE(text, joined(lines));
    QCOMPARE(text.count("\r\n"), 31);
}

// The order matters to a real target: position and widths first, then the language, then the
// entries.
void TestPhoneBookFile::readsValuesInOrder()
{
    RecordingTarget target;
    readPhoneBook(joined(threeEntryLines()).toStdString(), target);
    QCOMPARE(target.log, threeEntryLog());
    QCOMPARE(target.entries, threeEntries());
}

void TestPhoneBookFile::lineBreaks_data()
{
    QTest::addColumn<QByteArray>("text");
    const QList<QByteArray> lines = threeEntryLines();
    QTest::newRow("LF") << joined(lines, "\n");
    QTest::newRow("CR") << joined(lines, "\r");
    QTest::newRow("no final break") << joined(lines).chopped(2);
    // The kinds take turns in an order that keeps them apart: the line after a lone CR ends in CR
    // LF, so even an empty one gives \r\r\n, still two breaks. Were it to end in LF alone, an
    // empty line would merge with the CR before it into one break.
    QByteArray mixed;
    for (qsizetype i = 0; i < lines.size(); ++i)
        mixed += lines[i] + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    QTest::newRow("mixed") << mixed;
    // The NUL ends the text, so the junk is not read. The length of 7 is spelled out because the
    // literal begins with a NUL and would otherwise count as empty.
    QTest::newRow("NUL after the last entry") << joined(lines) + QByteArray("\0junk\r\n", 7);
}

// Whatever the breaks, the target must hear the same calls and get the same bytes as from the
// standard file.
void TestPhoneBookFile::lineBreaks()
{
    QFETCH(QByteArray, text);
    RecordingTarget target;
    readPhoneBook(text.toStdString(), target);
    QCOMPARE(target.log, threeEntryLog());
    QCOMPARE(target.entries, threeEntries());
}

void TestPhoneBookFile::handEditedFileWrittenBackStandard()
{
    QList<QByteArray> lines = threeEntryLines();
    // The reader goes by position, not by wording: the header, the fourteen spare lines, the title
    // before the count and the markers may say anything, as long as each takes up its line.
    lines[0] = "; my own phone book";
    lines[14] = "  3";  // blanks before a number are allowed
    for (int i = 15; i <= 28; ++i)
        lines[i] = "scribble " + QByteArray::number(i);
    lines[29] = "[entries]";
    lines[31] = "Entry #9";
    lines[38] = "";
    lines[45] = "anything at all";
    // Lines beyond the three counted entries are ignored, even a second count.
    lines << "extra line" << "[Num entry]" << "7";

    QTemporaryDir dir;
    PhoneBookFile file(dir.path());
    writeFile(file.dataPath(), joined(lines));

    RecordingTarget recorder;
    QVERIFY(file.load(recorder));
    // The target gets the language line as it stands, blanks included, beside the number read from
    // it.
    QVERIFY(recorder.log.contains("language 3 '  3'"));

    ListTarget target;
    QVERIFY(file.load(target));
    QCOMPARE(entriesOf(target.list), threeEntries());
    // Saving sets every altered line right again and drops the extra ones, while the backup keeps
    // the edited file byte for byte.
    file.save(target.state, target.list);
    QCOMPARE(readFile(file.dataPath()), joined(threeEntryLines()));
    QCOMPARE(readFile(file.backupPath()), joined(lines));
}

void TestPhoneBookFile::faults_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<std::vector<TPhoneEntry>>("entries");

    const QList<QByteArray> good = threeEntryLines();
    const QStringList values = threeEntryLog();
    // Replaces one line in a copy, so that every row starts from the good book.
    const auto withLine = [&](int index, const QByteArray &line) {
        QList<QByteArray> lines = good;
        lines[index] = line;
        return joined(lines);
    };
    const auto firstLines = [&](int count) { return joined(good.mid(0, count)); };
    const std::vector<TPhoneEntry> all = threeEntries();
    const std::vector<TPhoneEntry> none;

    QTest::newRow("bad left edge") << withLine(1, "x") << "'x' is not a valid integer value"
                                   << QStringList{} << none;
    QTest::newRow("bad first column width") << withLine(5, "150 ")
                                            << "'150 ' is not a valid integer value"
                                            << values.mid(0, 4) << none;
    QTest::newRow("bad filter column") << withLine(13, "") << "'' is not a valid integer value"
                                       << values.mid(0, 12) << none;
    QTest::newRow("bad language") << withLine(14, "3a") << "'3a' is not a valid integer value"
                                  << values.mid(0, 13) << none;
    QTest::newRow("bad count") << withLine(30, "\xAA") << QString::fromUtf16(u"'\u015E' is not a valid integer value")
                               << values.mid(0, 14) << none;

    QTest::newRow("file ends in the header") << firstLines(10) << "List index out of bounds (10)"
                                             << values.mid(0, 9) << none;
    QTest::newRow("empty file") << QByteArray() << "List index out of bounds (1)" << QStringList{} << none;
    QTest::newRow("file ends before the count") << firstLines(30) << "List index out of bounds (30)"
                                                << values.mid(0, 14) << none;

    // The file ends where the fourth entry's name should be: no empty row.
    QTest::newRow("count beyond the entries") << withLine(30, "5") << "List index out of bounds (53)"
                                              << values.mid(0, 14) + QStringList{"entries 3"} << all;

    std::vector<TPhoneEntry> partly(all.begin(), all.begin() + 2);
    partly.push_back(entry("Zoe", "+40 1", "z@x", "", "", ""));
    QTest::newRow("file ends inside an entry") << firstLines(49) << "List index out of bounds (49)"
                                               << values.mid(0, 14) + QStringList{"entries 3"} << partly;

    // A NUL ends the text in the middle of entry 2's phone.
    QByteArray cut = joined(good);
    cut.insert(cut.indexOf("\r\n   \r\n") + 3, '\0');
    std::vector<TPhoneEntry> cutEntries{all[0], entry("\xC1rp\xE1" "d", " ", "", "", "", "")};
    QTest::newRow("NUL inside an entry") << cut << "List index out of bounds (41)"
                                         << values.mid(0, 14) + QStringList{"entries 2"} << cutEntries;
}

void TestPhoneBookFile::faults()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QFETCH(QStringList, log);
    QFETCH(std::vector<TPhoneEntry>, entries);

    RecordingTarget target;
    try {
        readPhoneBook(text.toStdString(), target);
        // Sits inside the try block but leaves the function by returning, so the handler does not
        // mistake it for the expected fault.
        QFAIL("read without a fault");
    } catch (const Fault &fault) {
        QCOMPARE(fault.message(), message);
    }
    // Checked after the fault, to show that what was read up to it reached the target.
    QCOMPARE(target.log, log);
    QCOMPARE(target.entries, entries);
}

// A language that cannot be loaded is not the book's fault: the error goes to reportFault and
// reading goes on. A language line that is no number does end the reading, as the "bad language"
// row shows.
void TestPhoneBookFile::failedLanguageStillLoadsEntries()
{
    RecordingTarget target;
    target.languageFails = true;
    readPhoneBook(joined(threeEntryLines()).toStdString(), target);
    QStringList log = threeEntryLog();
    // The fault belongs between the language call and the entries, which are the last line of the
    // log.
    log.insert(log.size() - 1, "fault Cannot open file /lang/missing.tlg");
    QCOMPARE(target.log, log);
    QCOMPARE(target.entries, threeEntries());
}

void TestPhoneBookFile::hugeCountDoesNotReserve()
{
    QList<QByteArray> lines = threeEntryLines();
    // The count comes from a file anyone can edit, so it must not decide how much memory is taken.
    // The reading has to run out of lines after three entries and say so, with those three
    // delivered.
    lines[30] = "2147483647";
    RecordingTarget target;
    QVERIFY_THROWS_EXCEPTION(ListIndexError,
                             readPhoneBook(joined(lines).toStdString(), target));
    QCOMPARE(target.entries.size(), std::size_t(3));
    QVERIFY(target.entries.capacity() < 100);
}

void TestPhoneBookFile::noEntries_data()
{
    QTest::addColumn<QByteArray>("count");
    QTest::newRow("zero") << QByteArray("0");
    QTest::newRow("negative") << QByteArray("-5");
    // This is the bit pattern of -1, so it counts as a negative number and not as four thousand
    // million entries.
    QTest::newRow("negative hex") << QByteArray("$FFFFFFFF");
}

void TestPhoneBookFile::noEntries()
{
    QFETCH(QByteArray, count);
    QList<QByteArray> lines = threeEntryLines();
    lines[30] = count;
    RecordingTarget target;
    // A count of zero or less is no fault, but the rows that follow it would be lost at the next
    // save. The target therefore gets an empty store first and then a separate notice.
    readPhoneBook(joined(lines).toStdString(), target);
    // The entries after the count are not read, and the target hears of them.
    QCOMPARE(target.log.mid(target.log.size() - 2), (QStringList{"entries 0", "entries left unread"}));
    QVERIFY(target.entries.empty());

    // Nothing after the count: nothing left unread.
    lines.resize(BookLine::FirstEntry);
    // A second target, because the log of the first already holds the notice that must be missing
    // here.
    RecordingTarget bare;
    readPhoneBook(joined(lines).toStdString(), bare);
    QCOMPARE(bare.log.last(), QString("entries 0"));
}

void TestPhoneBookFile::paths_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("data");
    QTest::newRow("plain") << "/opt/carnetix" << "/opt/carnetix/zorbel.ini";
    QTest::newRow("trailing slash") << "/opt/carnetix/" << "/opt/carnetix/zorbel.ini";
    // Every trailing slash goes, yet the root folder must keep its one; otherwise its path would
    // become relative or start with two.
    QTest::newRow("two trailing slashes") << "/opt/carnetix//" << "/opt/carnetix/zorbel.ini";
    QTest::newRow("root") << "/" << "/zorbel.ini";
}

void TestPhoneBookFile::paths()
{
    QFETCH(QString, folder);
    QFETCH(QString, data);
    const PhoneBookFile file(folder);
    QCOMPARE(file.dataPath(), data);
    QCOMPARE(file.backupPath(), data + ".bak");
}

// A missing book is the normal first start: load answers false without calling the target, and
// keepAside has nothing to keep and returns an empty name. Neither throws.
void TestPhoneBookFile::noFileLoadsNothing()
{
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    QVERIFY(!file.exists());
    RecordingTarget target;
    QVERIFY(!file.load(target));
    QVERIFY(target.log.isEmpty());
    QCOMPARE(file.keepAside(), QString());
}

// With no earlier book there is nothing to back up, so no empty backup may appear.
void TestPhoneBookFile::firstSaveMakesNoBackup()
{
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    PhoneList list;
    file.save(PhoneBookState{}, list);
    const QByteArray text = readFile(file.dataPath());
    QCOMPARE(text.count("\r\n"), 31);
    QVERIFY(text.endsWith("\r\n[Num entry]\r\n0\r\n"));
    QVERIFY(!QFileInfo::exists(file.backupPath()));
}

void TestPhoneBookFile::roundTripIsByteExact()
{
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    PhoneList list;
    list.appendEntries(threeEntries());
    file.save(someState(), list);
    const QByteArray first = readFile(file.dataPath());
    QCOMPARE(first, joined(threeEntryLines()));

    ListTarget target;
    QVERIFY(file.load(target));
    QCOMPARE(entriesOf(target.list), threeEntries());
    // The state and list that were read are saved into a second folder, so the comparison is
    // between two written files and the first cannot vouch for itself.
    const PhoneBookFile other(dir.filePath("again"));
    QVERIFY(QDir(dir.path()).mkdir("again"));
    other.save(target.state, target.list);
    QCOMPARE(readFile(other.dataPath()), first);
}

// Whatever reached the list, a field is written as one line: a break or NUL
// inside it would shift every later line of the file.
void TestPhoneBookFile::breaksInsideFieldsStayInTheirField()
{
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    std::vector<TPhoneEntry> entries = threeEntries();
    // Each offending byte becomes one blank, so the CR LF pair gives two blanks and the field
    // keeps its length.
    entries[0].fields[FieldAddress] = "Str. Lunga 3\r\nBl. A\n500001";
    // The length of 5 is given because the text holds a NUL, at which the string would otherwise
    // end.
    entries[1].fields[FieldName] = std::string("\rA\0b\r", 5);
    // A break only in the second block of 16 bytes of a field, and one only
    // in the third.
    entries[2].fields[FieldEmail] = std::string(20, 'e') + "\n" + "@x.ro";
    // The forty letters put the break at offset 40, in the block from 32 to 47; the twenty of the
    // email put theirs at offset 20, in the block from 16 to 31. A search that works on blocks has
    // to look beyond its first one.
    entries[2].fields[FieldNote] = std::string(40, 'n') + "\r" + "te";
    PhoneList list;
    // A copy goes into the list, since the original is still needed to build the expected rows.
    list.appendEntries(std::vector<TPhoneEntry>(entries));
    file.save(someState(), list);

    ListTarget target;
    QVERIFY(file.load(target));
    std::vector<TPhoneEntry> expected = entries;
    expected[0].fields[FieldAddress] = "Str. Lunga 3  Bl. A 500001";
    expected[1].fields[FieldName] = " A b ";
    expected[2].fields[FieldEmail] = std::string(20, 'e') + " @x.ro";
    expected[2].fields[FieldNote] = std::string(40, 'n') + " te";
    QCOMPARE(entriesOf(target.list), expected);
    QCOMPARE(target.state.langIndex, someState().langIndex);
}

void TestPhoneBookFile::backupHoldsPreviousSave()
{
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    // Longer than what replaces it, so that bytes left over at the end of the backup would show up
    // in the comparison.
    writeFile(file.backupPath(), "a stale backup that is longer than any save here ...............");
    PhoneList list;
    list.appendEntries(threeEntries());

    file.save(someState(), list);
    const QByteArray first = readFile(file.dataPath());
    PhoneBookState moved = someState();
    moved.left = 99;
    list.removeEntry(1);
    file.save(moved, list);
    const QByteArray second = readFile(file.dataPath());
    QVERIFY(first != second);
    QCOMPARE(readFile(file.backupPath()), first);

    // This save changes nothing, yet the backup moves on and now equals the book. Leaving out such
    // saves is the business of OpenBook, not of this class.
    file.save(moved, list);
    QCOMPARE(readFile(file.backupPath()), second);
    QCOMPARE(readFile(file.dataPath()), second);
    // Hidden files are listed too, so that no temporary file of the three saves goes unnoticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"zorbel.ini", "zorbel.ini.bak"}));
}

// The backup a save replaces takes the new bytes: a book of several write
// pieces, over an old backup that is longer, keeps the book's own rights.
void TestPhoneBookFile::saveWritesOverTheBackupItReplaces()
{
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    writeFile(file.dataPath(), "the book before\r\n");
    // The book is made private while the old backup keeps its default rights. The new book reuses
    // the backup's file, so it must take its rights from the old book and not from there.
    QVERIFY(QFile::setPermissions(file.dataPath(), QFile::ReadOwner | QFile::WriteOwner));
    // 8 MiB is more than the new book needs, so the reused file has to be cut to length after
    // writing.
    writeFile(file.backupPath(), QByteArray(8 << 20, 'x'));
    struct stat oldBackup;
    // The inode is noted before the save, because the name will belong to another file afterwards.
    QCOMPARE(::stat(QFile::encodeName(file.backupPath()).constData(), &oldBackup), 0);

    PhoneList list;
    std::vector<TPhoneEntry> entries;
    // The email length runs from 0 to 96 and keeps the lines from falling on regular offsets. At
    // about 130 bytes an entry the book comes to some 3.9 MB.
    for (int i = 0; i < 30000; ++i) {
        const std::string n = std::to_string(i);
        entries.push_back(entry("Name " + n, n, std::string(std::size_t(i % 97), 'e'), "", "Street " + n, ""));
    }
    list.appendEntries(std::vector<TPhoneEntry>(entries));
    QVERIFY(file.save(someState(), list));

    struct stat book;
    QCOMPARE(::stat(QFile::encodeName(file.dataPath()).constData(), &book), 0);
    // The same inode under the book's name proves that the old backup's file was reused and no new
    // one was made.
    QCOMPARE(book.st_ino, oldBackup.st_ino);
    QCOMPARE(book.st_mode & 0777, mode_t(0600));
    QVERIFY(book.st_size > (1 << 20));
    // Below 8 MiB means the rest of the longer backup was cut off; a tail of x bytes would
    // otherwise follow the last entry.
    QVERIFY(book.st_size < (8 << 20));
    QCOMPARE(readFile(file.backupPath()), QByteArray("the book before\r\n"));
    ListTarget target;
    QVERIFY(file.load(target));
    QCOMPARE(entriesOf(target.list), entries);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"zorbel.ini", "zorbel.ini.bak"}));
}

void TestPhoneBookFile::backupsNotOursAreNotWrittenOver_data()
{
    QTest::addColumn<QString>("kind");
    // Both names share one inode, so writing into the backup would change the other file.
    QTest::newRow("a second name of another file") << "hard link";
    // Opening a FIFO for writing waits for a reader, so trying to reuse it could hang the save.
    QTest::newRow("a FIFO") << "fifo";
    // A program that is reading the backup would see the bytes change under it.
    QTest::newRow("open for reading elsewhere") << "open";
}

// Such a backup is replaced as before: its name goes, its bytes stay.
void TestPhoneBookFile::backupsNotOursAreNotWrittenOver()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    writeFile(file.dataPath(), "the book before\r\n");
    const QString other = dir.filePath("mine.txt");
    if (kind == "hard link") {
        writeFile(other, "somebody's file");
        QCOMPARE(::link(QFile::encodeName(other).constData(), QFile::encodeName(file.backupPath()).constData()), 0);
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(file.backupPath()).constData(), 0600), 0);
    } else {
        writeFile(file.backupPath(), "the backup before");
    }
    // Declared outside the condition so that the file stays open until after the save; in the
    // other cases it is just not opened.
    QFile reader(file.backupPath());
    if (kind == "open")
        QVERIFY(reader.open(QIODevice::ReadOnly));

    PhoneList list;
    list.appendEntries(threeEntries());
    QVERIFY(file.save(someState(), list));
    QCOMPARE(readFile(file.dataPath()), joined(threeEntryLines()));
    QCOMPARE(readFile(file.backupPath()), QByteArray("the book before\r\n"));
    if (kind == "hard link")
        QCOMPARE(readFile(other), QByteArray("somebody's file"));
    // The open descriptor still leads to the old file though its name now belongs to another, so
    // the old bytes must come out whole.
    if (kind == "open")
        QCOMPARE(reader.readAll(), QByteArray("the backup before"));
}

// The backup is a courtesy: when it cannot be made the save still happens.
void TestPhoneBookFile::failedBackupDoesNotStopTheSave()
{
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    PhoneList list;
    list.appendEntries(threeEntries());
    file.save(someState(), list);
    // A folder with something in it can be neither replaced by a rename nor removed as an empty
    // one, so the backup's name stays blocked.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("zorbel.ini.bak/inside")));
    writeFile(file.backupPath() + QStringLiteral("/inside/note.txt"), "mine");

    list.removeEntry(0);
    QVERIFY(!file.save(someState(), list));  // the caller is told that no backup was made
    QCOMPARE(readFile(file.dataPath()), QByteArray::fromStdString(phoneBookText(someState(), list)));
    QCOMPARE(readFile(file.backupPath() + QStringLiteral("/inside/note.txt")), QByteArray("mine"));
    // The blocking folder is not listed, as only files are asked for; the list shows that the
    // failed backup left no temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"zorbel.ini"});
}

// A write that fails after its first bytes (full disk, size limit) must not
// reach the file: it keeps what it held, and the backup holds that too, as
// the backup needs no room of its own.
void TestPhoneBookFile::writeFailingHalfWay()
{
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    PhoneList list;
    list.appendEntries(threeEntries());
    file.save(someState(), list);
    const QByteArray old = readFile(file.dataPath());
    // An older backup is put in place to show that the book's present state takes its name even
    // though the save then fails.
    writeFile(file.backupPath(), "the backup before");
    list.removeEntry(0);

    QString message;
    {
        // The failure lasts as long as this object, so the block ends it before the second save,
        // which has to succeed. The check of active() keeps the test from passing where writes
        // cannot be made to fail.
        const test::WritesFail full;
        QVERIFY(full.active());
        try {
            file.save(someState(), list);
        } catch (const FileCreateError &e) {
            message = e.message();
        }
    }

    // The system's reason follows.
    QCOMPARE(message, "Cannot create file " + file.dataPath() + ". " + QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(readFile(file.dataPath()), old);
    QCOMPARE(readFile(file.backupPath()), old);
    // The half-written temporary file must be gone as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"zorbel.ini", "zorbel.ini.bak"}));

    // The next save, with the backup still another name of the file, keeps
    // the file as the backup and leaves no other name behind.
    file.save(someState(), list);
    QCOMPARE(readFile(file.backupPath()), old);
    QCOMPARE(readFile(file.dataPath()), QByteArray::fromStdString(phoneBookText(someState(), list)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"zorbel.ini", "zorbel.ini.bak"}));
}

void TestPhoneBookFile::unwritableFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("program");
    QVERIFY(QDir(dir.path()).mkdir("program"));
    const PhoneBookFile file(folder);
    writeFile(file.dataPath(), "old file\r\n");
    writeFile(file.backupPath(), "old backup\r\n");
    PhoneList list;
    list.appendEntries(threeEntries());

    // Without the write right no name can be added to or removed from the folder, although the
    // files in it remain writable. The save must not fall back on writing straight into the book.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const bool rejects = folderRejectsWrites(folder);
    // The message is kept and compared later, because a failing check returns at once and would
    // leave the folder read-only, where its files could not be deleted.
    QString message;
    if (rejects) {
        try {
            file.save(someState(), list);
        } catch (const FileCreateError &e) {
            message = e.message();
        }
    }
    // The rights come back before the skip and the checks, so that the temporary folder can be
    // removed on every way out.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!rejects)
        QSKIP("running with rights that ignore a read-only folder");
    QCOMPARE(message, "Cannot create file " + file.dataPath() + ". " + QString::fromLocal8Bit(std::strerror(EACCES)));
    QCOMPARE(readFile(file.dataPath()), QByteArray("old file\r\n"));
    // The backup is not touched either: a save that cannot begin must not cost the older copy.
    QCOMPARE(readFile(file.backupPath()), QByteArray("old backup\r\n"));
}

void TestPhoneBookFile::unwritablePlaces_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("error");
    // One row runs into a file where a folder is needed, the other into nothing at all. A save
    // does not make the missing folder but passes on the system's reason.
    QTest::newRow("program folder is a file") << "afile" << ENOTDIR;
    QTest::newRow("program folder missing") << "gone" << ENOENT;
}

void TestPhoneBookFile::unwritablePlaces()
{
    QFETCH(QString, folder);
    QFETCH(int, error);
    QTemporaryDir dir;
    writeFile(dir.filePath("afile"), "keep");
    const PhoneBookFile file(dir.filePath(folder));
    PhoneList list;
    try {
        file.save(someState(), list);
        QFAIL("saved where no file can be made");
    } catch (const FileCreateError &e) {
        QCOMPARE(e.message(), "Cannot create file " + dir.filePath(folder) + "/zorbel.ini. "
                                  + QString::fromLocal8Bit(std::strerror(error)));
    }
    // The file in the folder's place must not be replaced to make room.
    QCOMPARE(readFile(dir.filePath("afile")), QByteArray("keep"));
}

// Something that stands at the book's name but cannot be read is an error, unlike a missing book,
// for which load answers false. Taken for missing, it would be replaced by an empty book at the
// next save.
void TestPhoneBookFile::unreadableFile()
{
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    QVERIFY(QDir(dir.path()).mkdir("zorbel.ini"));  // exists, but no file to read
    RecordingTarget target;
    try {
        file.load(target);
        QFAIL("loaded a folder");
    } catch (const FileOpenError &e) {
        QCOMPARE(e.message(), "Cannot open file " + file.dataPath());
    }
    QVERIFY(target.log.isEmpty());

    PhoneList list;
    // Saving must fail too and leave the folder alone; clearing the way is left to keepAside.
    QVERIFY_THROWS_EXCEPTION(FileCreateError, file.save(someState(), list));
    QVERIFY(QFileInfo(file.dataPath()).isDir());
}

// The first copy gets the plain name and later ones a number counted up from 1. Earlier copies are
// not overwritten, as they may hold the last readable state of a book.
void TestPhoneBookFile::keepAsideNaming()
{
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    writeFile(file.dataPath(), "first\r\n");
    QCOMPARE(file.keepAside(), file.dataPath() + ".unread");
    writeFile(file.dataPath(), "second\r\n");
    QCOMPARE(file.keepAside(), file.dataPath() + ".unread.1");
    // A folder takes a name just as a file does, so 2 is passed over and the third copy becomes
    // number 3.
    QVERIFY(QDir(dir.path()).mkdir("zorbel.ini.unread.2"));
    writeFile(file.dataPath(), "third\r\n");
    QCOMPARE(file.keepAside(), file.dataPath() + ".unread.3");

    QCOMPARE(readFile(file.dataPath() + ".unread"), QByteArray("first\r\n"));
    QCOMPARE(readFile(file.dataPath() + ".unread.1"), QByteArray("second\r\n"));
    QCOMPARE(readFile(file.dataPath() + ".unread.3"), QByteArray("third\r\n"));
    // A copy: the file itself stays for the backup of the next save.
    QCOMPARE(readFile(file.dataPath()), QByteArray("third\r\n"));
}

// Files under a save's temporary names go; whatever else stands there, or
// is not plainly a leftover of ours, stays.
void TestPhoneBookFile::onlyPlainLeftoversAreRemoved()
{
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    PhoneList list;
    list.appendEntries(threeEntries());
    file.save(someState(), list);
    // The second save makes the backup, so that both of the names that must survive are there.
    file.save(someState(), list);
    const QDir folder(dir.path());
    // The endings are six or seven letters and digits, after the book's name or the backup's.
    const QStringList leftovers{"zorbel.ini.Ab3dE9", "zorbel.ini.1z141z3", "zorbel.ini.bak.k2j4x0"};
    for (const QString &name : leftovers)
        writeFile(folder.filePath(name), "half a save");
    // Each of these misses one condition: an ending too short, too long or with another sign in
    // it, a second name for the same file, a link, a folder, or a file in use. "unread" has six
    // letters like a temporary name and still has to stay, as it holds the user's data.
    QStringList kept{"zorbel.ini", "zorbel.ini.bak", "zorbel.ini.unread", "zorbel.ini.unread.1", "zorbel.ini.lock",
                     "zorbel.ini.abcdefgh", "zorbel.ini.a-b", "zorbel.ini.linked", "zorbel.ini.open01", "other.txt",
                     "zorbel.ini.symlnk", "zorbel.ini.d1r000"};
    for (const QString &name : {"zorbel.ini.unread", "zorbel.ini.unread.1", "zorbel.ini.lock", "zorbel.ini.abcdefgh",
                                "zorbel.ini.a-b", "zorbel.ini.open01", "other.txt"})
        writeFile(folder.filePath(name), "keep me");
    QCOMPARE(::link(QFile::encodeName(folder.filePath("other.txt")).constData(),
                    QFile::encodeName(folder.filePath("zorbel.ini.linked")).constData()), 0);
    QVERIFY(QFile::link(folder.filePath("other.txt"), folder.filePath("zorbel.ini.symlnk")));
    QVERIFY(folder.mkdir("zorbel.ini.d1r000"));
    // Only root can give a file away, so this case is left out for other users and the name joins
    // the expected list only here.
    if (::geteuid() == 0) {  // another user's file, where this test may make one
        writeFile(folder.filePath("zorbel.ini.theirs"), "keep me");
        QCOMPARE(::chown(QFile::encodeName(folder.filePath("zorbel.ini.theirs")).constData(), 65534, 65534), 0);
        kept << "zorbel.ini.theirs";
    }
    // Held open across the first call: a file in use may belong to a save that another program is
    // still making.
    QFile open(folder.filePath("zorbel.ini.open01"));  // a program reads it now
    QVERIFY(open.open(QIODevice::ReadOnly));

    QCOMPARE(file.removeLeftovers(), int(leftovers.size()));
    // The folder is listed by name, so the expected names have to be sorted as well.
    kept.sort();
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), kept);
    QCOMPARE(readFile(folder.filePath("zorbel.ini.linked")), QByteArray("keep me"));
    open.close();
    // Exactly one: closing the file was the only thing that changed, so the others were kept for
    // reasons of their own.
    QCOMPARE(file.removeLeftovers(), 1);  // once nobody holds it
}

// A folder is moved away whole rather than copied like a file, so afterwards the book's name is
// free.
void TestPhoneBookFile::keepAsideFolderInPlace()
{
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    QVERIFY(QDir(dir.path()).mkpath("zorbel.ini/inside"));
    const QString aside = file.keepAside();
    QCOMPARE(aside, file.dataPath() + ".unread");
    QVERIFY(QFileInfo(aside + "/inside").isDir());
    QVERIFY(!file.exists());

    // Nothing stands in the way of the next save now.
    PhoneList list;
    file.save(someState(), list);
    QVERIFY(QFileInfo(file.dataPath()).isFile());
}

void TestPhoneBookFile::keepAsideFails()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("program");
    QVERIFY(QDir(dir.path()).mkdir("program"));
    const PhoneBookFile file(folder);
    writeFile(file.dataPath(), "old file\r\n");
    // Copying needs a new name in the folder, which is refused without the write right, though the
    // book itself can be read.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const bool rejects = folderRejectsWrites(folder);
    QString message;
    if (rejects) {
        try {
            file.keepAside();
        } catch (const FileCreateError &e) {
            message = e.message();
        }
    }
    // Given back before the skip and the checks, which may leave the function, so that the
    // temporary folder can be cleaned up.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!rejects)
        QSKIP("running with rights that ignore a read-only folder");
    // Just the beginning is compared, because the system's reason follows it. The name is that of
    // the copy, not of the book.
    QVERIFY2(message.startsWith("Cannot create file " + file.dataPath() + ".unread. "), qPrintable(message));
    QCOMPARE(readFile(file.dataPath()), QByteArray("old file\r\n"));
}

void TestPhoneBookFile::keepAsideUnreadableFile()
{
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    writeFile(file.dataPath(), "secret\r\n");
    // No rights at all, not even for the owner. Renaming still works, as it depends on the
    // folder's rights and not on the file's.
    QVERIFY(QFile::setPermissions(file.dataPath(), QFileDevice::Permissions()));
    QFile probe(file.dataPath());
    // For root the file opens in spite of its rights, and the case cannot be set up.
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("running with rights that ignore file permissions");

    RecordingTarget target;
    QVERIFY_THROWS_EXCEPTION(FileOpenError, file.load(target));
    QVERIFY(target.log.isEmpty());
    // It cannot be copied, so it is moved aside whole.
    const QString aside = file.keepAside();
    QCOMPARE(aside, file.dataPath() + ".unread");
    QVERIFY(!file.exists());
    // The moved file kept its missing rights, so they are given back here to look at its contents.
    QVERIFY(QFile::setPermissions(aside, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(readFile(aside), QByteArray("secret\r\n"));
}

// A link planted at the backup's name is replaced by the backup, never
// written through, also when the backup cannot be a hard link of the book
// (the book a link to a file on another file system) and is copied.
void TestPhoneBookFile::backupLinkIsReplacedNotFollowed_data()
{
    QTest::addColumn<bool>("bookOnOtherFileSystem");
    QTest::newRow("backup as a hard link") << false;
    QTest::newRow("backup as a copy") << true;
}

void TestPhoneBookFile::backupLinkIsReplacedNotFollowed()
{
    QFETCH(bool, bookOnOtherFileSystem);
    QTemporaryDir dir;
    // A folder of its own, so that the victim does not appear in the listing at the end.
    QTemporaryDir victimDir;
    const QString victim = victimDir.filePath("victim.txt");
    writeFile(victim, "not a phone book");
    const PhoneBookFile file(dir.path());

    std::unique_ptr<QTemporaryDir> elsewhere;
    QString book = file.dataPath();
    if (bookOnOtherFileSystem) {
        // A hard link cannot cross file systems, so a book stored here forces the backup to be
        // copied. The device numbers are compared because /dev/shm may be missing or be the same
        // file system as the temporary folder.
        elsewhere = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/carnetix-XXXXXX"));
        struct stat here, there;
        if (!elsewhere->isValid() || ::stat(QFile::encodeName(dir.path()), &here) != 0
            || ::stat(QFile::encodeName(elsewhere->path()), &there) != 0 || here.st_dev == there.st_dev)
            QSKIP("no second file system at /dev/shm");
        book = elsewhere->filePath("zorbel.ini");
        // The link is made before its target exists, which is allowed; the book is written at its
        // real place just after.
        QVERIFY(QFile::link(book, file.dataPath()));
    }
    writeFile(book, "the old book\r\n");
    QVERIFY(QFile::link(victim, file.backupPath()));

    PhoneList list;
    list.appendEntries(threeEntries());
    // The result must be true: the planted link is no reason to go without a backup.
    QVERIFY(file.save(someState(), list));

    QCOMPARE(readFile(victim), QByteArray("not a phone book"));
    QVERIFY(!QFileInfo(file.backupPath()).isSymLink());
    QCOMPARE(readFile(file.backupPath()), QByteArray("the old book\r\n"));
    QCOMPARE(readFile(file.dataPath()), QByteArray::fromStdString(phoneBookText(someState(), list)));
    // Links are left out of the listing. With the book on the other file system its name here is
    // itself a link, so the backup alone remains.
    const QStringList expected = bookOnOtherFileSystem ? QStringList{"zorbel.ini.bak"}
                                                       : QStringList{"zorbel.ini", "zorbel.ini.bak"};
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks), expected);
}

// A book that is a link to a book in another folder: the save replaces the
// file it points to and the link stays a link.
void TestPhoneBookFile::linkedBookReplacedWhereItPoints()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("program"));
    QVERIFY(QDir(dir.path()).mkdir("data"));
    const PhoneBookFile file(dir.filePath("program"));
    const QString real = dir.filePath("data/book.ini");
    writeFile(real, "old\r\n");
    QVERIFY(QFile::link(real, file.dataPath()));

    PhoneList list;
    list.appendEntries(threeEntries());
    // Renaming a new file onto the link's own name would turn it into a plain file and leave the
    // real book out of date, so the save has to follow the link first.
    file.save(someState(), list);
    QVERIFY(QFileInfo(file.dataPath()).isSymLink());
    QCOMPARE(readFile(real), QByteArray::fromStdString(phoneBookText(someState(), list)));
    // Neither a backup nor a temporary file may stay behind in the folder the link leads to.
    QCOMPARE(QDir(dir.filePath("data")).entryList(QDir::Files | QDir::Hidden), QStringList{"book.ini"});
}

// Saved by root, a user's book stays the user's.
void TestPhoneBookFile::savedBookKeepsItsOwner()
{
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    writeFile(file.dataPath(), "old\r\n");
    const uid_t user = 65534;
    const gid_t group = 65534;
    // The chown is both the setup and the test for the right to do it; without root the case is
    // skipped.
    if (::geteuid() != 0 || ::chown(QFile::encodeName(file.dataPath()).constData(), user, group) != 0)
        QSKIP("needs the right to give a file away (root)");

    PhoneList list;
    list.appendEntries(threeEntries());
    file.save(someState(), list);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(file.dataPath()).constData(), &st), 0);
    // The save puts a new file in the book's place, which would belong to root unless the old
    // owner and group were carried over; the user could then lose access to the book.
    QCOMPARE(st.st_uid, user);
    QCOMPARE(st.st_gid, group);
    QCOMPARE(readFile(file.dataPath()), QByteArray::fromStdString(phoneBookText(someState(), list)));
}

// A FIFO in the book's place would block the start for good.
void TestPhoneBookFile::fifoBookIsRefusedAtOnce()
{
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    // Nobody writes to this FIFO, so a plain blocking open for reading would wait without end, and
    // the test would hang instead of failing.
    QCOMPARE(::mkfifo(QFile::encodeName(file.dataPath()).constData(), 0600), 0);
    RecordingTarget target;
    try {
        file.load(target);
        QFAIL("read a FIFO");
    } catch (const FileOpenError &e) {
        // Only the start is fixed; a reason may follow the path.
        QVERIFY2(e.message().startsWith("Cannot open file " + file.dataPath()), qPrintable(e.message()));
    }
    QVERIFY(target.log.isEmpty());
}

// Runs without an application object; files and text need none.
QTEST_APPLESS_MAIN(TestPhoneBookFile)
#include "tst_phonebookfile.moc"
