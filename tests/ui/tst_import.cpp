// Contacts in and out through the File menu: the real menu items, the file
// dialogs (answered, and once the real ones), the summary box and the list.
#include "core/fieldtext.h"
#include "core/phonelist.h"
#include "ui/import/importprogressdialog.h"
#include "windowtest.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <sys/stat.h>

using namespace carnetix;
using namespace carnetix::test;

namespace {

// The folder comes from the CARNETIX_CONTACT_SAMPLES macro, which must be a string literal because
// it is joined to "/" by the preprocessor's literal concatenation. The name is read as Latin-1, so
// plain ASCII sample names are what it suits.
QString sample(const char *name)
{
    return QStringLiteral(CARNETIX_CONTACT_SAMPLES "/") + QLatin1String(name);
}

// Gives the field as its raw stored bytes, without a detour through QString. That lets the tests
// compare single bytes such as \xAA exactly, where a text comparison could hide a wrong
// conversion. The bytes are copied twice on the way, so the result stays valid after the list
// changes.
QByteArray bytesAt(const TForm1 &w, int row, int field)
{
    return QByteArray::fromStdString(std::string(w.list()->field(row, field)));
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot once per row of the
// slot with the same name plus _data. Many checks count the entries recorded in m_dialogs, for
// example exactly one open request, so they rely on those records being empty at the start of each
// row.
class TestImport : public WindowTest {
    Q_OBJECT

private slots:
    void menuItems();
    void accessKeys_data();
    void accessKeys();
    void dialogsStartInTheLastFolder();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void notesFollowTheLanguage();
    void samples_data();
    void samples();
    void realOpenDialogThenSavedOnClose();
    void duplicatesAndSorting();
    void badFiles_data();
    void badFiles();
    void cutFile();
    void phoneBook();
    void longImportStopped_data();
    void longImportStopped();
    void boxSaysHowItWasRead_data();
    void boxSaysHowItWasRead();
    void exportAnswered_data();
    void exportAnswered();
    void exportNeverReplacesTheProgramsFiles_data();
    void exportNeverReplacesTheProgramsFiles();
    void realSaveDialogAsksBeforeReplacing();
    void exportFailureIsShown();
    void openedFiles();
    void openedFilesWaitForTheDialog();
};

// The bundled English file turns every text of importing, exporting and
// undoing into English; a file that ends after the lines every language file
// has keeps the built-in texts for the rest.
void TestImport::textsFollowTheLanguage_data()
{
    QTest::addColumn<int>("lines");  // of English.tlg copied
    // The order is that of the list called shown in the test: import item, export item, open
    // title, open filter, save title, first line of the summary, undo, redo, error, caption of the
    // add dialog. A new text has to be added at the same place in both rows and in the test.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("English") << 77
                             << QStringList{"&Import...",
                                            "&Export...",
                                            "Import contacts",
                                            "Contacts|*.vcf;*.vcard;*.csv;*.ldif;*.ldi;*.ini;*.bak;*.unread|All files|*",
                                            "Export contacts",
                                            "Entries added: 2",
                                            "&Undo import",
                                            "&Redo import",
                                            "The file is not text: it is neither vCard, LDIF nor CSV.",
                                            "Add a new name"};
    // With 50 lines the import texts are past the end of the file, so the built-in Romanian ones
    // are expected, although the file itself is applied.
    QTest::newRow("file of the first 50 lines")
        << 50
        << QStringList{"&Importa...",
                       "&Exporta...",
                       "Importa contacte",
                       "Contacte|*.vcf;*.vcard;*.csv;*.ldif;*.ldi;*.ini;*.bak;*.unread|AllFiles|*",
                       "Exporta contacte",
                       "Intrari adaugate: 2",
                       "A&nuleaza importul",
                       "&Refa importul",
                       "Fisierul nu este text: nu este nici vCard, nici LDIF, nici CSV.",
                       "Adauga un nume nou"};
}

// Drives one window through an import, a cancelled export, an undo, a failing import and the add
// dialog, and collects the text each step shows. The steps build on each other, so their order
// matters.
void TestImport::textsFollowTheLanguage()
{
    QFETCH(int, lines);
    QFETCH(QStringList, expected);
    QDir(m_dir->path()).mkdir(QStringLiteral("Lang"));
    // Splitting at '\n' leaves any '\r' at the end of its line, so joining the lines again gives
    // the same bytes as the bundled file.
    const QList<QByteArray> english = readAll(QStringLiteral(CARNETIX_LANG_DATA "/English.tlg")).split('\n');
    // mid() would silently copy fewer lines than asked for. A file that ends in a newline splits
    // into one extra empty piece, so 77 full lines give 78 pieces and pass this check.
    QVERIFY(english.size() > lines);
    writeAll(programPath(QStringLiteral("Lang/English.tlg")), english.mid(0, lines).join('\n') + '\n');
    // Control characters make this file fail as "not text" despite its .vcf name, which is how the
    // test gets at the error message.
    writeAll(programPath(QStringLiteral("binary.vcf")), QByteArray("\x01\x02\x03\x04\x05\x06 Name\x07\x08\n"));
    TForm1 &w = open(bookOf({{"Zoe", "1"}}));
    languageItem(w, 1)->trigger();
    // Guards the 50-line row: built-in import texts would also be seen if the language file had
    // not been loaded at all.
    QCOMPARE(control<QAction>(w, "Exit1")->text(), QStringLiteral("E&xit"));  // the file was applied
    m_dialogs->openAnswer = sample("webmail.csv");
    control<QAction>(w, "Importa1")->trigger();
    // No answer is set for the save dialog, so the export is cancelled. It is triggered just to
    // record the dialog's title.
    control<QAction>(w, "Exporta1")->trigger();
    // The import has to be undone first, since the redo item names an import only while there is
    // one to redo.
    control<QAction>(w, "Anuleaza1")->trigger();
    m_dialogs->openAnswer = programPath(QStringLiteral("binary.vcf"));
    // This import fails and must leave the undo history alone: the redo text read below still has
    // to speak of the import undone above.
    control<QAction>(w, "Importa1")->trigger();
    QString caption;
    // Registered before the trigger, because trigger() returns only when the modal dialog has
    // ended. By then caption is filled and can go into the list below.
    whenModal([&](QWidget *modal) { caption = modal->windowTitle(); });
    control<QAction>(w, "Adauga1")->trigger();
    QCOMPARE(m_dialogs->openRequests.size(), 2);
    QCOMPARE(m_dialogs->replaceRequests.size(), 1);
    QCOMPARE(m_dialogs->informations.size(), 1);
    QCOMPARE(m_dialogs->errors.size(), 1);
    // Index 6, the undo text, stays empty here. At this moment the import is undone, so the undo
    // item has no import to name.
    const QStringList shown{control<QAction>(w, "Importa1")->text(),
                            control<QAction>(w, "Exporta1")->text(),
                            m_dialogs->openRequests[0][0],
                            m_dialogs->openRequests[0][1],
                            m_dialogs->replaceRequests[0][0],
                            m_dialogs->informations[0].section(QLatin1Char('\n'), 0, 0),
                            QString(),
                            control<QAction>(w, "Refa1")->text(),
                            m_dialogs->errors[0],
                            caption};
    // Redoing the import gives the undo item its import text back, which then fills the gap at
    // index 6.
    control<QAction>(w, "Refa1")->trigger();
    QStringList all = shown;
    all[6] = control<QAction>(w, "Anuleaza1")->text();
    QCOMPARE(all, expected);
}

// The words an import writes into a note are the language's: the built-in
// ones first, then English.
void TestImport::notesFollowTheLanguage()
{
    QDir(m_dir->path()).mkdir(QStringLiteral("Lang"));
    writeAll(programPath(QStringLiteral("Lang/English.tlg")), readAll(QStringLiteral(CARNETIX_LANG_DATA "/English.tlg")));
    // The fax number and the birthday have no field of their own in an entry, so the import puts
    // them in the note, each with a label in the current language.
    writeAll(programPath(QStringLiteral("a.vcf")),
             QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ana\r\nTEL:1\r\nTEL;TYPE=WORK,FAX:2\r\n"
                        "BDAY:1980-01-02\r\nEND:VCARD\r\n"));
    TForm1 &w = open(bookOf({{"Zoe", "1"}}));
    m_dialogs->openAnswer = programPath(QStringLiteral("a.vcf"));
    control<QAction>(w, "Importa1")->trigger();
    languageItem(w, 1)->trigger();
    control<QAction>(w, "Importa1")->trigger();  // the same contact, another note
    // Zoe plus two entries for Ana. The second is not skipped as identical, because its note has
    // English labels and so differs from the first.
    QCOMPARE(w.list()->count(), 3);
    QCOMPARE(bytesAt(w, 1, FieldNote), QByteArray("Fax serviciu: 2; Zi de nastere: 1980-01-02"));
    QCOMPARE(bytesAt(w, 2, FieldNote), QByteArray("Fax (work): 2; Birthday: 1980-01-02"));
}

// After the Salveaza sub-menu, before Exit; icons, no short-cuts; a language
// file leaves them as they are.
void TestImport::menuItems()
{
    QDir(m_dir->path()).mkdir(QStringLiteral("Lang"));
    // Fifty lines T0 to T49, so a text on the screen tells which line it came from. Exit1 showing
    // T10 below means it takes the eleventh line.
    QByteArray lines;
    for (int i = 0; i < 50; ++i)
        lines += "T" + QByteArray::number(i) + "\r\n";
    writeAll(programPath(QStringLiteral("Lang/Test.tlg")), lines);
    TForm1 &w = open();
    const QList<QAction *> items = control<QMenu>(w, "File1")->actions();
    // The exact count makes a newly added File menu item fail here, so the order below has to be
    // looked at again.
    QCOMPARE(items.size(), 6);
    QCOMPARE(items[0], control<QMenu>(w, "Salveaza1")->menuAction());
    QCOMPARE(items[1], control<QAction>(w, "Importa1"));
    QCOMPARE(items[2], control<QAction>(w, "Exporta1"));
    QCOMPARE(items[3]->objectName(), QStringLiteral("Sincronizeaza1"));
    QVERIFY(items[4]->isSeparator());
    QCOMPARE(items[5], control<QAction>(w, "Exit1"));
    for (QAction *a : {control<QAction>(w, "Importa1"), control<QAction>(w, "Exporta1")}) {
        QVERIFY(!a->icon().isNull());
        QVERIFY(a->shortcut().isEmpty());
    }
    languageItem(w, 1)->trigger();
    QCOMPARE(control<QAction>(w, "Exit1")->text(), QStringLiteral("T10"));  // the file was applied
    // The import and export texts are not among the first 50 lines, so they must stay built-in
    // rather than turn into some T number.
    QCOMPARE(control<QAction>(w, "Importa1")->text(), QStringLiteral("&Importa..."));
    QCOMPARE(control<QAction>(w, "Exporta1")->text(), QStringLiteral("&Exporta..."));
}

// Alt+F, then one letter: each item has an access key no other item of the
// File menu has.
void TestImport::accessKeys_data()
{
    QTest::addColumn<int>("key");
    // The value doubles as the expected number of save dialog requests, 0 or 1.
    QTest::addColumn<int>("opens");  // 0 import, 1 export
    QTest::newRow("I") << int(Qt::Key_I) << 0;
    QTest::newRow("E") << int(Qt::Key_E) << 1;
}

// First checks that the letters after '&' are all different, then opens the menu by keyboard and
// presses one of them.
void TestImport::accessKeys()
{
    QFETCH(int, key);
    QFETCH(int, opens);
    TForm1 &w = open();
    QStringList keys;
    for (QAction *a : control<QMenu>(w, "File1")->actions()) {
        // The separator and items without '&' give -1 and are left out. "&Importa..." has it at 0
        // and contributes "I".
        const qsizetype amp = a->text().indexOf(QLatin1Char('&'));
        if (amp >= 0)
            keys << a->text().mid(amp + 1, 1).toUpper();
    }
    // A set drops repeated letters, so a clash makes it smaller than the list: S, I, E, E would be
    // 4 against 3.
    QCOMPARE(keys.size(), QSet<QString>(keys.begin(), keys.end()).size());
    QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
    // The menu pops up through the event loop, so the letter is sent only once it is visible.
    QTRY_VERIFY(control<QMenu>(w, "File1")->isVisible());
    QTest::keyClick(control<QMenu>(w, "File1"), Qt::Key(key));
    // The sum shows that exactly one dialog came up. The next line tells which: with no save
    // request it must have been the open dialog.
    QTRY_COMPARE(m_dialogs->openRequests.size() + m_dialogs->replaceRequests.size(), 1);
    QCOMPARE(m_dialogs->replaceRequests.size(), opens);
}

// Both dialogs start where the last import or export of this run was.
void TestImport::dialogsStartInTheLastFolder()
{
    TForm1 &w = open(bookOf({{"Zoe", "1"}}));
    QDir(m_dir->path()).mkpath(QStringLiteral("in/deep"));
    QDir(m_dir->path()).mkpath(QStringLiteral("out"));
    const QString in = programPath(QStringLiteral("in/deep"));
    const QString out = programPath(QStringLiteral("out"));
    QFile::copy(sample("webmail.csv"), in + QStringLiteral("/w.csv"));

    // Each request records title, filter and start folder, so index 2 is the folder. The four
    // dialogs should start in home, in, in and out: the import moves the folder to in, the
    // cancelled export leaves it there, and the finished export moves it to out.
    m_dialogs->openAnswer = in + QStringLiteral("/w.csv");
    control<QAction>(w, "Importa1")->trigger();
    control<QAction>(w, "Exporta1")->trigger();  // cancelled: the folder stays
    m_dialogs->replaceAnswer = out + QStringLiteral("/all.vcf");
    control<QAction>(w, "Exporta1")->trigger();
    // An empty answer cancels the second import, which is needed only for the folder it asks for.
    m_dialogs->openAnswer.clear();
    control<QAction>(w, "Importa1")->trigger();
    QCOMPARE(m_dialogs->openRequests.size(), 2);
    QCOMPARE(m_dialogs->openRequests[0][2], QDir::homePath());
    QCOMPARE(m_dialogs->replaceRequests.size(), 2);
    QCOMPARE(m_dialogs->replaceRequests[0][2], in);
    QCOMPARE(m_dialogs->replaceRequests[1][2], in);
    QCOMPARE(m_dialogs->openRequests[1][2], out);
}

// One hand-written file of each kind through the menu item.
void TestImport::samples_data()
{
    QTest::addColumn<QString>("file");
    // Six fields per entry, in the order name, phone, e-mail, mobile, address, note. The values
    // are stored bytes, hence single-byte escapes for the Romanian letters instead of UTF-8.
    QTest::addColumn<QList<QByteArrayList>>("entries");
    QTest::newRow("phone 2.1") << sample("phone21.vcf")
                               << QList<QByteArrayList>{
                                      {"\xAAtefan Ionescu", "021 300 400", "", "0722 100 200", "", ""},
                                      {"Ana Maria Dumitru", "0268 111 222", "ana.dumitru@example.ro", "", "", ""}};
    // The organisation has no field of its own and is appended to the card's note after "; " with
    // a label. The address parts are joined with ", " into one field.
    QTest::newRow("3.0 export") << sample("export30.vcf")
                                << QList<QByteArrayList>{
                                       {"Radu Vasilescu", "", "radu@example.ro", "+40 745 000 111",
                                        "Str. Republicii 12, Bra\xBAov, 500030, Rom\xE2nia",
                                        "Prefer\xE3 mesaje, nu apeluri.; Organizatie: Vantro SRL, Vanzari"}};
    QTest::newRow("4.0") << sample("card40.vcf")
                         << QList<QByteArrayList>{{"Elena Marin", "+40-21-555-0199", "elena.marin@example.org",
                                                   "+40-733-555-010", "", "Zi de nastere: 19850412"}};
    // The fax number goes to the note behind the text already there, and the second card, which
    // has just a mobile number, leaves the phone field empty.
    QTest::newRow("phone export with a line before the cards and END:VCARD.")
        << sample("phone_quirks.vcf")
        << QList<QByteArrayList>{{"Ioana Pop", "0268 000 002", "", "", "", "Vecin\xE3 de bloc; Fax: 0268 000 001"},
                                 {"Dan Marin", "", "", "0733 000 003", "", ""}};
    QTest::newRow("webmail CSV") << sample("webmail.csv")
                                 << QList<QByteArrayList>{
                                        {"Mihai Stan", "0257 444 555", "mihai@example.ro", "0766 222 333", "",
                                         "Vecin, etaj 3"},
                                        {"Ioana Pavel", "0231 777 888", "", "", "", ""}};
    // The literal is split after \xBA because the next letter, a, is also a hex digit and would
    // otherwise be read as part of the escape. The address has a semicolon inside it, so the
    // separator must not cut the field there.
    QTest::newRow("semicolon CSV with byte order mark")
        << sample("semicolon_bom.csv")
        << QList<QByteArrayList>{{"Ctin Mure\xBA" "an", "", "c.muresan@example.ro", "0744 123 456",
                                  "Str. Mare 1; ap. 2", ""}};
}

// Imports one sample into a book that already has one entry, then checks the dialog request, the
// stored bytes, the status panel and the summary.
void TestImport::samples()
{
    QFETCH(QString, file);
    QFETCH(QList<QByteArrayList>, entries);
    TForm1 &w = open(bookOf({{"Zoe", "1"}}));
    m_dialogs->openAnswer = file;
    control<QMenu>(w, "File1")->show();
    control<QAction>(w, "Importa1")->trigger();
    QCOMPARE(m_dialogs->openRequests.size(), 1);
    QCOMPARE(m_dialogs->openRequests[0],
             (QStringList{"Importa contacte", "Contacte|*.vcf;*.vcard;*.csv;*.ldif;*.ldi;*.ini;*.bak;*.unread|AllFiles|*", QDir::homePath()}));
    // Checked before the contents, so that a refused file shows its own message rather than a
    // wrong count.
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));
    QCOMPARE(w.list()->count(), 1 + entries.size());
    QCOMPARE(bytesAt(w, 0, FieldName), QByteArray("Zoe"));  // appended at the end
    // Zoe keeps row 0, so entry r of the sample is expected in row r + 1.
    for (int r = 0; r < entries.size(); ++r)
        for (int f = 0; f < FieldCount; ++f)
            QCOMPARE(bytesAt(w, r + 1, f), entries[r][f]);
    QCOMPARE(w.statusPanel(0), QStringLiteral("%1 numere in baza de date").arg(1 + entries.size()));
    QCOMPARE(m_dialogs->informations.size(), 1);
    // The line break is part of the text looked for, so that an expected 2 does not also match 20.
    QVERIFY(m_dialogs->informations[0].startsWith(QStringLiteral("Intrari adaugate: %1\n").arg(entries.size())));
}

