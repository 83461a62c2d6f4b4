// Contacts in and out through the File menu: the real menu items, the file
// dialogs (answered, and once the real ones), the summary box and the list.
#include "core/phonelist.h"
#include "windowtest.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <sys/stat.h>

using namespace carnetix;
using namespace carnetix::test;

namespace {

QString sample(const char *name)
{
    return QStringLiteral(CARNETIX_CONTACT_SAMPLES "/") + QLatin1String(name);
}

QByteArray bytesAt(const TForm1 &w, int row, int field)
{
    return QByteArray::fromStdString(std::string(w.list()->field(row, field)));
}

} // namespace

class TestImport : public WindowTest {
    Q_OBJECT

private slots:
    void menuItems();
    void samples_data();
    void samples();
    void realOpenDialogThenSavedOnClose();
    void duplicatesAndSorting();
    void badFiles_data();
    void badFiles();
    void cutFile();
    void exportAnswered_data();
    void exportAnswered();
    void realSaveDialogAsksBeforeReplacing();
    void exportFailureIsShown();
};

// After the Salveaza sub-menu, before Exit; icons, no short-cuts; a language
// file leaves them as they are.
void TestImport::menuItems()
{
    QDir(m_dir->path()).mkdir(QStringLiteral("Lang"));
    QByteArray lines;
    for (int i = 0; i < 50; ++i)
        lines += "T" + QByteArray::number(i) + "\r\n";
    writeAll(programPath(QStringLiteral("Lang/Test.tlg")), lines);
    TForm1 &w = open();
    const QList<QAction *> items = w.File1->actions();
    QCOMPARE(items.size(), 5);
    QCOMPARE(items[0], w.Salveaza1->menuAction());
    QCOMPARE(items[1], w.Importa1);
    QCOMPARE(items[2], w.Exporta1);
    QVERIFY(items[3]->isSeparator());
    QCOMPARE(items[4], w.Exit1);
    for (QAction *a : {w.Importa1, w.Exporta1}) {
        QVERIFY(!a->icon().isNull());
        QVERIFY(a->shortcut().isEmpty());
    }
    w.LangItems[0]->trigger();
    QCOMPARE(w.Exit1->text(), QStringLiteral("T10"));  // the file was applied
    QCOMPARE(w.Importa1->text(), QStringLiteral("Importa..."));
    QCOMPARE(w.Exporta1->text(), QStringLiteral("Exporta..."));
}

// One hand-written file of each kind through the menu item.
void TestImport::samples_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<QByteArrayList>>("entries");
    QTest::newRow("phone 2.1") << sample("phone21.vcf")
                               << QList<QByteArrayList>{
                                      {"\xAAtefan Ionescu", "021 300 400", "", "0722 100 200", "", ""},
                                      {"Ana Maria Dumitru", "0268 111 222", "ana.dumitru@example.ro", "", "", ""}};
    QTest::newRow("3.0 export") << sample("export30.vcf")
                                << QList<QByteArrayList>{
                                       {"Radu Vasilescu", "", "radu@example.ro", "+40 745 000 111",
                                        "Str. Republicii 12, Bra\xBAov, 500030, Rom\xE2nia",
                                        "Prefer\xE3 mesaje, nu apeluri.; ORG: Vantro SRL, Vanzari; X-ABADR: ro"}};
    QTest::newRow("4.0") << sample("card40.vcf")
                         << QList<QByteArrayList>{{"Elena Marin", "+40-21-555-0199", "elena.marin@example.org",
                                                   "+40-733-555-010", "", "BDAY: 19850412"}};
    QTest::newRow("webmail CSV") << sample("webmail.csv")
                                 << QList<QByteArrayList>{
                                        {"Mihai Stan", "0257 444 555", "mihai@example.ro", "0766 222 333", "",
                                         "Vecin, etaj 3"},
                                        {"Ioana Pavel", "0231 777 888", "", "", "", ""}};
    QTest::newRow("semicolon CSV with byte order mark")
        << sample("semicolon_bom.csv")
        << QList<QByteArrayList>{{"Ctin Mure\xBA" "an", "", "c.muresan@example.ro", "0744 123 456",
                                  "Str. Mare 1; ap. 2", ""}};
}

