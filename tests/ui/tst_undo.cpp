// Undo and redo in the main window: the keys in every control, the Manager
// menu's items and their names, and each kind of change through its own
// window path.
#include "core/phonelist.h"
#include "windowtest.h"
#include "ui/add/tform2.h"
#include "ui/edits.h"
#include "ui/main/listview.h"
#include "ui/undo/listhistory.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace carnetix;
using namespace carnetix::test;

namespace {

// Gives the centre of a row's first column in the coordinates of the list's viewport, because
// visualRect works in those. A mouse event at this point must therefore go to viewport(), not to
// the list itself.
QPoint rowPoint(TForm1 &w, int row)
{
    return control<ListView>(w, "ListView1")->visualRect(w.list()->index(row, 0)).center();
}

// One value for each change that make() can carry out. The values also serve as a test table
// column, so they need the metatype declaration below.
enum class Change { Add, Edit, Delete, Move, Sort, Import };

} // namespace

// Lets a test row hold a Change and QFETCH read it back. The macro specialises a Qt template, so
// it stands at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Change)

class TestUndo : public WindowTest {
    Q_OBJECT

private:
    // Makes the change the way a user does.
    void make(TForm1 &w, Change change)
    {
        switch (change) {
        case Change::Add:
        case Change::Edit:
            // The steps are armed before the key is sent, because the key opens a modal dialog and
            // keyClick does not return until that dialog is closed. Armed afterwards, they would
            // never run.
            whenModal([](QWidget *) {
                // The text goes to whichever field has the keyboard when the dialog opens, and
                // Return accepts it. The caller only needs the rows to differ afterwards.
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Nou"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            QTest::keyClick(control<ListView>(w, "ListView1"), change == Change::Add ? Qt::Key_Insert : Qt::Key_E, 
                            change == Change::Add ? Qt::NoModifier : Qt::ControlModifier);
            break;
        case Change::Delete:
            // No modal steps are needed here: m_dialogs stands in for the question box and answers
            // it at once.
            QTest::keyClick(control<ListView>(w, "ListView1"), Qt::Key_Delete);
            break;
        case Change::Move: {
            QWidget *vp = control<ListView>(w, "ListView1")->viewport();
            // Drags row 1 down to row 3 one pixel at a time with x held still, so the list sees a
            // continuous drag, not a single jump. Events go to the viewport, which rowPoint's
            // coordinates refer to.
            QTest::mousePress(vp, Qt::LeftButton, {}, rowPoint(w, 1));
            for (int y = rowPoint(w, 1).y(); y <= rowPoint(w, 3).y(); ++y)
                QTest::mouseMove(vp, QPoint(rowPoint(w, 1).x(), y));
            QTest::mouseRelease(vp, Qt::LeftButton, {}, rowPoint(w, 3));
            break;
        }
        case Change::Sort:
            // Clicks five pixels inside the phone column's header. sectionViewportPosition allows
            // for sideways scrolling, so the click lands on that section wherever it is drawn.
            QTest::mouseClick(control<ListView>(w, "ListView1")->header()->viewport(), Qt::LeftButton, {},
                              QPoint(control<ListView>(w, "ListView1")->header()->sectionViewportPosition(FieldPhone) + 5, 5));
            break;
        case Change::Import:
            // Two cards in one file: undoing the import must take both entries away in a single
            // step.
            writeAll(programPath(QStringLiteral("in.vcf")),
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ion\r\nTEL:5\r\nEND:VCARD\r\n"
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zeno\r\nTEL:6\r\nEND:VCARD\r\n");
            // Stands for the file the user would pick; it has to be set before the action runs.
            m_dialogs->openAnswer = programPath(QStringLiteral("in.vcf"));
            control<QAction>(w, "Importa1")->trigger();
            break;
        }
    }

    // Reads the rows from the list's data, not from the view, as "name/phone" in list order, such
    // as "Ana/4". Comparing two results therefore catches a changed order as well as a changed
    // name or phone.
    static QStringList rows(TForm1 &w)
    {
        QStringList out;
        for (int r = 0; r < w.list()->count(); ++r)
            out << QString::fromLatin1(w.list()->field(r, FieldName)) + QLatin1Char('/')
                       + QString::fromLatin1(w.list()->field(r, FieldPhone));
        return out;
    }

private slots:
    // Type-ahead, Del, yes, then the undo key in the box that has the
    // keyboard: the entry is back at its place and selected; the redo keys
    // take it away again. The boxes keep their text.
    void keysWorkInEveryControl_data()
    {
        QTest::addColumn<QString>("controlName");
        // Modifiers and key are kept as plain ints and cast back to Qt's types when the redo key
        // is sent.
        QTest::addColumn<int>("redoModifiers");
        QTest::addColumn<int>("redoKey");
        QTest::newRow("search box, Ctrl+Y") << "Edit1" << int(Qt::ControlModifier) << int(Qt::Key_Y);
        QTest::newRow("search box, Ctrl+Shift+Z")
            << "Edit1" << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_Z);
        QTest::newRow("filter box") << "Edit2" << int(Qt::ControlModifier) << int(Qt::Key_Y);
        QTest::newRow("list") << "ListView1" << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_Z);
        QTest::newRow("filter pane") << "ListView3" << int(Qt::ControlModifier) << int(Qt::Key_Y);
    }

