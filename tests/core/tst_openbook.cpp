#include "core/errors.h"
#include "core/openbook.h"
#include "core/phonelist.h"
#include "../common.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

using namespace carnetix;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

PhoneBookState someState()
{
    PhoneBookState s;
    s.left = 10;
    s.top = 20;
    s.width = 700;
    s.height = 400;
    s.listColumnWidths = {150, 50, 100, 60, 195, 37};
    s.filterPaneWidth = 241;
    s.filterColumnWidths = {120, 80};
    return s;
}

void fill(PhoneList &list, int count)
{
    std::vector<TPhoneEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(TPhoneEntry{{"Name " + std::to_string(i), std::to_string(i), "", "", " x ", ""}});
    list.appendEntries(std::move(entries));
}

// Takes the list as the window would, and ignores the rest.
struct ListTarget : PhoneBookTarget {
    explicit ListTarget(PhoneList &l) : list(l) {}
    void applyValue(int, int) override {}
    void restoreLanguage(int, std::string_view) override {}
    void reportFault(const Fault &) override {}
    void appendEntries(EntryStore &&entries) override { list.appendStore(std::move(entries)); }
    PhoneList &list;
};

} // namespace

class TestOpenBook : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("data"))));
    }

    // The size is known without making the text: entry numbers of every
    // length, empty rows, the empty book.
    void sizeWithoutTheText_data()
    {
        QTest::addColumn<int>("count");
        for (int count : {0, 1, 9, 10, 99, 100, 1234})
            QTest::addRow("%d entries", count) << count;
    }
    void sizeWithoutTheText()
    {
        QFETCH(int, count);
        PhoneList list;
        fill(list, count);
        if (count > 0)
            list.setField(0, FieldNote, "");
        QCOMPARE(phoneBookSize(someState(), list), phoneBookText(someState(), list).size());
    }

    // Opening the book clears what saves killed midway left beside it.
    void loadRemovesLeftovers()
    {
        OpenBook book(m_dir->path());
        const QString leftover = book.file().dataPath() + QStringLiteral(".x7k2pq");
        writeFile(leftover, "half of a save");
        PhoneList list;
        ListTarget target(list);
        QVERIFY(!book.load(target, list));
        QVERIFY(!QFile::exists(leftover));
    }

    // A save that would write the bytes already there writes nothing, so the
    // backup keeps the book as it was before the last real change; every
    // kind of change is written.
    void unchangedSaveWritesNothing_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("written");
        QTest::newRow("nothing") << 0 << false;
        QTest::newRow("a field") << 1 << true;
        QTest::newRow("the same text again") << 2 << false;
        QTest::newRow("the order") << 3 << true;
        QTest::newRow("a column width") << 4 << true;
        QTest::newRow("the window's place") << 5 << true;
        QTest::newRow("the file, by someone else") << 6 << true;
        QTest::newRow("the file removed") << 7 << true;
    }
    void unchangedSaveWritesNothing()
    {
        QFETCH(int, change);
        QFETCH(bool, written);
        PhoneList list;
        fill(list, 3);
        OpenBook book(m_dir->path());
        ListTarget target(list);
        QVERIFY(!book.load(target, list));  // no file yet
        PhoneBookState state = someState();
        QCOMPARE(book.save(state, list), OpenBook::SaveResult::Written);
        list.setField(1, FieldPhone, "changed");
        QCOMPARE(book.save(state, list), OpenBook::SaveResult::Written);
        const QString data = book.file().dataPath();
        const QByteArray saved = readFile(data);
        const QByteArray backup = readFile(book.file().backupPath());
        QVERIFY(saved != backup);

        switch (change) {
        case 1: list.setField(2, FieldNote, "new"); break;
        case 2: list.setField(1, FieldPhone, "changed"); break;
        case 3: list.sortByField(FieldPhone); break;
        case 4: state.listColumnWidths[3] += 1; break;
        case 5: state.left += 1; break;
        case 6: writeFile(data, saved + "\r\n"); break;
        case 7: QVERIFY(QFile::remove(data)); break;
        default: break;
        }
        const QByteArray before = readFile(data);
        const ino_t inode = inodeOf(data);
        QCOMPARE(book.save(state, list),
                 written ? OpenBook::SaveResult::Written : OpenBook::SaveResult::Unchanged);
        QCOMPARE(book.isSaved(state, list), true);
        QCOMPARE(readFile(data), QByteArray::fromStdString(phoneBookText(state, list)));
        if (!written) {
            QCOMPARE(inodeOf(data), inode);
            QCOMPARE(readFile(book.file().backupPath()), backup);
        } else if (change != 7) {
            QCOMPARE(readFile(book.file().backupPath()), before);
        }
    }

    // After reading, the book is saved when its bytes are the writer's, and
    // written again when they are not (its lines then come out as the
    // writer makes them).
    void loadedBook_data()
    {
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("as written") << QByteArray() << true;
        QTest::newRow("lines after the entries") << QByteArray("extra\r\n") << false;
        QTest::newRow("another header") << QByteArray("header") << false;
        QTest::newRow("lone line feeds") << QByteArray("lf") << false;
    }
    void loadedBook()
    {
        QFETCH(QByteArray, edit);
        QFETCH(bool, unchanged);
        PhoneList written;
        fill(written, 12);
        QByteArray bytes = QByteArray::fromStdString(phoneBookText(someState(), written));
        if (edit == "header")
            bytes.replace("[Carnetix phone book]", "[My own]");
        else if (edit == "lf")
            bytes.replace("\r\n", "\n");
        else
            bytes += edit;
        OpenBook book(m_dir->path());
        writeFile(book.file().dataPath(), bytes);

        PhoneList list;
        ListTarget target(list);
        QVERIFY(book.load(target, list));
        QCOMPARE(list.count(), 12);
        QCOMPARE(book.entriesOnDisk(list), unchanged);
        QCOMPARE(book.save(someState(), list),
                 unchanged ? OpenBook::SaveResult::Unchanged : OpenBook::SaveResult::Written);
        QCOMPARE(readFile(book.file().dataPath()), QByteArray::fromStdString(phoneBookText(someState(), written)));
        QVERIFY(book.entriesOnDisk(list));
        list.removeEntry(0);
        QVERIFY(!book.entriesOnDisk(list));
    }

    // A book read only in part is never taken for saved: it goes aside, and
    // the list is written.
    void partlyReadBook()
    {
        PhoneList written;
        fill(written, 3);
        QByteArray bytes = QByteArray::fromStdString(phoneBookText(someState(), written));
        bytes.replace("\r\n3\r\n", "\r\n5\r\n");  // two entries missing
        OpenBook book(m_dir->path());
        writeFile(book.file().dataPath(), bytes);
        PhoneList list;
        ListTarget target(list);
        QVERIFY_THROWS_EXCEPTION(ListIndexError, book.load(target, list));
        QVERIFY(!book.entriesOnDisk(list));
        QCOMPARE(book.save(someState(), list), OpenBook::SaveResult::Written);
        QCOMPARE(readFile(book.file().dataPath() + ".unread"), bytes);
    }

    // Nothing is written before the book was read.
    void notLoaded()
    {
        PhoneList list;
        fill(list, 1);
        OpenBook book(m_dir->path());
        QCOMPARE(book.save(someState(), list), OpenBook::SaveResult::NotLoaded);
        QVERIFY(!book.file().exists());
        book.loadSkipped();
        QCOMPARE(book.save(someState(), list), OpenBook::SaveResult::Written);
    }

    // A failed save says why, and is not taken for a saved book.
    void failedSaveSaysWhy()
    {
        PhoneList list;
        fill(list, 50);
        OpenBook book(m_dir->path());
        ListTarget target(list);
        book.load(target, list);
        QString message;
        {
            const test::WritesFail full(100);
            QVERIFY(full.active());
            try {
                book.save(someState(), list);
            } catch (const FileCreateError &e) {
                message = e.message();
            }
        }
        QCOMPARE(message, "Cannot create file " + book.file().dataPath() + ". " + QString::fromLocal8Bit(strerror(EFBIG)));
        QVERIFY(!book.isSaved(someState(), list));
        QCOMPARE(book.save(someState(), list), OpenBook::SaveResult::Written);
    }

    // Rescue files and copies saved elsewhere are offered until dealt with;
    // one removed by the user is forgotten.
    void listLeftElsewhere()
    {
        PhoneList list;
        fill(list, 2);
        OpenBook book(m_dir->filePath(QStringLiteral("program")));
        QVERIFY(book.leftElsewhere().isEmpty());
        const QString first = book.rescue(someState(), list);
        const QString copy = m_dir->filePath(QStringLiteral("copy.ini"));
        book.saveCopy(copy, someState(), list);
        const QString third = book.rescue(someState(), list);
        QCOMPARE(book.leftElsewhere(), (QStringList{first, copy, third}));
        QCOMPARE(readFile(copy), QByteArray::fromStdString(phoneBookText(someState(), list)));
        QCOMPARE(readFile(first), readFile(copy));

        // Another book's folder has its own.
        QVERIFY(OpenBook(m_dir->filePath(QStringLiteral("other"))).leftElsewhere().isEmpty());

        book.dealtWith(copy);
        QVERIFY(QFile::remove(first));
        QCOMPARE(book.leftElsewhere(), QStringList{third});
        book.dealtWith(third);
        QVERIFY(book.leftElsewhere().isEmpty());
    }

    // A private book's copies are private: the rescue file, its note and a
    // copy saved elsewhere take the book's rights, and a rescue folder that
    // others could write into, or a link to one, gets nothing.
    void copiesAreAsPrivateAsTheBook()
    {
        PhoneList list;
        fill(list, 2);
        const QString program = m_dir->filePath(QStringLiteral("program"));
        OpenBook book(program);
        QVERIFY(QDir().mkpath(program));
        ListTarget target(list);
        QVERIFY(!book.load(target, list));
        QCOMPARE(book.save(someState(), list), OpenBook::SaveResult::Written);
        QVERIFY(QFile::setPermissions(book.file().dataPath(), QFile::ReadOwner | QFile::WriteOwner));
        const QString rescued = book.rescue(someState(), list);
        const QString copy = m_dir->filePath(QStringLiteral("copy.ini"));
        book.saveCopy(copy, someState(), list);
        const QString folder = QFileInfo(rescued).absolutePath();
        const QStringList made = QDir(folder).entryList(QDir::Files);
        QCOMPARE(made.size(), 2);  // the copy and the note
        for (const QString &name : made)
            QCOMPARE(test::rightsOf(QDir(folder).filePath(name)), mode_t(0600));
        QCOMPARE(test::rightsOf(copy), mode_t(0600));
        QCOMPARE(test::rightsOf(folder), mode_t(0700));

        // The rescue folder replaced by a link to a folder anybody may write.
        const QString open = m_dir->filePath(QStringLiteral("open"));
        QVERIFY(QDir().mkpath(open));
        QVERIFY(QFile::setPermissions(open, QFileDevice::Permissions(0x7777)));
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::link(open, folder));
        QVERIFY_THROWS_EXCEPTION(FileCreateError, book.rescue(someState(), list));
        QVERIFY(QDir(open).isEmpty());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestOpenBook)
#include "tst_openbook.moc"