void TestImport::samples()
{
    QFETCH(QString, file);
    QFETCH(QList<QByteArrayList>, entries);
    TForm1 &w = open(bookOf({{"Zoe", "1"}}));
    m_dialogs->openAnswer = file;
    w.File1->show();
    w.Importa1->trigger();
    QCOMPARE(m_dialogs->openRequests.size(), 1);
    QCOMPARE(m_dialogs->openRequests[0],
             (QStringList{"Importa contacte", "Contacte|*.vcf;*.vcard;*.csv|AllFiles|*", QDir::homePath()}));
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));
    QCOMPARE(w.list()->count(), 1 + entries.size());
    QCOMPARE(bytesAt(w, 0, FieldName), QByteArray("Zoe"));  // appended at the end
    for (int r = 0; r < entries.size(); ++r)
        for (int f = 0; f < FieldCount; ++f)
            QCOMPARE(bytesAt(w, r + 1, f), entries[r][f]);
    QCOMPARE(w.statusPanel(0), QStringLiteral("%1 numere in baza de date").arg(1 + entries.size()));
    QCOMPARE(m_dialogs->informations.size(), 1);
    QVERIFY(m_dialogs->informations[0].startsWith(QStringLiteral("Intrari adaugate: %1\n").arg(entries.size())));
}

// A new user's way: File > Importa..., the path typed into the dialog, Enter.
// The entries are in the list and in the phone book after closing.
void TestImport::realOpenDialogThenSavedOnClose()
{
    TForm1 &w = open();
    m_dialogs->realFileDialogs = true;
    QStringList seen;
    whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        seen << dialog->windowTitle() << dialog->nameFilters().join(QLatin1Char(';'))
             << QDir(dialog->directory()).absolutePath();
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QTest::keyClicks(name, sample("phone21.vcf"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    w.Importa1->trigger();
    QCOMPARE(seen, (QStringList{"Importa contacte", "Contacte (*.vcf *.vcard *.csv);AllFiles (*)",
                                QDir::home().absolutePath()}));
    QCOMPARE(w.list()->count(), 2);
    QCOMPARE(w.statusPanel(0), QStringLiteral("2 numere in baza de date"));
    QVERIFY(!QFile::exists(dataPath()));  // the import itself saves nothing
    QVERIFY(w.close());
    const QList<QByteArray> lines = fileLines(dataPath());
    QCOMPARE(lines.size(), 31 + 7 * 2);
    QCOMPARE(lines[30], QByteArray("2"));
    QCOMPARE(lines[32], QByteArray("\xAAtefan Ionescu"));
    QCOMPARE(lines[39], QByteArray("Ana Maria Dumitru"));
}

void TestImport::duplicatesAndSorting()
{
    TForm1 &w = open(bookOf({{"Mihai Stan", "0257 444 555"}, {"Zoe", "1"}}));
    w.Dupanume1->trigger();
    m_dialogs->openAnswer = sample("webmail.csv");
    w.Importa1->trigger();
    QCOMPARE(names(*w.list()), (QStringList{"Ioana Pavel", "Mihai Stan", "Zoe"}));
    QCOMPARE(m_dialogs->informations.size(), 1);
    const QStringList box = m_dialogs->informations[0].split('\n');
    QCOMPARE(box.size(), 3);
    QVERIFY(box[0].endsWith(QStringLiteral(": 1")));  // added
    QVERIFY(box[1].endsWith(QStringLiteral(": 1")));  // already present
    QVERIFY(box[2].endsWith(QStringLiteral(": 0")));  // characters lost
    QCOMPARE(w.statusPanel(0), QStringLiteral("3 numere in baza de date"));
}

void TestImport::badFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");
    QTest::newRow("neither") << "letter.txt" << QByteArray("Dear Ana,\nsee you.\n") << qint64(-1)
                             << "nici vCard, nici CSV";
    QTest::newRow("binary") << "photo.vcf" << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) << qint64(-1)
                            << "nu este text";
    QTest::newRow("over 64 MiB") << "big.csv" << QByteArray() << qint64(64) * 1024 * 1024 + 1 << "64 MiB";
    QTest::newRow("unreadable") << "missing.vcf" << QByteArray() << qint64(-2) << "Cannot open file";
    // No writer: reading would wait for one for ever.
    QTest::newRow("FIFO") << "pipe.vcf" << QByteArray() << qint64(-3) << "(not a regular file)";
}

