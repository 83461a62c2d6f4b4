// Language files in the main window: the menu, applying a file to the three
// windows, short and unreadable files, and the language restored at start-up.
#include "core/filterlist.h"
#include "core/phonelist.h"
#include "testsupport.h"
#include "windowtest.h"
#include "ui/about/tabout.h"
#include "ui/add/tform2.h"
#include "ui/download/tdownform.h"
#include "ui/settings/tform3.h"
#include "ui/edits.h"
#include "ui/forms.h"
#include "ui/main/listview.h"
#include "ui/main/tform1.h"
#include "ui/guard.h"
#include "ui/toolkittexts.h"
#include "core/codepage.h"
#include "core/errors.h"
#include "lang/texttable.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QHeaderView>

#include <functional>
#include <sys/stat.h>

using namespace carnetix;
using namespace carnetix::test;

namespace {

// Every target of the text table in the order in which a file is applied.
struct Target {
    // Used in the failure message of applying(), so that a mismatch names the control and not just
    // an index.
    const char *name;
    // Zero-based line of the language file that fills this text. Targets may share a line: 11
    // serves SpeedButton1, Adauga1 and Adauga2, and 0 serves both the window caption and the about
    // box's Label1.
    int line;
    // Reads the text from the live windows at the moment of the call, so one Target can be asked
    // before and after a language is applied.
    std::function<QString(Forms &)> get;
};

// section() returns what stands before the fixed tail of the caption. Without that tail in the
// title it returns the whole title, so a changed tail shows up as a failed comparison in the tests
// that use this.
QString titleName(const TForm1 &w)
{
    return w.windowTitle().section(QStringLiteral(" v.1.2  ..:Vantro 2001:..  www.vantro.ro"), 0, 0);
}

// Goes from a place on screen to the field shown there before asking for the heading. With columns
// moved, place 0 may hold field 5, and the text read is then that of field 5.
QString listHeading(const TForm1 &w, int place)
{
    return w.list()->heading(control<ListView>(w, "ListView1")->header()->logicalIndex(place));
}

std::vector<Target> targetsInOrder()
{
    std::vector<Target> t = {
        {"caption", 0, [](Forms &f) { return titleName(*f.form1); }},
        {"heading at place 0", 1, [](Forms &f) { return listHeading(*f.form1, 0); }},
        {"heading at place 1", 2, [](Forms &f) { return listHeading(*f.form1, 1); }},
        {"heading at place 3", 3, [](Forms &f) { return listHeading(*f.form1, 3); }},
        {"heading at place 4", 4, [](Forms &f) { return listHeading(*f.form1, 4); }},
        {"heading at place 5", 5, [](Forms &f) { return listHeading(*f.form1, 5); }},
        {"heading at place 2", 41, [](Forms &f) { return listHeading(*f.form1, 2); }},
        {"filter heading 0", 1, [](Forms &f) { return f.form1->filterList()->heading(0); }},
        {"filter heading 1", 2, [](Forms &f) { return f.form1->filterList()->heading(1); }},
        {"File1", 6, [](Forms &f) { return control<QMenu>(*f.form1, "File1")->title(); }},
        {"Manager1", 7, [](Forms &f) { return control<QMenu>(*f.form1, "Manager1")->title(); }},
        {"Help1", 8, [](Forms &f) { return control<QMenu>(*f.form1, "Help1")->title(); }},
        {"Salveaza1", 9, [](Forms &f) { return control<QMenu>(*f.form1, "Salveaza1")->title(); }},
        {"Exit1", 10, [](Forms &f) { return control<QAction>(*f.form1, "Exit1")->text(); }},
        {"SpeedButton1", 11, [](Forms &f) { return control<QAbstractButton>(*f.form1, "SpeedButton1")->text(); }},
        {"SpeedButton2", 12, [](Forms &f) { return control<QAbstractButton>(*f.form1, "SpeedButton2")->text(); }},
        {"SpeedButton3", 15, [](Forms &f) { return control<QAbstractButton>(*f.form1, "SpeedButton3")->text(); }},
        {"Adauga1", 11, [](Forms &f) { return control<QAction>(*f.form1, "Adauga1")->text(); }},
        {"Sterge1", 12, [](Forms &f) { return control<QAction>(*f.form1, "Sterge1")->text(); }},
        {"Editeaza1", 13, [](Forms &f) { return control<QAction>(*f.form1, "Editeaza1")->text(); }},
        {"Adauga2", 11, [](Forms &f) { return control<QAction>(*f.form1, "Adauga2")->text(); }},
        {"Sterge2", 12, [](Forms &f) { return control<QAction>(*f.form1, "Sterge2")->text(); }},
        {"Editeaza2", 13, [](Forms &f) { return control<QAction>(*f.form1, "Editeaza2")->text(); }},
        {"Despre1", 14, [](Forms &f) { return control<QAction>(*f.form1, "Despre1")->text(); }},
        {"dialog Label1", 1, [](Forms &f) { return control<QLabel>(*f.form2, "Label1")->text(); }},
        {"dialog Label2", 2, [](Forms &f) { return control<QLabel>(*f.form2, "Label2")->text(); }},
        {"dialog Label3", 3, [](Forms &f) { return control<QLabel>(*f.form2, "Label3")->text(); }},
        {"dialog Label4", 4, [](Forms &f) { return control<QLabel>(*f.form2, "Label4")->text(); }},
        {"dialog Label5", 5, [](Forms &f) { return control<QLabel>(*f.form2, "Label5")->text(); }},
        {"dialog Label9", 41, [](Forms &f) { return control<QLabel>(*f.form2, "Label9")->text(); }},
        {"dialog SpeedButton2", 17, [](Forms &f) { return control<QAbstractButton>(*f.form2, "SpeedButton2")->text(); }},
        {"dialog SpeedButton1", 18, [](Forms &f) { return control<QAbstractButton>(*f.form2, "SpeedButton1")->text(); }},
        {"dialog Button1", 19, [](Forms &f) { return control<QPushButton>(*f.form2, "Button1")->text(); }},
        {"update Label6", 20, [](Forms &f) { return control<QLabel>(*f.form1, "Label6")->text(); }},
    };
    for (int month = 1; month <= 12; ++month)
        t.push_back({"month", 20 + month, [month](Forms &f) { return control<QComboBox>(*f.form2, "ComboBox1")->itemText(month); }});
    const std::vector<Target> rest = {
        {"about Label2", 34, [](Forms &f) { return control<QLabel>(*f.about, "Label2")->text(); }},
        {"about Label4", 35, [](Forms &f) { return control<QLabel>(*f.about, "Label4")->text(); }},
        {"about Label5", 36, [](Forms &f) { return control<QLabel>(*f.about, "Label5")->text(); }},
        {"about Button1", 37, [](Forms &f) { return control<QPushButton>(*f.about, "Button1")->text(); }},
        {"about Label1", 0, [](Forms &f) { return control<QLabel>(*f.about, "Label1")->text(); }},
        {"StatusSuffix", 38, [](Forms &f) { return f.form1->messages().statusSuffix; }},
        {"Limba1", 39, [](Forms &f) { return control<QMenu>(*f.form1, "Limba1")->title(); }},
        {"DeletePrompt", 40, [](Forms &f) { return f.form1->messages().deletePrompt; }},
        {"Update1", 42, [](Forms &f) { return control<QAction>(*f.form1, "Update1")->text(); }},
        {"NotConnectedMsg", 43, [](Forms &f) { return f.form1->messages().notConnected; }},
        {"Acum1", 44, [](Forms &f) { return control<QAction>(*f.form1, "Acum1")->text(); }},
        {"Lafiecare1", 45, [](Forms &f) { return control<QMenu>(*f.form1, "Lafiecare1")->title(); }},
        {"Oprit1", 46, [](Forms &f) { return control<QAction>(*f.form1, "Oprit1")->text(); }},
        {"Sortare1", 47, [](Forms &f) { return control<QMenu>(*f.form1, "Sortare1")->title(); }},
        {"Dupanume1", 48, [](Forms &f) { return control<QAction>(*f.form1, "Dupanume1")->text(); }},
        {"Farasortare1", 49, [](Forms &f) { return control<QAction>(*f.form1, "Farasortare1")->text(); }},
    };
    // The months come between the two lists because they are applied after the update label and
    // before the about box.
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

// Entry i belongs to entry i of targetsInOrder(), which builds the same order on each call. Two
// snapshots can therefore be compared with each other, or index by index with the targets.
QStringList snapshot(Forms &forms)
{
    QStringList texts;
    for (const Target &t : targetsInOrder())
        texts << t.get(forms);
    return texts;
}

// A table whose line i reads "<tag> <i>"; lines 16 and 33 hold what nothing reads.
QByteArray table(int lines, const QByteArray &tag = "t", int extra = 0)
{
    QByteArray out;
    for (int i = 0; i < lines + extra; ++i) {
        if (i == 16 || i == 33)
            out += "ignored & <b>" + QByteArray::number(i) + "</b>";
        else
            out += tag + ' ' + QByteArray::number(i);
        out += "\r\n";
    }
    return out;
}

QString lineText(int line, const QString &tag = QStringLiteral("t"))
{
    return tag + QLatin1Char(' ') + QString::number(line);
}

QString withoutMarks(QString text)
{
    // A doubled "&" stands for a real one, so it is parked as \x01 while the single marks are
    // removed. "Intro && &more" becomes "Intro & more"; removing all of them in one pass would
    // lose the real "&" as well.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QStringLiteral("\x01"), QStringLiteral("&")).trimmed();
}

// Every text the windows show: captions, labels, buttons, tabs, group
// boxes, menus and their items, lists' headings and items, names for a
// screen reader, and the message box the delete command asks.
QStringList shownTexts(Forms &forms)
{
    QStringList out;
    // Texts are stored without access marks and outer blanks, so that the same word with and
    // without an access key compares equal. Empty ones are dropped, as they say nothing about the
    // language.
    const auto add = [&out](const QString &text) {
        const QString t = withoutMarks(text);
        if (!t.isEmpty())
            out << t;
    };
    for (QWidget *top : std::initializer_list<QWidget *>{forms.form1.get(), forms.form2.get(), forms.about.get(),
                                                         forms.down.get(), forms.form3.get()}) {
        // findChildren() descends through all levels but leaves out the widget it is called on, so
        // the window itself is put in front; otherwise its caption would not be collected.
        QList<QWidget *> widgets = top->findChildren<QWidget *>();
        widgets.prepend(top);
        for (QWidget *w : widgets) {
            // Only a window shows its title, so the title of a plain child widget is not
            // collected.
            if (w->isWindow())
                add(w->windowTitle());
            add(w->accessibleName());
            add(w->toolTip());
            if (auto *l = qobject_cast<QLabel *>(w))
                add(l->text());
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                add(b->text());
            if (auto *g = qobject_cast<QGroupBox *>(w))
                add(g->title());
            if (auto *t = qobject_cast<QTabWidget *>(w))
                for (int i = 0; i < t->count(); ++i)
                    add(t->tabText(i));
            if (auto *c = qobject_cast<QComboBox *>(w))
                for (int i = 0; i < c->count(); ++i)
                    add(c->itemText(i));
            // Menus are found as child widgets like the rest. Hidden items are taken too, which is
            // why the unused language items have to be covered by the neutral pattern in
            // everyTextFollowsTheLanguage().
            if (auto *m = qobject_cast<QMenu *>(w)) {
                add(m->title());
                for (QAction *a : m->actions())
                    add(a->text());
            }
            // A view without a model has no headings to ask for and is passed over. A text may be
            // collected more than once, for instance as a menu's title and as its item in the
            // parent menu; the caller removes duplicates from its result.
            if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model())
                for (int c = 0; c < v->model()->columnCount(); ++c)
                    add(v->model()->headerData(c, Qt::Horizontal).toString());
        }
    }
    return out;
}

// Null stands for no mark as well as for more than one. Comparing the result with an expected item
// therefore also proves that this item is the only one checked.
QAction *checkedLanguageItem(const TForm1 &w)
{
    QAction *checked = nullptr;
    for (QAction *a : languageItems(w))
        if (a->isChecked()) {
            if (checked)
                return nullptr;  // two at once would be a fault of its own
            checked = a;
        }
    return checked;
}

} // namespace