// A new user's way: File > Importa..., the path typed into the dialog, Enter.
// The entries are in the list and in the phone book after closing.
void TestImport::realOpenDialogThenSavedOnClose()
{
    TForm1 &w = open();
    m_dialogs->realFileDialogs = true;
    QStringList seen;
    // Runs while the trigger below is still waiting in the dialog. A failing QVERIFY in here
    // leaves only the lambda, not the test, so what the dialog showed is kept in seen and compared
    // after it has closed.
    whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        seen << dialog->windowTitle() << dialog->nameFilters().join(QLatin1Char(';'))
             << QDir(dialog->directory()).absolutePath();
        // "fileNameEdit" is the object name inside Qt's own widget dialog. A native file dialog
        // has no such child to find.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QTest::keyClicks(name, sample("phone21.vcf"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    control<QAction>(w, "Importa1")->trigger();
    QCOMPARE(seen, (QStringList{"Importa contacte", "Contacte (*.vcf *.vcard *.csv *.ldif *.ldi *.ini *.bak *.unread);AllFiles (*)",
                                QDir::home().absolutePath()}));
    QCOMPARE(w.list()->count(), 2);
    QCOMPARE(w.statusPanel(0), QStringLiteral("2 numere in baza de date"));
    QVERIFY(!QFile::exists(dataPath()));  // the import itself saves nothing
    QVERIFY(w.close());
    const QList<QByteArray> lines = fileLines(dataPath());
    QCOMPARE(lines.size(), bookFileLines(2));
    QCOMPARE(lines[30], QByteArray("2"));
    QCOMPARE(lines[32], QByteArray("\xAAtefan Ionescu"));
    QCOMPARE(lines[39], QByteArray("Ana Maria Dumitru"));
}