// A clear message, and the list stays as it was.
void TestImport::badFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(QString, message);
    const QString path = programPath(name);
    if (size == -3)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (size != -2)
        writeAll(path, bytes);
    if (size >= 0)
        QVERIFY(QFile::resize(path, size));
    TForm1 &w = open(bookOf({{"Zoe", "1"}}));
    m_dialogs->openAnswer = path;
    w.Importa1->trigger();
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors[0].contains(message), qPrintable(m_dialogs->errors[0]));
    QVERIFY(m_dialogs->informations.isEmpty());
    QCOMPARE(names(*w.list()), QStringList{"Zoe"});
}

void TestImport::cutFile()
{
    QByteArray whole = readAll(sample("phone21.vcf"));
    const QString path = programPath(QStringLiteral("cut.vcf"));
    writeAll(path, whole.left(whole.lastIndexOf("EMAIL")));
    TForm1 &w = open();
    m_dialogs->openAnswer = path;
    w.Importa1->trigger();
    QCOMPARE(names(*w.list()), QStringList{QString::fromLatin1("\xAAtefan Ionescu")});
    QCOMPARE(m_dialogs->informations.size(), 1);
    QVERIFY(m_dialogs->informations[0].contains(QStringLiteral("restul nu a putut fi citit")));
}

void TestImport::exportAnswered_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("vCard") << "out.vcf" << 0 << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Zoe\r\n");
    QTest::newRow("CSV filter") << "out" << 1 << QByteArray("Name,Phone,E-mail,Mobile,Address,Note\r\nZoe,1,");
    QTest::newRow("CSV by suffix") << "out.CSV" << 0 << QByteArray("Name,Phone,E-mail,Mobile,Address,Note\r\n");
}

void TestImport::exportAnswered()
{
    QFETCH(QString, name);
    QFETCH(int, filter);
    QFETCH(QByteArray, start);
    TForm1 &w = open(bookOf({{"Zoe", "1"}, {"Ana", "2"}}));
    m_dialogs->replaceAnswer = programPath(name);
    m_dialogs->replaceFilter = filter;
    w.Exporta1->trigger();
    QCOMPARE(m_dialogs->replaceRequests.size(), 1);
    QCOMPARE(m_dialogs->replaceRequests[0],
             (QStringList{"Exporta contacte", "vCard 4.0|*.vcf|CSV|*.csv", QDir::homePath()}));
    const QByteArray written = readAll(programPath(name));
    QVERIFY2(written.startsWith(start), written.constData());
    QVERIFY(written.indexOf("Zoe") < written.indexOf("Ana"));  // list order
    QVERIFY(m_dialogs->errors.isEmpty());
}

// The real save dialog: the CSV filter gives a name its suffix, and a file
// that exists is replaced only after a question.
void TestImport::realSaveDialogAsksBeforeReplacing()
{
    writeBook(bookOf({{"Zoe", "1"}}));
    const QString target = programPath(QStringLiteral("contacte.csv"));
    writeAll(target, "old");
    TForm1 &w = open();
    m_dialogs->realFileDialogs = true;
    QString asked;
    whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Exporta contacte"));
        QCOMPARE(dialog->nameFilters(), (QStringList{"vCard 4.0 (*.vcf)", "CSV (*.csv)"}));
        dialog->selectNameFilter(QStringLiteral("CSV (*.csv)"));
        emit dialog->filterSelected(QStringLiteral("CSV (*.csv)"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(programPath(QStringLiteral("contacte")));
        // The question comes up inside the dialog's own loop.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        QTest::keyClick(name, Qt::Key_Return);
    });
    w.Exporta1->trigger();
    QVERIFY2(asked.contains(QStringLiteral("contacte.csv")), qPrintable(asked));
    QCOMPARE(readAll(target), QByteArray("Name,Phone,E-mail,Mobile,Address,Note\r\nZoe,1,,,,\r\n"));
}

void TestImport::exportFailureIsShown()
{
    TForm1 &w = open();
    m_dialogs->replaceAnswer = programPath(QStringLiteral("no/such/folder/out.vcf"));
    w.Exporta1->trigger();
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY(m_dialogs->errors[0].startsWith(QStringLiteral("Cannot create file ")));
}

QTEST_MAIN(TestImport)
#include "tst_import.moc"