// The current directory is elsewhere at start-up: the program moves it.
class TestLanguage : public WindowTest {
    Q_OBJECT

public:
    TestLanguage() : WindowTest({.currentFolder = WindowSetup::Elsewhere}) {}

private:
    static Book entries(int count)
    {
        // Entry 0 is "Name 0" with the number "00". The neutral pattern and the delete question in
        // everyTextFollowsTheLanguage() spell these out, so a change here has to be made there as
        // well. The four remaining fields stay empty.
        Book book;
        for (int i = 0; i < count; ++i)
            book.entries << QList<QByteArray>{"Name " + QByteArray::number(i), "0" + QByteArray::number(i), "",
                                              "", "", ""};
        return book;
    }
    // A phone book whose line 14 reads as written.
    static QByteArray bookWithLanguageLine(const Book &book, const QByteArray &line)
    {
        // The lines of the book end in CR LF. Splitting at the line feed leaves the carriage
        // return on each piece, so the new line has to bring its own before the pieces are joined
        // again. The book must have at least 15 lines, as operator[] does not extend the list.
        QList<QByteArray> lines = book.bytes().split('\n');
        lines[14] = line + '\r';
        return lines.join('\n');
    }

private slots:
    void menuShowsTheFiles_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("no Lang") << QString() << QStringList() << QStringList();
        QTest::newRow("empty Lang") << "Lang" << QStringList() << QStringList();
        QTest::newRow("one file") << "Lang" << QStringList{"Deutsch.tlg"} << QStringList{"Deutsch"};
        // Covers three rules at once: folder and extension are found in any case, a file called
        // just ".tlg" gets an empty caption, and the order ignores case. A plain comparison of
        // characters would put "Zulu" before "b".
        QTest::newRow("named .tlg and upper case") << "LANG" << QStringList{"Zulu.TLG", ".tlg", "b.tlg"}
                                                   << QStringList{"", "b", "Zulu"};
        QStringList many, first20;
        // The numbers are padded to two digits so that the order by name is also the order by
        // number; unpadded, "x10" would come before "x2".
        for (int i = 1; i <= 21; ++i)
            many << QStringLiteral("x%1.tlg").arg(i, 2, 10, QLatin1Char('0'));
        for (int i = 1; i <= 20; ++i)
            first20 << QStringLiteral("x%1").arg(i, 2, 10, QLatin1Char('0'));
        // There are 20 language items, so the file last in order, "x21", is left out of both the
        // menu and languageFiles().
        QTest::newRow("21 files") << "Lang" << many << first20;
    }
    void menuShowsTheFiles()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, files);
        QFETCH(QStringList, captions);
        // The folder and files have to exist before open(), since the menu is compared with what
        // the folder held at that time. An empty name means that no folder is made at all, which
        // differs from the row with an empty "Lang".
        if (!folder.isEmpty())
            QVERIFY(QDir(m_dir->path()).mkdir(folder));
        for (const QString &f : files)
            writeAll(m_dir->filePath(folder + QLatin1Char('/') + f), table(50));
        writeBook(entries(2));

        TForm1 &w = open();
        QVERIFY(m_dialogs->errors.isEmpty());
        QCOMPARE(w.list()->count(), 2);
        // Without a file to choose, the whole language menu is hidden, not shown empty.
        QCOMPARE(control<QMenu>(w, "Limba1")->menuAction()->isVisible(), !captions.isEmpty());
        QCOMPARE(w.languageFiles().size(), captions.size());
        // Goes through all 20 items, not just those in use, because the spare ones must exist,
        // keep their number and stay hidden. With one file, item 1 is visible and items 2 to 20
        // are not.
        for (int n = 1; n <= 20; ++n) {
            QAction *item = languageItem(w, n);
            // The name is "L", the number and a closing "1": item 3 is "L31" and item 12 is
            // "L121".
            QCOMPARE(item->objectName(), QStringLiteral("L") + QString::number(n) + QStringLiteral("1"));
            QCOMPARE(item->data().toInt(), n);
            QCOMPARE(item->isVisible(), n <= captions.size());
            QVERIFY(!item->isChecked());
            if (n <= captions.size()) {
                QCOMPARE(item->text(), captions[n - 1]);
                // Items count from 1 and languageFiles() from 0, so item n belongs to file n - 1.
                // The same shift appears wherever a test expects a file's path in an error
                // message.
                QCOMPARE(QFileInfo(w.languageFiles()[n - 1]).completeBaseName(), captions[n - 1]);
            }
        }
        // Finding files does not choose one: the number stays 0 and the caption stays the built-in
        // one, although the files hold complete tables.
        QCOMPARE(w.langIndex(), 0);
        // Both sides are made canonical because the temporary folder may be reached through a
        // symbolic link, in which case the two spellings of one folder would differ.
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(m_dir->path()).canonicalFilePath());
        QCOMPARE(titleName(w), QStringLiteral("Carnetix"));
    }

    // Applying stops at the first line, in the order of application, that the
    // file lacks; what came before stays, the choice has moved regardless.
    void applying_data()
    {
        QTest::addColumn<int>("lines");
        // The line that is found missing, which is also the number in the error message. With 45
        // lines, numbered 0 to 44, the first one missing is 45.
        QTest::addColumn<int>("stop");  // -1: applied in full
        QTest::newRow("complete") << 50 << -1;
        QTest::newRow("longer") << 80 << -1;
        QTest::newRow("10 000 lines") << 10000 << -1;
        QTest::newRow("49 lines") << 49 << 49;
        QTest::newRow("45 lines") << 45 << 45;
        QTest::newRow("42 lines") << 42 << 42;
        QTest::newRow("41 lines") << 41 << 41;
        QTest::newRow("30 lines") << 30 << 41;
        QTest::newRow("6 lines") << 6 << 41;
        QTest::newRow("5 lines") << 5 << 5;
        QTest::newRow("1 line") << 1 << 1;
        QTest::newRow("empty") << 0 << 0;
    }
    void applying()
    {
        QFETCH(int, lines);
        QFETCH(int, stop);
        // The menu is in order of name, so "a.tlg" is item 1 and "b.tlg" is item 2. The differing
        // tags show for each text which file it came from.
        addLanguage(QStringLiteral("a.tlg"), table(50, "a"));
        addLanguage(QStringLiteral("b.tlg"), table(lines, "b"));
        writeBook(entries(7));
        open();
        Forms &forms = *m_forms;
        TForm1 &w = *forms.form1;
        QCOMPARE(w.statusPanel(0), QStringLiteral("7 numere in baza de date"));

        // Start from a file applied in full, so that what stays is visible.
        languageItem(w, 1)->trigger();
        QVERIFY(m_dialogs->errors.isEmpty());
        const QStringList before = snapshot(forms);
        const QString panelBefore = w.statusPanel(0);
        QCOMPARE(panelBefore, QStringLiteral("7 a 38"));

        languageItem(w, 2)->trigger();
        const QStringList after = snapshot(forms);
        bool stopped = false;
        const std::vector<Target> targets = targetsInOrder();
        for (std::size_t i = 0; i < targets.size(); ++i) {
            stopped = stopped || targets[i].line == stop;
            const QString expected = stopped ? before[qsizetype(i)] : lineText(targets[i].line, "b");
            QVERIFY2(after[qsizetype(i)] == expected,
                     qPrintable(QStringLiteral("%1 (line %2): %3").arg(QLatin1String(targets[i].name))
                                    .arg(targets[i].line).arg(after[qsizetype(i)])));
        }
        QCOMPARE(w.langIndex(), 2);
        QCOMPARE(checkedLanguageItem(w), languageItem(w, 2));
        // The blank item and twelve months are there in either case, so an application that stops
        // must not leave the box empty or half filled.
        QCOMPARE(control<QComboBox>(*forms.form2, "ComboBox1")->count(), 13);
        if (stop < 0) {
            QVERIFY(m_dialogs->errors.isEmpty());
            QCOMPARE(w.statusPanel(0), QStringLiteral("7 b 38"));
            QCOMPARE(control<QComboBox>(*forms.form2, "ComboBox1")->itemText(0), QString());
            // Filling the box anew leaves no month selected; the commands that open the dialog
            // choose one, as textsOfTheDialogs() shows for adding.
            QCOMPARE(control<QComboBox>(*forms.form2, "ComboBox1")->currentIndex(), -1);
        } else {
            QCOMPARE(m_dialogs->errors, QStringList{QStringLiteral("List index out of bounds (%1)").arg(stop)});
            QCOMPARE(w.statusPanel(0), panelBefore);
        }
        QCOMPARE(w.list()->count(), 7);
    }

    void choosingTwoThenOne()
    {
        addLanguage(QStringLiteral("1.tlg"), table(50, "one"));
        addLanguage(QStringLiteral("2.tlg"), table(50, "two"));
        TForm1 &w = open();
        // Neither file holds the built-in texts, so no item carries the mark before the first
        // choice; compare builtInLanguageIsChecked().
        QCOMPARE(checkedLanguageItem(w), nullptr);
        languageItem(w, 2)->trigger();
        QCOMPARE(w.langIndex(), 2);
        QCOMPARE(checkedLanguageItem(w), languageItem(w, 2));
        QCOMPARE(titleName(w), QStringLiteral("two 0"));
        languageItem(w, 1)->trigger();
        QCOMPARE(w.langIndex(), 1);
        QCOMPARE(checkedLanguageItem(w), languageItem(w, 1));
        QVERIFY(!languageItem(w, 2)->isChecked());
        QCOMPARE(titleName(w), QStringLiteral("one 0"));
        QCOMPARE(w.statusPanel(0), QStringLiteral("0 one 38"));
        // The chosen number is what the phone book keeps.
        QVERIFY(w.close());
        QCOMPARE(fileLines(dataPath()).value(14), QByteArray("1"));
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    // A file that cannot be read changes nothing, neither texts nor choice.
    void unreadableFile_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("chosenBefore");
        QTest::newRow("deleted, after a choice") << false << true;
        QTest::newRow("deleted, nothing chosen") << false << false;
        QTest::newRow("a folder, after a choice") << true << true;
        QTest::newRow("a folder, nothing chosen") << true << false;
    }
    void unreadableFile()
    {
        QFETCH(bool, folder);
        QFETCH(bool, chosenBefore);
        addLanguage(QStringLiteral("a.tlg"), table(50, "a"));
        if (folder)
            QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("Lang/b.tlg")));
        else
            addLanguage(QStringLiteral("b.tlg"), table(50, "b"));
        open();
        Forms &forms = *m_forms;
        TForm1 &w = *forms.form1;
        // A folder named like a language file is listed as well; it is refused when it is chosen,
        // not when the menu is built.
        QCOMPARE(w.languageFiles().size(), 2);
        // The file is removed after open(), so its item is still in the menu and can be chosen.
        // Removed earlier, it would have no item to trigger.
        if (!folder)
            QVERIFY(QFile::remove(langPath(QStringLiteral("b.tlg"))));
        if (chosenBefore)
            languageItem(w, 1)->trigger();
        // Taken after the optional first choice, so "unchanged" means the texts of a.tlg in one
        // case and the built-in ones in the other.
        const QStringList before = snapshot(forms);

        languageItem(w, 2)->trigger();
        QCOMPARE(m_dialogs->errors, QStringList{QStringLiteral("Cannot open file ") + w.languageFiles()[1] + '.'});
        QCOMPARE(snapshot(forms), before);
        QCOMPARE(w.langIndex(), chosenBefore ? 1 : 0);
        QCOMPARE(checkedLanguageItem(w), chosenBefore ? languageItem(w, 1) : nullptr);
        QVERIFY(!languageItem(w, 2)->isChecked());
    }

    // Without read permission: like a file that is gone (root reads it anyway).
    void noReadPermission()
    {
        addLanguage(QStringLiteral("a.tlg"), table(50, "a"));
        open();
        Forms &forms = *m_forms;
        TForm1 &w = *forms.form1;
        // The permission is taken away after the menu has been built, so the item is there and the
        // failure comes from reading the file.
        QVERIFY(QFile::setPermissions(langPath(QStringLiteral("a.tlg")), QFileDevice::WriteOwner));
        QFile probe(langPath(QStringLiteral("a.tlg")));
        // Tries the read directly instead of asking for the user's name, which also covers other
        // accounts that may read regardless of permissions.
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("running with rights that read a file without read permission (root)");
        const QStringList before = snapshot(forms);
        languageItem(w, 1)->trigger();
        QCOMPARE(m_dialogs->errors, QStringList{QStringLiteral("Cannot open file ") + w.languageFiles()[0] + '.'});
        QCOMPARE(snapshot(forms), before);
        QCOMPARE(w.langIndex(), 0);
    }

    // What is not a plain file of a sensible size is refused at once: a FIFO
    // would block, /dev/zero never ends, a huge file fills the memory.
    void notAPlainFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo" << " (not a regular file)";
        QTest::newRow("link to /dev/zero") << "zero" << " (not a regular file)";
        QTest::newRow("one byte over 1 MiB") << "large" << " (larger than 1 MiB)";
    }
    void notAPlainFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        addLanguage(QStringLiteral("a.tlg"), table(50, "a"));
        const QString path = langPath(QStringLiteral("b.tlg"));
        if (kind == QLatin1String("fifo")) {
            // Nobody writes to this FIFO, so a plain open for reading would wait forever and the
            // test would hang instead of failing.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            QByteArray bytes = table(50, "b");
            // Fills up with blanks to 1048577 bytes. The first 50 lines stay intact, so the size
            // is the one thing wrong with the file.
            bytes += QByteArray(1024 * 1024 + 1 - bytes.size(), ' ');
            addLanguage(QStringLiteral("b.tlg"), bytes);
        }
        open();
        Forms &forms = *m_forms;
        TForm1 &w = *forms.form1;
        QCOMPARE(w.languageFiles().size(), 2);
        languageItem(w, 1)->trigger();
        const QStringList before = snapshot(forms);

        languageItem(w, 2)->trigger();
        // Here the reason follows the path directly and there is no full stop at the end, unlike
        // the message for a file that cannot be opened.
        QCOMPARE(m_dialogs->errors, QStringList{QStringLiteral("Cannot open file ") + w.languageFiles()[1] + reason});
        QCOMPARE(snapshot(forms), before);
        QCOMPARE(w.langIndex(), 1);
        // A file of exactly the limit is still taken.
        if (kind == QLatin1String("large")) {
            // Cuts off the last blank, which leaves 1048576 bytes, and the limit itself is
            // allowed. The file is changed while the window is open, so this also shows that
            // choosing an item reads the file afresh.
            QVERIFY(QFile::resize(path, 1024 * 1024));
            languageItem(w, 2)->trigger();
            // The one error is still that of the first attempt; the second adds none.
            QCOMPARE(m_dialogs->errors.size(), 1);
            QCOMPARE(w.langIndex(), 2);
        }
    }

    // Binary garbage is applied as far as it has lines; the windows take a
    // good file afterwards.
    void garbageFile_data()
    {
        QTest::addColumn<bool>("nuls");
        QTest::newRow("with NULs") << true;
        QTest::newRow("without NULs") << false;
    }
    void garbageFile()
    {
        QFETCH(bool, nuls);
        QByteArray garbage(256 * 1024, Qt::Uninitialized);
        // Fixed seeds give the same bytes on each run, so a failure can be repeated. The
        // expectations below depend on these bytes: another seed might put the first NUL or the
        // line feeds elsewhere.
        QRandomGenerator rng(nuls ? 7 : 8);
        for (char &c : garbage) {
            c = char(rng.bounded(256));
            // Turns each NUL into 1 and leaves the other bytes as they are, so this row tests
            // arbitrary bytes without a cut in the text.
            if (!nuls && c == 0)
                c = 1;
        }
        addLanguage(QStringLiteral("a.tlg"), table(50, "a"));
        addLanguage(QStringLiteral("b.tlg"), garbage);
        writeBook(entries(7));
        open();
        Forms &forms = *m_forms;
        TForm1 &w = *forms.form1;
        languageItem(w, 1)->trigger();
        const QStringList good = snapshot(forms);

        languageItem(w, 2)->trigger();
        // A NUL early on ends the text within the first lines.
        if (nuls) {
            // The number in the message depends on where the first NUL falls, so just the
            // beginning of the text is compared.
            QCOMPARE(m_dialogs->errors.size(), 1);
            QVERIFY2(m_dialogs->errors[0].startsWith(QLatin1String("List index out of bounds (")),
                     qPrintable(m_dialogs->errors[0]));
        } else {
            // In 262144 random bytes about one in 256 is a line feed, which gives roughly a
            // thousand lines, far more than are needed. The file is therefore applied in full,
            // without an error.
            QVERIFY(m_dialogs->errors.isEmpty());
            QVERIFY(snapshot(forms) != good);
        }
        QCOMPARE(w.langIndex(), 2);
        QCOMPARE(w.list()->count(), 7);

        languageItem(w, 1)->trigger();
        // Applying the good file again must give exactly the earlier texts, which shows that
        // nothing of the garbage remains in any target.
        QCOMPARE(snapshot(forms), good);
        QCOMPARE(w.langIndex(), 1);
    }

    void headingsFollowThePlaceOnScreen()
    {
        addLanguage(QStringLiteral("a.tlg"), table(50));
        TForm1 &w = open();
        QHeaderView *header = control<ListView>(w, "ListView1")->header();
        // moveSection() works with places on screen, so the field number is first turned into its
        // present place. This move gives 5, 0, 1, 2, 3, 4; the next takes field 2 from place 3 to
        // the end, giving 5, 0, 1, 3, 4, 2.
        header->moveSection(header->visualIndex(5), 0);  // note first
        header->moveSection(header->visualIndex(2), 5);  // e-mail last
        const QList<int> fieldsByPlace = {5, 0, 1, 3, 4, 2};
        for (int place = 0; place < 6; ++place)
            QCOMPARE(header->logicalIndex(place), fieldsByPlace[place]);

        languageItem(w, 1)->trigger();
        QVERIFY(m_dialogs->errors.isEmpty());
        const QList<int> lineByPlace = {1, 2, 41, 3, 4, 5};
        for (int place = 0; place < 6; ++place)
            QCOMPARE(w.list()->heading(fieldsByPlace[place]), lineText(lineByPlace[place]));
        QCOMPARE(w.list()->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), lineText(1));
    }

    // Texts are in the code page; "&" marks access keys on the controls.
    void textsOfTheDialogs()
    {
        QByteArray bytes = table(50);
        bytes.replace("t 1\r\n", "&Name \xBA\xFE\r\n");
        bytes.replace("t 34\r\n", "Intro && &more <b>x</b>\r\n");
        bytes.replace("t 18\r\n", "&OK\r\n");
        bytes.replace("t 38\r\n", "numere \xEEn baz\xE3\r\n");
        addLanguage(QStringLiteral("a.tlg"), bytes);
        writeBook(entries(1));
        open();
        Forms &forms = *m_forms;
        TForm1 &w = *forms.form1;
        languageItem(w, 1)->trigger();
        QVERIFY(m_dialogs->errors.isEmpty());
        QCOMPARE(w.statusPanel(0), QString::fromUtf8("1 numere în bază"));
        QCOMPARE(w.list()->heading(0), QString::fromUtf8("&Name şţ"));  // headings show "&" as written

        // The about box, opened from its menu item.
        QString aboutIntro, aboutButton;
        // The menu item opens a modal box, and trigger() does not return until it closes. The work
        // on the box is therefore queued beforehand and runs inside the box's own event loop; the
        // click on Button1 ends that loop. Results go to variables outside and are compared
        // afterwards.
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<Tabout *>(QApplication::activeModalWidget())) {
                aboutIntro = control<QLabel>(*box, "Label2")->text();
                aboutButton = control<QPushButton>(*box, "Button1")->text();
                control<QPushButton>(*box, "Button1")->click();
            }
        });
        control<QAction>(w, "Despre1")->trigger();
        // The about text shows a doubled "&" as one, drops the single mark and shows the tags as
        // typed, since the label is set to plain text.
        QCOMPARE(aboutIntro, QStringLiteral("Intro & more <b>x</b>"));
        QCOMPARE(control<QLabel>(*forms.about, "Label2")->textFormat(), Qt::PlainText);
        QCOMPARE(aboutButton, lineText(37));
        QCOMPARE(control<QLabel>(*forms.about, "Label1")->text(), lineText(0));

        // The entry dialog, opened by the add command: Alt+N goes to the name.
        QString label1, ok;
        // The starting values cannot pass the checks below: a box with entries or without a
        // selection never reports -2. If the dialog does not appear and the lambda returns early,
        // the comparisons fail.
        int months = 0, month = -2;
        QWidget *focusAfterAlt = nullptr;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TForm2 *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            label1 = control<QLabel>(*dialog, "Label1")->text();
            ok = control<QAbstractButton>(*dialog, "SpeedButton1")->text();
            months = control<QComboBox>(*dialog, "ComboBox1")->count();
            month = control<QComboBox>(*dialog, "ComboBox1")->currentIndex();
            // The offscreen platform leaves the closed about box active.
            QApplication::setActiveWindow(dialog);
            // The focus starts in another box, so that finding it in Edit1 afterwards proves that
            // Alt+N moved it there.
            control<QLineEdit>(*dialog, "Edit2")->setFocus();
            QTest::keyClick(control<QLineEdit>(*dialog, "Edit2"), Qt::Key_N, Qt::AltModifier);
            // Read while the dialog is still open, as the click in the next line closes it. The
            // list still has one entry afterwards, so Button1 leaves without adding.
            focusAfterAlt = dialog->focusWidget();
            control<QPushButton>(*dialog, "Button1")->click();
        });
        control<QAbstractButton>(w, "SpeedButton1")->click();
        QCOMPARE(label1, QString::fromUtf8("&Name şţ"));
        QCOMPARE(ok, QStringLiteral("&OK"));
        QCOMPARE(months, 13);
        QCOMPARE(month, 0);  // the add command chooses "no month"
        QCOMPARE(focusAfterAlt, control<QLineEdit>(*forms.form2, "Edit1"));
        QCOMPARE(control<QComboBox>(*forms.form2, "ComboBox1")->itemText(12), lineText(32));
        QCOMPARE(w.list()->count(), 1);
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    // Line 14 of the phone book applies a language before the entries are
    // read; whatever goes wrong, the entries are loaded.
    void restoring_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("files");
        // For the short file this is 2 although an error is expected, because the choice moves
        // even when applying stops part of the way.
        QTest::addColumn<int>("applied");  // item carrying the check mark, 0: none
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("0") << QByteArray("0") << 3 << 0 << QString() << QByteArray("0");
        // A number below zero counts as no language: there is no message, and it is written back
        // as it was read.
        QTest::newRow("negative") << QByteArray("-2") << 3 << 0 << QString() << QByteArray("-2");
        QTest::newRow("3 of three") << QByteArray("3") << 3 << 3 << QString() << QByteArray("3");
        QTest::newRow("4 of three") << QByteArray("4") << 3 << 0
                                    << "The saved language number 4 is not available." << QByteArray("4");
        QTest::newRow("no files") << QByteArray("1") << 0 << 0
                                  << "The saved language number 1 is not available." << QByteArray("1");
        QTest::newRow("above 20") << QByteArray("21") << 3 << 0
                                  << "The saved language number 21 is not available." << QByteArray("21");
        // There is a third file, yet "03" does not choose it. The message and the saved line both
        // carry the plain number 3, so the leading zero is lost on saving.
        QTest::newRow("03 names no item") << QByteArray("03") << 3 << 0
                                          << "The saved language number 3 is not available." << QByteArray("3");
        QTest::newRow("short file") << QByteArray("2") << 3 << 2 << "List index out of bounds (41)"
                                    << QByteArray("2");
        // Holds just the beginning of the message, since the path is known only at run time;
        // restoring() adds the path and the full stop.
        QTest::newRow("unreadable file") << QByteArray("1") << 3 << 0 << "Cannot open file " << QByteArray("1");
    }
    void restoring()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, files);
        QFETCH(int, applied);
        QFETCH(QString, error);
        QFETCH(QByteArray, written);
        // The text of the expected error also decides how the files are laid out: "Cannot open"
        // turns file 1 into a folder, and "List" cuts file 2 to 20 lines. Rewording these rows
        // would change what is tested.
        const bool unreadable = error.startsWith(QStringLiteral("Cannot open"));
        for (int n = 1; n <= files; ++n) {
            const QByteArray tag = "f" + QByteArray::number(n);
            const QString name = QStringLiteral("%1.tlg").arg(n);
            if (n == 1 && unreadable)
                QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("Lang/") + name));
            else
                addLanguage(name, table(error.startsWith(QStringLiteral("List")) && n == 2 ? 20 : 50, tag));
        }
        const Book book = entries(3);
        // The book has to be in place before open(), because the language is restored at start-up.
        writeAll(dataPath(), bookWithLanguageLine(book, line));

        TForm1 &w = open();
        if (error.isEmpty())
            QCOMPARE(m_dialogs->errors, QStringList());
        else if (unreadable)
            QCOMPARE(m_dialogs->errors, QStringList{error + w.languageFiles()[0] + '.'});
        else
            QCOMPARE(m_dialogs->errors, QStringList{error});
        QCOMPARE(w.list()->count(), 3);
        QCOMPARE(w.list()->selectedRow(), 0);
        QCOMPARE(checkedLanguageItem(w), applied ? languageItem(w, applied) : nullptr);
        QCOMPARE(titleName(w), applied ? QStringLiteral("f%1 0").arg(applied) : QStringLiteral("Carnetix"));
        // The panel counts the entries read after the language.
        const QString suffix = applied && error.isEmpty() ? QStringLiteral("f3 38")
                                                          : QStringLiteral("numere in baza de date");
        QCOMPARE(w.statusPanel(0), QStringLiteral("3 ") + suffix);

        QVERIFY(w.close());
        const QList<QByteArray> saved = fileLines(dataPath());
        // The number is kept even if the language was not available, so the choice holds again
        // once the file is back.
        QCOMPARE(saved.value(14), written);
        QCOMPARE(saved.size(), bookFileLines(3));
    }

    // The files the program ships apply in full.
    void bundledFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("january");
        QTest::newRow("English") << "English.tlg" << "numbers in the database" << "January [01]";
        QTest::newRow("Romana") << "Romana.tlg" << "numere in baza de date" << "Ianuarie [01]";
    }
    void bundledFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QFETCH(QString, january);
        // The build lays them out beside the program.
        const QString shipped = QFileInfo(QStringLiteral(CARNETIX_EXE)).dir().filePath(QStringLiteral("Lang/") + name);
        const QByteArray bytes = readAll(shipped);
        // Checked before the comparison below: if both files were missing, two empty arrays would
        // compare equal and the test would go on with nothing.
        QVERIFY2(!bytes.isEmpty(), qPrintable(shipped));
        QCOMPARE(bytes, readAll(QStringLiteral(CARNETIX_LANG_DATA "/") + name));
        addLanguage(name, bytes);
        writeBook(entries(2));

        open();
        Forms &forms = *m_forms;
        TForm1 &w = *forms.form1;
        languageItem(w, 1)->trigger();
        QVERIFY(m_dialogs->errors.isEmpty());
        QCOMPARE(w.langIndex(), 1);
        QCOMPARE(w.statusPanel(0), QStringLiteral("2 ") + suffix);
        QCOMPARE(control<QComboBox>(*forms.form2, "ComboBox1")->itemText(1), january);
        // In both shipped files the caption line is the program's name, so the title is the same
        // as with the built-in texts.
        QCOMPARE(titleName(w), QStringLiteral("Carnetix"));
        QVERIFY(!w.messages().deletePrompt.isEmpty());
        QVERIFY(w.messages().notConnected.contains(QStringLiteral("www.vantro.ro")));
    }

    // With a language file that has every line, no text the program shows
    // stays in its built-in Romanian: the windows, the menus, the settings
    // dialog, the message boxes and the faults.
    void everyTextFollowsTheLanguage()
    {
        const QByteArray english = readAll(QStringLiteral(CARNETIX_LANG_DATA "/English.tlg"));
        addLanguage(QStringLiteral("English.tlg"), english);
        writeBook(entries(1));
        open();
        Forms &forms = *m_forms;
        TForm1 &w = *forms.form1;
        // Collected before the language is applied; a text found both here and in the second
        // collection is a candidate for one that was not translated.
        const QStringList builtIn = shownTexts(forms);
        languageItem(w, 1)->trigger();
        QVERIFY(m_dialogs->errors.isEmpty());
        const QStringList shown = shownTexts(forms);

        // A text that is a line of the English file is right even if the built-in texts contain
        // the same word. The lines go through the same cleaning as the shown texts, or marks and
        // carriage returns would keep them apart.
        QSet<QString> englishLines;
        for (const QByteArray &line : english.split('\n'))
            englishLines << withoutMarks(decodeText(line.trimmed().toStdString()));
        // The same in every language: names, numbers, the language files'
        // names, what the design keeps in English (the update panel, the
        // download window) and the toolkit's own names of its scroll buttons.
        static const QRegularExpression neutral(QStringLiteral(
            "^(Carnetix.*|v\\. 1\\.2|www\\.vantro\\.ro|4-07-2001|-|L?\\d+|\\d+ min\\.|Errvox\\.\\.\\.|Ok|"
            "Updating\\.\\.\\.|Connecting to host\\.\\.\\.|Current version: 1\\.2|Downloading.*|Total Size:|"
            "Downloaded:|Name 0 - 00|English|Scroll Left|Scroll Right)$"));
        // What is left was shown before and after the change, is not a line of the English file
        // and does not match the neutral pattern. Joined into the failure message, it names the
        // texts that still have to be translated.
        QStringList left;
        for (const QString &text : shown)
            if (builtIn.contains(text) && !englishLines.contains(text) && !neutral.match(text).hasMatch())
                left << text;
        left.removeDuplicates();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(" | "))));
        // The dialogs opened after the change say it too.
        QVERIFY(shown.contains(QStringLiteral("Program settings")));
        QCOMPARE(forms.about->windowTitle(), QStringLiteral("About this program"));

        // The question is answered with no, so it is recorded and the entry stays.
        m_dialogs->answer = false;
        control<QAbstractButton>(w, "SpeedButton2")->click();
        QCOMPARE(m_dialogs->questions, QStringList{QStringLiteral("Do you really want to delete the entry \"Name 0\" ?")});
        showFault(FileCreateError(QStringLiteral("/p/zorbel.ini"), QStringLiteral("Disk full")));
        // showFault() closes the sentence with a full stop; faultText() gives the same words
        // without one, as the next test shows.
        QCOMPARE(m_dialogs->errors, QStringList{QStringLiteral("Cannot create file /p/zorbel.ini. Disk full.")});
    }

    // A failed save is worded by the language applied; a file without the
    // line keeps the built-in text.
    void cannotCreateFollowsTheLanguage()
    {
        // The search text is built from the constant, so the test still finds the right line if
        // its number changes. In the new line %1 takes the path, and the reason is added after it.
        QByteArray lines = table(TextLine::End);
        lines.replace("t " + QByteArray::number(TextLine::CannotCreateFile) + "\r\n", "Nu pot crea %1\r\n");
        addLanguage(QStringLiteral("a.tlg"), lines);
        addLanguage(QStringLiteral("b.tlg"), table(TextLine::Count));
        TForm1 &w = open();
        const FileCreateError fault(QStringLiteral("/p/zorbel.ini"), QStringLiteral("Disk full"));
        QCOMPARE(faultText(fault), QStringLiteral("Cannot create file /p/zorbel.ini. Disk full"));
        languageItem(w, 1)->trigger();
        QCOMPARE(faultText(fault), QStringLiteral("Nu pot crea /p/zorbel.ini. Disk full"));
        // Chosen after a.tlg on purpose: a line missing here must bring back the built-in words
        // and not leave those of the previous language.
        languageItem(w, 2)->trigger();
        QCOMPARE(faultText(fault), QStringLiteral("Cannot create file /p/zorbel.ini. Disk full"));
    }

    // The toolkit's own buttons and menus speak the language too: the
    // built-in texts are Romanian.
    void toolkitTexts()
    {
        addLanguage(QStringLiteral("English.tlg"), readAll(QStringLiteral(CARNETIX_LANG_DATA "/English.tlg")));
        TForm1 &w = open();
        const auto buttons = [] {
            // The box is built anew on each call and never shown. It takes its button texts when
            // the buttons are made, so an old box could not show the change of language.
            QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
            return QStringList{box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text()};
        };
        const auto editMenu = [] {
            QLineEdit edit;
            // The caller owns this menu. It is declared after the line edit and so is destroyed
            // before it, while its parent still exists.
            std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
            QStringList texts;
            for (QAction *a : menu->actions())
                if (!a->isSeparator())
                    texts << a->text().section(QLatin1Char('\t'), 0, 0);  // less the short-cut
            return texts;
        };
        QCOMPARE(buttons(), (QStringList{QStringLiteral("&Da"), QStringLiteral("&Nu")}));
        QVERIFY2(editMenu().contains(QStringLiteral("&Copiaza")), qPrintable(editMenu().join('|')));
        QVERIFY2(editMenu().contains(QStringLiteral("Selecteaza tot")), qPrintable(editMenu().join('|')));
        languageItem(w, 1)->trigger();
        QCOMPARE(buttons(), (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
        QVERIFY2(editMenu().contains(QStringLiteral("&Copy")), qPrintable(editMenu().join('|')));
    }

    // The locale line names a file in the toolkit's folder: only a plain
    // locale is taken.
    void localeNames_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("taken");
        QTest::newRow("ro") << "ro" << true;
        QTest::newRow("pt_BR") << "pt_BR" << true;
        // Three letters are allowed as well as two, and a country part after an underscore.
        QTest::newRow("fil") << "fil" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("path") << "../../tmp/x" << false;
        QTest::newRow("slash") << "de/x" << false;
        QTest::newRow("upper") << "DE" << false;
    }
    void localeNames()
    {
        QFETCH(QString, locale);
        QFETCH(bool, taken);
        QCOMPARE(isLocaleName(locale), taken);
    }

    // While the built-in texts show, the file that holds them carries the
    // check mark; another language applied takes it.
    void builtInLanguageIsChecked_data()
    {
        QTest::addColumn<bool>("book");
        QTest::addColumn<QByteArray>("langLine");
        QTest::addColumn<QString>("checked");
        // Without a phone book there is no line to write; the empty value also reads as 0 in the
        // comparison of the index below.
        QTest::newRow("first start") << false << QByteArray() << "Romana";
        QTest::newRow("built-in texts saved") << true << QByteArray("0") << "Romana";
        // The files are in order of name, so English is number 1 and Romana number 2.
        QTest::newRow("English saved") << true << QByteArray("1") << "English";
    }
    void builtInLanguageIsChecked()
    {
        QFETCH(bool, book);
        QFETCH(QByteArray, langLine);
        QFETCH(QString, checked);
        for (const char *name : {"English.tlg", "Romana.tlg"})
            addLanguage(QString::fromLatin1(name), readAll(QStringLiteral(CARNETIX_LANG_DATA "/") + QLatin1String(name)));
        if (book)
            writeAll(dataPath(), bookWithLanguageLine(entries(2), langLine));
        TForm1 &w = open();
        QVERIFY(m_dialogs->errors.isEmpty());
        QAction *mark = checkedLanguageItem(w);
        QVERIFY(mark);
        QCOMPARE(mark->text(), checked);
        // The mark does not mean that the file was chosen: with the built-in texts Romana is
        // checked, yet the number stays 0 and not 2.
        QCOMPARE(w.langIndex(), langLine.toInt());
        if (checked == QLatin1String("Romana"))
            QCOMPARE(control<QMenu>(w, "Setari1")->title(), TextTable::builtIn(TextLine::SettingsMenu));
    }
};

// Supplies main() with an application object and runs each private slot as a test, once per row
// where a slot of the same name ending in _data provides them. The class is declared in this
// source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