// The same file imported twice: the second time every contact is identical
// to an entry and skipped, and the sorted list stays sorted.
void TestImport::duplicatesAndSorting()
{
    // The Mihai Stan already in the book has the same name and phone as the one in the sample but
    // no e-mail, mobile or note. He therefore is not identical, and the first import adds a second
    // one.
    TForm1 &w = open(bookOf({{"Mihai Stan", "0257 444 555"}, {"Zoe", "1"}}));
    // Sorting by name is switched on before the import, so the new entries have to land in their
    // sorted places instead of at the end.
    control<QAction>(w, "Dupanume1")->trigger();
    m_dialogs->openAnswer = sample("webmail.csv");
    control<QAction>(w, "Importa1")->trigger();
    const QStringList once{"Ioana Pavel", "Mihai Stan", "Mihai Stan", "Zoe"};
    QCOMPARE(names(*w.list()), once);
    control<QAction>(w, "Importa1")->trigger();
    QCOMPARE(names(*w.list()), once);
    QCOMPARE(m_dialogs->informations.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QStringList box = m_dialogs->informations[i].split('\n');
        // The summary has three lines here: added, identical, transliterated. The first import
        // gives 2, 0, 0 and the second 0, 2, 0.
        QCOMPARE(box.size(), 3);
        QVERIFY(box[0].endsWith(i == 0 ? QStringLiteral(": 2") : QStringLiteral(": 0")));  // added
        QVERIFY(box[1].endsWith(i == 0 ? QStringLiteral(": 0") : QStringLiteral(": 2")));  // identical
        QVERIFY(box[2].endsWith(QStringLiteral(": 0")));  // transliterated
    }
    QCOMPARE(w.statusPanel(0), QStringLiteral("4 numere in baza de date"));
}