    void keysWorkInEveryControl()
    {
        QFETCH(QString, controlName);
        QFETCH(int, redoModifiers);
        QFETCH(int, redoKey);
        TForm1 &w = open(bookOf({{"Ana"}, {"Bogdan"}, {"Cornel"}, {"Dan"}}));
        control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("n"));  // the pane is up, for its row
        QWidget *box = w.findChild<QWidget *>(controlName);
        QVERIFY(box);
        control<QLineEdit>(w, "Edit1")->setFocus();
        typeText(control<QLineEdit>(w, "Edit1"), QStringLiteral("co"));
        // Typing "co" has selected Cornel, at row 2, and that is the entry the Delete key will
        // remove.
        QCOMPARE(w.list()->selectedRow(), 2);
        box->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), box);
        // Taken after the focus has moved and compared after both undo and redo. A line edit has
        // its own undo on Ctrl+Z, so unchanged text shows that the key went to the list's history
        // instead.
        const QString typed = control<QLineEdit>(w, "Edit1")->text();
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(m_dialogs->questions.size(), 1);
        QCOMPARE(names(*w.list()), (QStringList{"Ana", "Bogdan", "Dan"}));

        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(names(*w.list()), (QStringList{"Ana", "Bogdan", "Cornel", "Dan"}));
        QCOMPARE(w.list()->selectedRow(), 2);
        QCOMPARE(w.statusPanel(0), QStringLiteral("4 numere in baza de date"));
        QCOMPARE(control<QLineEdit>(w, "Edit1")->text(), typed);

        QTest::keyClick(box, Qt::Key(redoKey), Qt::KeyboardModifiers(redoModifiers));
        QCOMPARE(names(*w.list()), (QStringList{"Ana", "Bogdan", "Dan"}));
        // Row 2 is now Dan, who moved up from row 3 when Cornel went away again.
        QCOMPARE(w.list()->selectedRow(), 2);
        QCOMPARE(control<QLineEdit>(w, "Edit1")->text(), typed);
    }

    // The same with the real question box answered by its button, as a
    // user does: the undo key in the search box brings the entry back.
    void undoAfterTheRealQuestion()
    {
        m_dialogs.reset();  // the real boxes
        TForm1 &w = open(bookOf({{"Ana"}, {"Bogdan"}, {"Cornel"}}));
        control<QLineEdit>(w, "Edit1")->setFocus();
        typeText(control<QLineEdit>(w, "Edit1"), QStringLiteral("co"));
        ShownBox shown;
        // Armed before the key, since the box blocks keyClick. The steps write into shown by
        // reference, so it has to live until the box is answered.
        whenMessageBox(shown, QMessageBox::Yes);
        QTest::keyClick(control<QLineEdit>(w, "Edit1"), Qt::Key_Delete);
        QCOMPARE(names(*w.list()), (QStringList{"Ana", "Bogdan"}));
        w.activateWindow();  // as the window manager does once the box is gone
        QTRY_VERIFY(w.isActiveWindow());
        QTest::keyClick(control<QLineEdit>(w, "Edit1"), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(names(*w.list()), (QStringList{"Ana", "Bogdan", "Cornel"}));
        QCOMPARE(control<QLineEdit>(w, "Edit1")->text(), QStringLiteral("co"));
    }

    // Each change is one step, named in the Manager menu; undo gives the
    // rows back as they were, redo as the change left them.
    void everyChangeIsOneNamedStep_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("name");
        QTest::newRow("add") << Change::Add << "adaugarea";
        QTest::newRow("edit") << Change::Edit << "editarea";
        QTest::newRow("delete") << Change::Delete << "stergerea";
        QTest::newRow("move") << Change::Move << "mutarea";
        QTest::newRow("sort") << Change::Sort << "sortarea";
        QTest::newRow("import") << Change::Import << "importul";
    }

    void everyChangeIsOneNamedStep()
    {
        QFETCH(Change, change);
        QFETCH(QString, name);
        // Names rise while phones fall, so sorting by phone is certain to change the order;
        // sorting by name would leave the rows as they are.
        TForm1 &w = open(bookOf({{"Ana", "4"}, {"Bogdan", "3"}, {"Cornel", "2"}, {"Dan", "1"}}));
        // Edit and delete act on this row, and undo is expected to bring the selection back to it.
        w.list()->selectRow(1);
        // Opening a book and selecting a row are not steps: both items start disabled, with no
        // change named.
        QVERIFY(!control<QAction>(w, "Anuleaza1")->isEnabled());
        QVERIFY(!control<QAction>(w, "Refa1")->isEnabled());
        QCOMPARE(control<QAction>(w, "Anuleaza1")->text(), QStringLiteral("A&nuleaza"));
        QVERIFY(control<QMenu>(w, "Manager1")->actions().contains(control<QAction>(w, "Anuleaza1")));
        QVERIFY(control<QMenu>(w, "Manager1")->actions().contains(control<QAction>(w, "Refa1")));
        const QStringList before = rows(w);

        make(w, change);
        const QStringList after = rows(w);
        // Without this, a change that did nothing would let the comparison after undo pass.
        QVERIFY(after != before);
        QCOMPARE(control<QAction>(w, "Anuleaza1")->text(), QStringLiteral("A&nuleaza ") + name);
        QVERIFY(control<QAction>(w, "Anuleaza1")->isEnabled());

        control<QMenu>(w, "Manager1")->show();  // the items as the menu shows them
        // trigger() does nothing on a disabled action, so the items must already be enabled when
        // they are used here.
        control<QAction>(w, "Anuleaza1")->trigger();
        QCOMPARE(rows(w), before);
        QCOMPARE(w.list()->selectedRow(), 1);
        // One undo has emptied the history, so the change was a single step, even for a move made
        // of many mouse events or an import of two cards.
        QVERIFY(!control<QAction>(w, "Anuleaza1")->isEnabled());
        QCOMPARE(control<QAction>(w, "Refa1")->text(), QStringLiteral("&Refa ") + name);
        control<QAction>(w, "Refa1")->trigger();
        QCOMPARE(rows(w), after);
        QVERIFY(!control<QAction>(w, "Refa1")->isEnabled());
        control<QMenu>(w, "Manager1")->hide();
    }

    // A save keeps the history; a new change drops the steps undone.
    void historyOutlivesASave()
    {
        TForm1 &w = open(bookOf({{"Ana"}, {"Bogdan"}, {"Cornel"}}));
        // Deletes Ana, then Bogdan, who has moved up to row 0; only Cornel is left.
        for (int i = 0; i < 2; ++i) {
            w.list()->selectRow(0);
            QTest::keyClick(control<ListView>(w, "ListView1"), Qt::Key_Delete);
        }
        control<QAction>(w, "Acum1")->trigger();
        // Shows that the save really reached the file before the history is tested.
        QCOMPARE(fileLines(dataPath()).count("Cornel"), 1);
        QVERIFY(control<QAction>(w, "Anuleaza1")->isEnabled());
        // Steps come back in reverse order: Bogdan first, then Ana.
        control<QAction>(w, "Anuleaza1")->trigger();
        control<QAction>(w, "Anuleaza1")->trigger();
        QCOMPARE(names(*w.list()), (QStringList{"Ana", "Bogdan", "Cornel"}));
        QVERIFY(!control<QAction>(w, "Anuleaza1")->isEnabled());
        // Takes Ana away again and leaves Bogdan's deletion still to be redone. The new deletion
        // below must drop that waiting step.
        control<QAction>(w, "Refa1")->trigger();
        QCOMPARE(names(*w.list()), (QStringList{"Bogdan", "Cornel"}));
        w.list()->selectRow(0);
        QTest::keyClick(control<ListView>(w, "ListView1"), Qt::Key_Delete);
        QVERIFY(!control<QAction>(w, "Refa1")->isEnabled());
        QCOMPARE(control<QAction>(w, "Anuleaza1")->text(), QStringLiteral("A&nuleaza stergerea"));
    }

    // Undone far below the first screen, the entry comes back into view.
    void undoShowsTheRestoredRow()
    {
        Book book;
        // Names run from n1000 to n1299, so the number is always the row plus 1000 and row 250
        // holds n1250.
        for (int i = 0; i < 300; ++i)
            book.entries << QList<QByteArray>{"n" + QByteArray::number(1000 + i), "", "", "", "", ""};
        TForm1 &w = open(book);
        w.list()->selectRow(250);
        QTest::keyClick(control<ListView>(w, "ListView1"), Qt::Key_Delete);
        // Puts row 250 out of view, so it can only be visible later if undo itself scrolls to it.
        control<ListView>(w, "ListView1")->scrollToTop();
        QTest::keyClick(control<ListView>(w, "ListView1"), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.list()->field(250, FieldName), std::string_view("n1250"));
        const QRect shown = control<ListView>(w, "ListView1")->visualRect(w.list()->index(250, 0));
        // The whole cell must lie inside the viewport; a row cut off at the edge does not count.
        QVERIFY(control<ListView>(w, "ListView1")->viewport()->rect().contains(shown));
        QCOMPARE(control<ListView>(w, "ListView1")->currentIndex().row(), 250);
    }
};

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