// The size column also says how the file is made. From 0 up the file is resized to that length, -1
// keeps the bytes as given, -2 creates no file and -3 makes a FIFO.
void TestImport::badFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");
    QTest::newRow("neither") << "letter.txt" << QByteArray("Dear Ana,\nsee you.\n") << qint64(-1)
                             << "nici vCard, nici LDIF, nici CSV";
    // The length 11 is given because the data has zero bytes in it. Without it the array would end
    // at the first one and hold four bytes.
    QTest::newRow("binary") << "photo.vcf" << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) << qint64(-1)
                            << "nu este text";
    // One byte over the limit: 64 * 1024 * 1024 + 1 = 67108865. The data itself is empty, and
    // resizing makes the file that long.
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
    // Follows the codes of the size column. For -2 neither branch runs, so the path names nothing.
    // encodeName() turns the path into the bytes the file system uses, which the POSIX call needs.
    if (size == -3)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (size != -2)
        writeAll(path, bytes);
    // Reached with a file that was just written empty. Growing it by resize avoids building 64 MiB
    // in memory.
    if (size >= 0)
        QVERIFY(QFile::resize(path, size));
    TForm1 &w = open(bookOf({{"Zoe", "1"}}));
    m_dialogs->openAnswer = path;
    control<QAction>(w, "Importa1")->trigger();
    // Exactly one error and no summary: a refused file must not also report an import with nothing
    // added.
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors[0].contains(message), qPrintable(m_dialogs->errors[0]));
    QVERIFY(m_dialogs->informations.isEmpty());
    QCOMPARE(names(*w.list()), QStringList{"Zoe"});
}

// A vCard file that breaks off in its last card still counts as an import: the complete card is
// added, and the summary, not an error box, says that the rest could not be read.
void TestImport::cutFile()
{
    QByteArray whole = readAll(sample("phone21.vcf"));
    const QString path = programPath(QStringLiteral("cut.vcf"));
    // The last EMAIL belongs to the second card, so the cut takes that line and the closing
    // END:VCARD. The first card stays whole.
    writeAll(path, whole.left(whole.lastIndexOf("EMAIL")));
    TForm1 &w = open();
    m_dialogs->openAnswer = path;
    control<QAction>(w, "Importa1")->trigger();
    QCOMPARE(names(*w.list()), QStringList{QString::fromLatin1("\xAAtefan Ionescu")});
    QCOMPARE(m_dialogs->informations.size(), 1);
    QVERIFY(m_dialogs->informations[0].contains(QStringLiteral("restul nu a putut fi citit")));
}

// Another Carnetix phone book (here a backup): its entries arrive byte for
// byte after the list's, identical ones skipped and counted, as one undo
// step; its window place and language are not applied.
void TestImport::phoneBook()
{
    // The language file has to exist so that wrongly taking over the backup's language would show
    // in the Exit1 text below.
    addLanguage(QStringLiteral("Test.tlg"), [] {
        QByteArray lines;
        for (int i = 0; i < 50; ++i)
            lines += "T" + QByteArray::number(i) + "\r\n";
        return lines;
    }());
    TForm1 &w = open(bookOf({{"Zoe", "1"}}));
    // Taken before the import, to be compared with the window's place after it.
    const QRect place = w.geometry();
    // The first entry is identical to the one in the list and the last repeats the second, so two
    // are added and two skipped. The outer spaces and the \xAA byte show that nothing is trimmed
    // or converted, and the empty name that such an entry is still taken.
    Book other = bookOf({{"Zoe", "1"},
                         {" Ana ", "021\xAA", "", "", "", "nota "},
                         {"", "only a phone"},
                         {" Ana ", "021\xAA", "", "", "", "nota "}});
    // Settings that differ from those of the open window. If the import took them over, the
    // comparison of the geometry or of the Exit1 text below would fail.
    other.values = {5, 6, 900, 700, 10, 10, 10, 10, 10, 10, 10, 10, 10, 1};
    const QString path = elsewherePath(QStringLiteral("zorbel.ini.bak"));
    writeAll(path, other.bytes());
    m_dialogs->openAnswer = path;
    control<QAction>(w, "Importa1")->trigger();
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));
    QCOMPARE(w.list()->count(), 3);
    const QList<QByteArrayList> expected{{"Zoe", "1", "", "", "", ""},
                                         {" Ana ", "021\xAA", "", "", "", "nota "},
                                         {"", "only a phone", "", "", "", ""}};
    // Zoe must still be in row 0, followed by the new entries in the order of the backup.
    for (int r = 0; r < expected.size(); ++r)
        for (int f = 0; f < FieldCount; ++f)
            QCOMPARE(bytesAt(w, r, f), expected[r][f]);
    QCOMPARE(m_dialogs->informations.size(), 1);
    const QStringList box = m_dialogs->informations[0].split('\n');
    QCOMPARE(box.value(0), QStringLiteral("Intrari adaugate: 2"));
    QCOMPARE(box.value(1), QStringLiteral("Sarite, intrari identice: 2"));
    QCOMPARE(w.geometry(), place);
    QCOMPARE(control<QAction>(w, "Exit1")->text(), QStringLiteral("E&xit"));  // no language applied
    QCOMPARE(control<QAction>(w, "Anuleaza1")->text(), QStringLiteral("A&nuleaza importul"));
    // A single undo takes back both added entries and leaves Zoe, who was there before.
    control<QAction>(w, "Anuleaza1")->trigger();
    QCOMPARE(names(*w.list()), QStringList{"Zoe"});
}

// Files other programs write: the box names the character set it read and
// a missing header row, and the people arrive in their fields.
void TestImport::boxSaysHowItWasRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");
    // The six fields of the first person. Both files hold two people, which is why the test can
    // expect a count of 2 for either row.
    QTest::addColumn<QByteArrayList>("first");
    // "Андрей Спичак", "Ольга Петрова" in windows-1251.
    QTest::newRow("windows-1251")
        << QByteArray("Name,Mobile\r\n\xC0\xED\xE4\xF0\xE5\xE9 \xD1\xEF\xE8\xF7\xE0\xEA,0722 111 111\r\n"
                      "\xCE\xEB\xFC\xE3\xE0 \xCF\xE5\xF2\xF0\xEE\xE2\xE0,0744 999 999\r\n")
        << "Fisierul a fost citit ca windows-1251."
        << QByteArrayList{QByteArray::fromStdString(fieldBytes(QStringLiteral("\u0410\u043d\u0434\u0440\u0435\u0439 "
                                                                               "\u0421\u043f\u0438\u0447\u0430\u043a"))),
                          "", "", "0722 111 111", "", ""};
    // The first line is already a person and must not be swallowed as titles. The values decide
    // the columns: the one with @ becomes the e-mail and the number the phone.
    QTest::newRow("no header row")
        << QByteArray("Mihai Stan;0257 444 555;mihai@example.ro\nIoana Pavel;0231 777 888;ioana@example.ro\n")
        << "Fisierul nu are rand de titluri: coloanele au fost citite dupa ce contin."
        << QByteArrayList{"Mihai Stan", "0257 444 555", "mihai@example.ro", "", "", ""};
}

// Imports into an empty book, so the first person is in row 0.
void TestImport::boxSaysHowItWasRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    QFETCH(QByteArrayList, first);
    const QString path = programPath(QStringLiteral("other.csv"));
    writeAll(path, bytes);
    TForm1 &w = open();
    m_dialogs->openAnswer = path;
    control<QAction>(w, "Importa1")->trigger();
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));
    QCOMPARE(w.list()->count(), 2);
    for (int f = 0; f < FieldCount; ++f)
        QCOMPARE(bytesAt(w, 0, f), first[f]);
    QCOMPARE(m_dialogs->informations.size(), 1);
    // The box is split into lines, and contains() on the list looks for a whole line, so the
    // sentence must stand alone and be complete.
    QVERIFY2(m_dialogs->informations[0].split('\n').contains(line), qPrintable(m_dialogs->informations[0]));
}

// A long import shows its progress with Cancel; Cancel, or closing the
// window (as the end of the session does), leaves the list as it was, and
// the close saves it so.
// How the user stops a long import, and what it reads: many rows of a CSV,
// or one card whose note is 20 million characters of another script (each
// written in Latin letters, which is slow).
enum class Stop { Cancel, Escape, CloseByProgram, CloseByWindowSystem };

void TestImport::longImportStopped_data()
{
    // Held as an int and turned back with Stop(stop), so the enum need not be made known to Qt's
    // meta-type system for the test data.
    QTest::addColumn<int>("stop");
    QTest::addColumn<bool>("cjk");
    QTest::newRow("Cancel") << int(Stop::Cancel) << false;
    QTest::newRow("window closed") << int(Stop::CloseByProgram) << false;
    QTest::newRow("window closed by the window system") << int(Stop::CloseByWindowSystem) << false;
    QTest::newRow("Cancel, a huge note in Chinese") << int(Stop::Cancel) << true;
    QTest::newRow("Esc, a huge note in Chinese") << int(Stop::Escape) << true;
    QTest::newRow("window closed by the window system, a huge note in Chinese") << int(Stop::CloseByWindowSystem) << true;
}

// Builds a file of about 60 MiB, starts the import and stops it from a timer while trigger() is
// still running. It then checks how fast the import ended and what state the window and the saved
// book are in.
void TestImport::longImportStopped()
{
    QFETCH(int, stop);
    QFETCH(bool, cjk);
    TForm1 &w = open(bookOf({{"Zoe", "1"}}));
    const QString path = m_dir->filePath(cjk ? QStringLiteral("big.vcf") : QStringLiteral("big.csv"));
    {
        // The block around this frees the 60 MiB again before the import starts. The target size
        // stays below the 64 MiB at which a file would be refused instead of read.
        QByteArray bytes;
        bytes.reserve(61 * 1024 * 1024);
        if (cjk) {
            bytes = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Li\r\nTEL:0722 000 000\r\nNOTE:";
            // Six characters of three bytes each in UTF-8, 18 bytes per round. 60 MiB therefore
            // hold about 20.9 million characters in a single note.
            const QByteArray words = QString::fromUtf8("\u4E2D\u6587\u5B57\u7B26\u8BB0\u4E8B").toUtf8();
            while (bytes.size() < 60 * 1024 * 1024)
                bytes += words;
            bytes += "\r\nEND:VCARD\r\n";
        } else {
            bytes = "Name,Phone\n";
            // The current size is part of the name, so no two rows are the same and none can be
            // skipped as identical. A row is about 31 bytes long, so stopping 64 bytes early keeps
            // the file under 60 MiB.
            while (bytes.size() < 60 * 1024 * 1024 - 64)
                bytes += "Persoana " + QByteArray::number(bytes.size()) + ",0722 000 000\n";
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // No waiting time, so that the progress dialog comes up at once and the timer below can find
    // it.
    setImportProgressDelay(0);
    m_dialogs->openAnswer = path;
    bool shown = false;
    QElapsedTimer sinceStop;
    // The dialog leaves the window open to its close: it is not modal.
    std::function<void()> whenShown = [&] {
        // Looks for a visible progress dialog among the top-level windows and, if there is none
        // yet, tries again in 10 ms. This works because the import lets the event loop run. The
        // function has a name of its own type so that it can pass itself to the timer.
        QProgressDialog *progress = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<QProgressDialog *>(top); p && p->isVisible())
                progress = p;
        if (!progress) {
            QTimer::singleShot(10, whenShown);
            return;
        }
        shown = true;
        QVERIFY(!progress->isModal());
        // Started just before the stop action, so the measured time covers handling the click, key
        // or close and the end of the import.
        sinceStop.start();
        switch (Stop(stop)) {
        // The progress dialog has one push button, Cancel, so it is found by type without a name.
        case Stop::Cancel: QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton); break;
        case Stop::Escape: QTest::keyClick(progress, Qt::Key_Escape); break;
        case Stop::CloseByProgram: w.close(); break;
        case Stop::CloseByWindowSystem:
            // The way the close button of the window's frame goes: through
            // the platform's window, which a modal dialog would block.
            w.windowHandle()->close();
            break;
        }
    };
    // Must be set up before the trigger, which does not return until the import has ended.
    QTimer::singleShot(10, whenShown);
    control<QAction>(w, "Importa1")->trigger();
    // Read first thing after the import returns, so that nothing else is counted.
    const qint64 took = sinceStop.elapsed();
    // Put back before the first check, since a failing check leaves the function and would let
    // later tests run without the delay.
    setImportProgressDelay(500);
    // If the import ended without the dialog being seen, nothing was stopped, and the time and the
    // unchanged list would prove nothing.
    QVERIFY(shown);
    qInfo("the import ended %lld ms after it was stopped", took);
    // Half a second here; a loaded machine or a sanitizer build gets more.
    QVERIFY2(took < 3000, qPrintable(QString::number(took)));
    QCOMPARE(w.list()->count(), 1);
    // A stopped import is neither a success nor a failure, so no box of either kind may appear.
    QVERIFY(m_dialogs->informations.isEmpty());
    QVERIFY(m_dialogs->errors.isEmpty());
    if (stop == int(Stop::CloseByProgram) || stop == int(Stop::CloseByWindowSystem)) {
        // The window may still be closing when the import returns, so this waits. The book is
        // looked at only afterwards, because the close writes it: Zoe must be in it and the phone
        // number of the imported rows must not.
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(fileLines(dataPath()).contains("Zoe"));
        QVERIFY(!fileLines(dataPath()).contains("0722 000 000"));
    } else {
        // The window takes input again.
        QVERIFY(control<QAction>(w, "Importa1")->isEnabled());
        QVERIFY(w.centralWidget()->isEnabled());
    }
}

// Pairs a file name with a filter to show which of them decides the format. A known suffix wins,
// in capitals too, and the filter decides when there is no suffix or when .vcf leaves the version
// open.
void TestImport::exportAnswered_data()
{
    QTest::addColumn<QString>("name");
    // Counts from 0 in the filter list checked in the test: 0 is vCard 3.0, 1 is vCard 4.0, 2 is
    // CSV and 3 is LDIF.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("vCard 3.0") << "out.vcf" << 0 << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zoe\r\n");
    QTest::newRow("vCard 4.0") << "out.vcf" << 1 << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Zoe\r\n");
    // The test reads back a file named just "out", so with an answered dialog the name is used as
    // given. Adding the suffix is covered by the test with the real dialog.
    QTest::newRow("CSV filter") << "out" << 2 << QByteArray("Name,Phone,E-mail,Mobile,Address,Note\r\nZoe,1,");
    // The .vcf suffix overrides the CSV filter. As that filter names no vCard version, 3.0 is
    // written.
    QTest::newRow("vCard by suffix, CSV filter") << "out.vcf" << 2 << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\n");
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
    control<QAction>(w, "Exporta1")->trigger();
    QCOMPARE(m_dialogs->replaceRequests.size(), 1);
    QCOMPARE(m_dialogs->replaceRequests[0],
             (QStringList{"Exporta contacte", "vCard 3.0|*.vcf|vCard 4.0|*.vcf|CSV|*.csv|LDIF|*.ldif", QDir::homePath()}));
    const QByteArray written = readAll(programPath(name));
    QVERIFY2(written.startsWith(start), written.constData());
    // Zoe comes before Ana in the book, so an export that sorted by name would fail here.
    QVERIFY(written.indexOf("Zoe") < written.indexOf("Ana"));  // list order
    QVERIFY(m_dialogs->errors.isEmpty());
}

// An export to the book, its backup, lock or sync files, a language file,
// or through a link, is refused with a message, and the file stays.
void TestImport::exportNeverReplacesTheProgramsFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("link");
    QTest::newRow("the book") << "zorbel.ini" << false;
    QTest::newRow("its backup") << "zorbel.ini.bak" << false;
    QTest::newRow("its lock") << "zorbel.ini.lock" << false;
    QTest::newRow("a copy put aside") << "zorbel.ini.unread.2" << false;
    QTest::newRow("the sync state") << "zorbel.sync" << false;
    QTest::newRow("the sync settings") << "zorbel.syncsettings.json" << false;
    QTest::newRow("a language file") << "Lang/English.tlg" << false;
    QTest::newRow("a link to another file") << "elsewhere.vcf" << true;
}

// Puts a file at the chosen path, or a link there, exports onto it and compares the bytes before
// and after.
void TestImport::exportNeverReplacesTheProgramsFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, link);
    // Opened before the files are prepared, so that files the program itself puts there are kept
    // and only absent ones are filled in below.
    TForm1 &w = open(bookOf({{"Zoe", "1"}}));
    QVERIFY(QDir().mkpath(programPath(QStringLiteral("Lang"))));
    QString target = programPath(name);
    if (link) {
        const QString other = programPath(QStringLiteral("other.txt"));
        writeAll(other, "mine");
        QVERIFY(QFile::link(other, target));
        // For the link, the file to watch is the one it points to, since writing through the link
        // would change that one. The export is still given the path of the link.
        target = other;
    } else if (!QFileInfo::exists(target)) {
        writeAll(target, "mine");
    }
    const QByteArray before = readAll(target);
    m_dialogs->replaceAnswer = programPath(name);
    control<QAction>(w, "Exporta1")->trigger();
    QCOMPARE(readAll(target), before);
    QCOMPARE(m_dialogs->warnings.size(), 1);
    // The warning names the path that was chosen. In the link row that is the link, not the file
    // behind it.
    QVERIFY2(m_dialogs->warnings[0].contains(programPath(name)), qPrintable(m_dialogs->warnings[0]));
    QVERIFY(m_dialogs->errors.isEmpty());
}

// The real save dialog: the CSV filter gives a name its suffix, and a file
// that exists is replaced only after a question.
void TestImport::realSaveDialogAsksBeforeReplacing()
{
    // The book is written first because open() is called without one and has to find it on disk.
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
        QCOMPARE(dialog->nameFilters(), (QStringList{"vCard 3.0 (*.vcf)", "vCard 4.0 (*.vcf)", "CSV (*.csv)", "LDIF (*.ldif)"}));
        dialog->selectNameFilter(QStringLiteral("CSV (*.csv)"));
        // selectNameFilter() changes the filter without sending the signal that a choice by the
        // user would send. Emitting it by hand lets whatever is connected to it react, as it must
        // for the suffix to be added.
        emit dialog->filterSelected(QStringLiteral("CSV (*.csv)"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        // Typed without a suffix. The existing contacte.csv can be met only if .csv is added
        // before the dialog checks whether the file exists.
        name->setText(programPath(QStringLiteral("contacte")));
        // The question comes up inside the dialog's own loop.
        QTimer::singleShot(0, [&] {
            // Queued before the Return key is sent, because that key press does not come back
            // until the question has been answered. The wait covers the time until the box is the
            // active modal window.
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        QTest::keyClick(name, Qt::Key_Return);
    });
    control<QAction>(w, "Exporta1")->trigger();
    // The suffix in the question shows that it was asked about the completed name, not about
    // "contacte".
    QVERIFY2(asked.contains(QStringLiteral("contacte.csv")), qPrintable(asked));
    // The old content is gone completely. The row has six columns, so Zoe and 1 are followed by
    // four empty fields, and lines end in CR LF.
    QCOMPARE(readAll(target), QByteArray("Name,Phone,E-mail,Mobile,Address,Note\r\nZoe,1,,,,\r\n"));
}

// The folders in the path do not exist and the export does not create them, so opening the file
// for writing fails and the user is told.
void TestImport::exportFailureIsShown()
{
    TForm1 &w = open();
    m_dialogs->replaceAnswer = programPath(QStringLiteral("no/such/folder/out.vcf"));
    control<QAction>(w, "Exporta1")->trigger();
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY(m_dialogs->errors[0].startsWith(QStringLiteral("Cannot create file ")));
}

// Files named on the command line (or by a later start): each imported with
// its summary box; a bad one is reported and the next still comes.
void TestImport::openedFiles()
{
    TForm1 &w = open(bookOf({{"Zoe", "1"}}));
    const QString letter = elsewherePath(QStringLiteral("letter.txt"));
    writeAll(letter, "Dear Ana,\nsee you.\n");
    // Both calls are made before the event loop runs again, so the second has to line up behind
    // the first rather than replace it or run into it.
    w.openFiles({sample("webmail.csv"), letter});
    w.openFiles({sample("webmail.csv")});
    // Three files give three boxes: two summaries and one error. Waiting for the sum covers
    // imports that run later from the event loop.
    QTRY_COMPARE(m_dialogs->informations.size() + m_dialogs->errors.size(), 3);
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors[0].contains(QLatin1String("nici vCard, nici LDIF, nici CSV")), qPrintable(m_dialogs->errors[0]));
    // The third file is the first one again, so it adds nothing, and the names stay in the order
    // of import.
    QCOMPARE(names(*w.list()), (QStringList{"Zoe", "Mihai Stan", "Ioana Pavel"}));
    QVERIFY(m_dialogs->informations[1].split('\n')[1].endsWith(QStringLiteral(": 2")));  // identical
}

// Not under a dialog that may be working on the list: the import waits.
void TestImport::openedFilesWaitForTheDialog()
{
    TForm1 &w = open(bookOf({{"Zoe", "1"}}));
    // Shown with show() instead of exec(), so the test goes on while the dialog is modal for the
    // whole application.
    QDialog dialog(&w);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
    w.openFiles({sample("webmail.csv")});
    // Gives a queued import its chance to run. The count of 1 right after it shows that it held
    // back and not merely that nothing had been processed yet.
    QCoreApplication::processEvents();
    QCOMPARE(w.list()->count(), 1);
    dialog.close();
    // Closing the dialog is enough to start the waiting import, without another call: Zoe plus the
    // two contacts of the sample make 3.
    QTRY_COMPARE(w.list()->count(), 3);
    QCOMPARE(m_dialogs->informations.size(), 1);
}

// Supplies main() with the application object the windows need. The .moc file has to be included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestImport)
#include "tst_import.moc"
