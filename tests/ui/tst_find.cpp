// Finding, filtering and ordering in the main window.
#include "core/codepage.h"
#include "core/filterlist.h"
#include "core/phonelist.h"
#include "windowtest.h"
#include "ui/edits.h"
#include "ui/forms.h"
#include "ui/icons.h"
#include "ui/main/listview.h"
#include "ui/main/panesplitter.h"
#include "ui/main/tform1.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace carnetix;
using namespace carnetix::test;

// Runs the main window with real key, mouse and text input and checks what its search box, filter
// pane, column header, row dragging and status bar do. A test opens the window on a small book,
// works controls found by object name, then compares the main list model, the filter pane's model,
// the status panels or the titles of the dialogs that opened. The filter pane catches up with list
// changes only once events run, so checks on a refreshed pane wait with QTRY macros, while checks
// on a stale one must come before any waiting. A handler for a modal dialog has to be set before
// the click or key that opens it.
class TestFind : public WindowTest {
    Q_OBJECT

private:
    // Centre of a row's name cell, in the list's viewport.
    static QPoint rowPoint(TForm1 &w, int row)
    {
        // The rectangle depends on the current scroll position and is in viewport coordinates, so
        // mouse events go to viewport() and the point has to be asked for again after a scroll.
        return control<ListView>(w, "ListView1")->visualRect(w.list()->index(row, 0)).center();
    }
    // The same in the filter pane.
    static QPoint paneRowPoint(TForm1 &w, int row)
    {
        // The row counts in the pane's own order, which differs from the main list's: in
        // filterPaneByKeyboard Bogdan is pane row 0 but main row 2.
        return control<ListView>(w, "ListView3")->visualRect(w.filterList()->index(row, 0)).center();
    }
    // The pane's names, in its order, joined by "|".
    static QString paneNames(TForm1 &w)
    {
        // One string holds content, order and number of rows, so a single comparison covers all
        // three. An empty pane gives an empty string.
        QStringList out;
        for (int r = 0; r < w.filterList()->rowCount(); ++r)
            out << decodeText(w.filterList()->name(r));
        return out.join(QLatin1Char('|'));
    }
    // Reads the selection and not the current index, since a view can have a current row that is
    // not selected. Gives -1 when nothing is selected.
    static int selectedPaneRow(TForm1 &w)
    {
        const QModelIndexList rows = control<ListView>(w, "ListView3")->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    // "Ok" in the entry dialog, opened by the window's button, with boxes filled.
    static void throughDialog(TForm1 &w, const char *button, const QList<QPair<const char *, QString>> &boxes)
    {
        // Set before the click below, because that click opens the modal dialog and the handler
        // has to fill and close it from inside. The list is captured by value, so the handler has
        // its own copy.
        whenModal([boxes](QWidget *modal) {
            // Replaces the text of the named boxes only. The others keep what the dialog put
            // there, so an edit of "Edit4" alone leaves name and phone as they were.
            for (const auto &[box, text] : boxes)
                control<QLineEdit>(*modal, box)->setText(text);
            control<QAbstractButton>(*modal, "SpeedButton1")->click();
        });
        control<QAbstractButton>(w, button)->click();
    }

private slots:
    // The expected rows refer to the book Ana, andrei, Bogdan, Árpád at 0 to 3, with row 2
    // selected beforehand. "an" fits both Ana and andrei, and the first one wins; "AND" fits only
    // andrei, whatever the case.
    void searchBoxFindsByPrefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selected");
        QTest::newRow("an") << "an" << 0;
        QTest::newRow("AND") << "AND" << 1;
        QTest::newRow("bog") << "bog" << 2;
        QTest::newRow("no match keeps the selection") << "x" << 2;
        QTest::newRow("empty selects the first row") << "" << 0;
        // The search box folds accented letters, unlike the filter box, where ş does not find Ş.
        QTest::newRow("accented capital folds") << QString::fromLatin1("\xE1rp") << 3;  // "árp" finds "Árpád"
    }

    void searchBoxFindsByPrefix()
    {
        QFETCH(QString, text);
        QFETCH(int, selected);
        // The last name is split into two literals because a hex escape takes in every hex digit
        // that follows: written together, the "d" would become part of \xE1.
        TForm1 &w = open(bookOf({{"Ana"}, {"andrei"}, {"Bogdan"}, {"\xC1rp\xE1" "d"}}));
        // Row 2 is neither the first row nor the match of "an" or "AND", so a selection left alone
        // can be told from one that was moved.
        w.list()->selectRow(2);
        // A line edit signals a change only when its text differs. The box starts empty, so
        // without this step the empty case would set "" over "" and no search would run. "zz"
        // matches no name and leaves row 2 selected.
        control<QLineEdit>(w, "Edit1")->setText(QStringLiteral("zz"));
        control<QLineEdit>(w, "Edit1")->setText(text);
        QCOMPARE(w.list()->selectedRow(), selected);
    }

    // Checks that a match far below the first screen is both selected and scrolled to.
    void searchScrollsTheMatchIntoView()
    {
        // Names run from name1000 to name1499, all of one length, so "name1450" is a prefix of a
        // single entry, at row 1450 - 1000 = 450.
        Book book;
        for (int i = 0; i < 500; ++i)
            book.entries << QList<QByteArray>{"name" + QByteArray::number(1000 + i), "", "", "", "", ""};
        TForm1 &w = open(book);
        control<QLineEdit>(w, "Edit1")->setText(QStringLiteral("name1450"));
        QCOMPARE(w.list()->selectedRow(), 450);
        // For a row scrolled out of sight visualRect lies outside the viewport. contains() asks
        // for the whole cell, so a row cut off at the edge fails too.
        const QRect cell = control<ListView>(w, "ListView1")->visualRect(w.list()->index(450, 0));
        QVERIFY(control<ListView>(w, "ListView1")->viewport()->rect().contains(cell));
    }

    void typeAheadGoesToTheSearchBox()
    {
        TForm1 &w = open(bookOf({{"Ana"}, {"andrei"}, {"Bogdan"}}));
        control<ListView>(w, "ListView1")->setFocus();
        // The key goes to the list, not to the box. The list has to pass the letter on, and the
        // search that follows selects Bogdan at row 2.
        QTest::keyClick(control<ListView>(w, "ListView1"), Qt::Key_B);
        QCOMPARE(control<QLineEdit>(w, "Edit1")->text(), QStringLiteral("b"));
        QCOMPARE(w.list()->selectedRow(), 2);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "Edit1"));
        // The cursor must stand after the copied letter with nothing selected. If the "b" were
        // selected, as happens when a box takes focus by keyboard, the next key would replace it
        // and give "o" instead of "bo".
        QCOMPARE(control<QLineEdit>(w, "Edit1")->cursorPosition(), 1);
        QVERIFY(!control<QLineEdit>(w, "Edit1")->hasSelectedText());
        QTest::keyClick(control<QLineEdit>(w, "Edit1"), Qt::Key_O);  // typing simply goes on
        QCOMPARE(control<QLineEdit>(w, "Edit1")->text(), QStringLiteral("bo"));

        // Control characters are not copied; Backspace and Enter stay with the list.
        control<ListView>(w, "ListView1")->setFocus();
        QTest::keyClick(control<ListView>(w, "ListView1"), Qt::Key_Backspace);
        QCOMPARE(control<QLineEdit>(w, "Edit1")->text(), QStringLiteral("bo"));
        // Space is a printable character, so it is passed on to the box, although Qt's item views
        // otherwise use it to select the current row.
        QTest::keyClick(control<ListView>(w, "ListView1"), Qt::Key_Space);
        QCOMPARE(control<QLineEdit>(w, "Edit1")->text(), QStringLiteral("bo "));
    }

    // A Romanian keyboard types comma-below letters; the book holds the
    // cedilla ones. Every way into a find maps them.
    void commaBelowFindsCedilla_data()
    {
        // "shown" is the text after mapping and "found" the stored bytes of the name expected. The
        // two search ways may differ in case from the name, since the search folds ş and Ş; the
        // filter does not, so its row uses a name with a small ş inside.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("found");
        QTest::newRow("search box") << "search" << QString::fromUtf16(u"\u0219te") << QString::fromUtf16(u"\u015Fte")
                                    << QByteArray("\xAAtefan");
        QTest::newRow("typed on the list") << "list" << QString::fromUtf16(u"\u0218te")
                                           << QString::fromUtf16(u"\u015Ete") << QByteArray("\xAAtefan");
        QTest::newRow("filter box") << "filter" << QString::fromUtf16(u"\u0219an") << QString::fromUtf16(u"\u015Fan")
                                    << QByteArray("Mure\xBA" "an");
    }
    void commaBelowFindsCedilla()
    {
        QFETCH(QString, way);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QByteArray, found);
        // Ştefan stands at row 3 and row 0 is selected next, so a find that fails leaves a visibly
        // wrong row.
        TForm1 &w = open(bookOf({{"Ana"}, {"Mure\xBA" "an"}, {"Stan"}, {"\xAAtefan"}, {"Zoe"}}));
        w.list()->selectRow(0);
        // The filter fills the pane instead of moving the main selection, so this way is judged by
        // the pane's single row and ends here.
        if (way == QLatin1String("filter")) {
            typeText(control<QLineEdit>(w, "Edit2"), typed);
            QCOMPARE(control<QLineEdit>(w, "Edit2")->text(), shown);
            QCOMPARE(control<ListView>(w, "ListView3")->model()->rowCount(), 1);
            QCOMPARE(control<ListView>(w, "ListView3")->model()->index(0, 0).data().toString(), decodeText(found.toStdString()));
            return;
        }
        // The cast gives both branches the type QWidget *. ListView * and QLineEdit * alone have
        // no common type that the conditional operator could choose.
        QWidget *into = way == QLatin1String("list") ? static_cast<QWidget *>(control<ListView>(w, "ListView1")) : control<QLineEdit>(w, "Edit1");
        into->setFocus();
        typeText(into, typed);
        QCOMPARE(control<QLineEdit>(w, "Edit1")->text(), shown);
        QCOMPARE(w.list()->selectedRow(), w.list()->findExact(found.toStdString()));
    }

    // Enter after a find edits the row found, as in the list itself.
    void enterInTheSearchAndFilterBoxesEdits()
    {
        TForm1 &w = open(bookOf({{"Ana"}, {"Bogdan"}, {"Jordan"}, {"Zoe"}}));
        QStringList titles;
        whenModal([&](QWidget *modal) { titles << modal->windowTitle(); });
        control<QLineEdit>(w, "Edit1")->setFocus();
        QTest::keyClicks(control<QLineEdit>(w, "Edit1"), QStringLiteral("bo"));
        QTest::keyClick(control<QLineEdit>(w, "Edit1"), Qt::Key_Return);
        QCOMPARE(titles, QStringList{"Editeaza Bogdan"});

        // "dan" is inside both Bogdan and Jordan. With two rows Enter needs one of them selected,
        // hence the click on Jordan, at pane row 1 in alphabetical order.
        QTest::keyClicks(control<QLineEdit>(w, "Edit2"), QStringLiteral("dan"));
        QCOMPARE(control<ListView>(w, "ListView3")->model()->rowCount(), 2);
        const QModelIndex jordan = control<ListView>(w, "ListView3")->model()->index(1, 0);
        QCOMPARE(jordan.data().toString(), QStringLiteral("Jordan"));
        QTest::mouseClick(control<ListView>(w, "ListView3")->viewport(), Qt::LeftButton, {}, control<ListView>(w, "ListView3")->visualRect(jordan).center());
        whenModal([&](QWidget *modal) { titles << modal->windowTitle(); });
        control<QLineEdit>(w, "Edit2")->setFocus();
        QTest::keyClick(control<QLineEdit>(w, "Edit2"), Qt::Key_Return);
        // The titles pile up over both halves of the test, so this also shows that the second
        // Enter opened one dialog and no more.
        QCOMPARE(titles, (QStringList{"Editeaza Bogdan", "Editeaza Jordan"}));
    }

    // Enter in the filter box opens the pane's only row or its selected
    // one, never an older selection of the main list.
    void enterInTheFilterBox_data()
    {
        // An empty "opened" means that Enter must open no dialog. Two rows with none picked are
        // ambiguous and open nothing.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("picked");  // clicked in the pane first
        QTest::addColumn<bool>("cleared");  // the box emptied before Enter
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("one row") << "jor" << "" << false << QStringList{"Editeaza Jordan"};
        QTest::newRow("two rows, none picked") << "dan" << "" << false << QStringList{};
        QTest::newRow("two rows, one picked") << "dan" << "Jordan" << false << QStringList{"Editeaza Jordan"};
        QTest::newRow("no row") << "xyz" << "" << false << QStringList{};
        // A hidden pane keeps its rows, so Jordan is still its only row after the box is emptied.
        // Enter must not open a row that can no longer be seen.
        QTest::newRow("one row, then the box emptied") << "jor" << "" << true << QStringList{};
    }

    void enterInTheFilterBox()
    {
        QFETCH(QString, filter);
        QFETCH(QString, picked);
        QFETCH(bool, cleared);
        QFETCH(QStringList, opened);
        TForm1 &w = open(bookOf({{"Ana"}, {"Bogdan"}, {"Jordan"}, {"Zoe"}}));
        // Zoe matches none of the filters used here. If Enter fell back on the main list's
        // selection, "Editeaza Zoe" would turn up among the opened titles.
        w.list()->selectRow(3);
        control<QLineEdit>(w, "Edit2")->setFocus();
        QTest::keyClicks(control<QLineEdit>(w, "Edit2"), filter);
        // An empty "picked" equals no name in the book, so the loop then clicks nothing.
        for (int r = 0; r < w.filterList()->rowCount(); ++r)
            if (w.filterList()->index(r, 0).data().toString() == picked)
                QTest::mouseClick(control<ListView>(w, "ListView3")->viewport(), Qt::LeftButton, {},
                                  control<ListView>(w, "ListView3")->visualRect(w.filterList()->index(r, 0)).center());
        control<QLineEdit>(w, "Edit2")->setFocus();
        if (cleared)
            control<QLineEdit>(w, "Edit2")->clear();
        // Created after the clicks and the clearing, right before the key, so that what it reports
        // belongs to Enter alone.
        ModalWatch watch;
        QTest::keyClick(control<QLineEdit>(w, "Edit2"), Qt::Key_Return);
        QCOMPARE(watch.opened, opened);
    }

    // The pane from the keyboard alone: Tab from the filter box, the first
    // Down takes the first row, Enter or keypad Enter opens it.
    void filterPaneByKeyboard_data()
    {
        // Key and modifiers travel as plain int and are cast back at the key click. Keypad Enter
        // is a key of its own in Qt, Key_Enter with KeypadModifier, not Key_Return.
        QTest::addColumn<int>("downs");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("opened");
        QTest::newRow("Down, Enter") << 1 << int(Qt::Key_Return) << int(Qt::NoModifier) << "Editeaza Bogdan";
        QTest::newRow("Down, keypad Enter") << 1 << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "Editeaza Bogdan";
        QTest::newRow("Down twice, Enter") << 2 << int(Qt::Key_Return) << int(Qt::NoModifier) << "Editeaza Jordan";
    }

    void filterPaneByKeyboard()
    {
        QFETCH(int, downs);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, opened);
        // Jordan comes before Bogdan in the book but after him in the pane. The reversed order
        // shows whether a pane row is led to its entry by name or by mere position.
        TForm1 &w = open(bookOf({{"Ana"}, {"Jordan"}, {"Bogdan"}, {"Zoe"}}));
        control<QLineEdit>(w, "Edit2")->setFocus();
        QTest::keyClicks(control<QLineEdit>(w, "Edit2"), QStringLiteral("dan"));
        QCOMPARE(w.filterList()->rowCount(), 2);
        QTest::keyClick(control<QLineEdit>(w, "Edit2"), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(control<ListView>(w, "ListView3")));
        // A Qt view that gains focus can make its first row current without selecting it, and a
        // plain Down would then go to the second row. Starting with no selection, the first Down
        // has to land on row 0.
        QVERIFY(!control<ListView>(w, "ListView3")->selectionModel()->hasSelection());
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(control<ListView>(w, "ListView3"), Qt::Key_Down);
        // value(0) of an empty list is an invalid index whose row is -1, so a missing selection
        // fails the comparison instead of reading past the end.
        QCOMPARE(control<ListView>(w, "ListView3")->selectionModel()->selectedRows().value(0).row(), downs - 1);
        // One Down reaches Bogdan, main row 2; two reach Jordan, main row 1.
        QCOMPARE(w.list()->selectedRow(), downs == 1 ? 2 : 1);
        ModalWatch watch;
        QTest::keyClick(control<ListView>(w, "ListView3"), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(watch.opened, QStringList{opened});
    }

    // Entries are given in field order: name, phone, e-mail, mobile, address, note. Panel 1
    // already describes the first row on opening, before anything is selected here.
    void statusBarDescribesTheSelection()
    {
        TForm1 &w = open(bookOf({{"A", "1", "a@m", "071", "Str", "n"}, {"B", "", "", "072", "", "nb"}}));
        QCOMPARE(w.statusPanel(0), QStringLiteral("2 numere in baza de date"));
        QCOMPARE(w.statusPanel(1), QStringLiteral("A - 1 - a@m - 071 - Str - n"));
        w.list()->selectRow(1);
        // Empty fields are left out together with their separator: B has only a mobile number and
        // a note, so its six fields shrink to three parts.
        QCOMPARE(w.statusPanel(1), QStringLiteral("B - 072 - nb"));
        // The mark moves with the selection: row 0 goes back to the ordinary picture when row 1
        // takes the marked one.
        QCOMPARE(w.list()->image(0), int(Icon::RowBook));
        QCOMPARE(w.list()->image(1), int(Icon::MarkedBook));
        QCOMPARE(w.markedRow(), 1);
    }

    // The marker is a position: when no row stands there any more, the newly
    // selected row is still marked.
    void markerAfterTheMarkedRowWentAway()
    {
        TForm1 &w = open(bookOf({{"A"}, {"B"}, {"C"}}));
        w.list()->selectRow(2);
        // The higher row goes first, so that 1 still means B in the next call. Afterwards only row
        // 0 exists and the marked position 2 lies past the end.
        w.list()->removeEntry(2);
        w.list()->removeEntry(1);
        w.list()->selectRow(0);
        QCOMPARE(w.list()->image(0), int(Icon::MarkedBook));
        QCOMPARE(w.markedRow(), 0);
    }

    void filterPaneListsNamesContainingTheText()
    {
        // "Ión" is the near miss: ó is not o, so "ion" must not find it. The book is out of order
        // on purpose of the comparison below, and the phones show that each number stays with its
        // name.
        TForm1 &w = open(bookOf({{"Simion", "3"}, {"I\xF3n", "4"}, {"IONESCU", "2"}, {"Ion", "1"}, {"Dan", "5"},
                                 {"\xBA" "tefan"}, {"\xAA" "tefan"}}));
        QVERIFY(!control<QWidget>(w, "Panel5")->isVisible());
        control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("ion"));
        QVERIFY(control<QWidget>(w, "Panel5")->isVisible());
        QVERIFY(control<PaneSplitter>(w, "Splitter2")->isVisible());
        // A reference to the live model, so the later counts show its state at that moment and not
        // a copy taken here.
        const FilterList &pane = *w.filterList();
        QStringList rows;
        for (int r = 0; r < pane.rowCount(); ++r)
            rows << QString::fromLatin1(pane.name(r)) + "/" + QString::fromLatin1(pane.phone(r));
        // The text may stand anywhere in the name, as in Simion, and case is ignored both in
        // matching and in ordering: Ion comes before the longer IONESCU.
        QCOMPARE(rows, (QStringList{"Ion/1", "IONESCU/2", "Simion/3"}));

        // Only A..Z fold: ş does not find Ş.
        control<QLineEdit>(w, "Edit2")->setText(QString::fromLatin1("\xBA"));  // typed text is decoded from the code page
        // ş is stored as byte 0xBA and Ş as 0xAA. Only the first of the two names holds 0xBA,
        // which leaves one row.
        control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("ş"));
        QCOMPARE(pane.rowCount(), 1);
        QCOMPARE(QByteArray::fromStdString(pane.name(0)), QByteArray("\xBA" "tefan"));

        // Emptying hides the pane; hidden, it keeps its rows whatever the list does.
        control<QLineEdit>(w, "Edit2")->clear();
        QVERIFY(!control<QWidget>(w, "Panel5")->isVisible());
        // Removes the very entry that the hidden pane still lists, so a refresh would show as a
        // count of 0.
        w.list()->removeEntry(w.list()->findExact("\xBA" "tefan"));
        // Waits until the pane's order is ready for the changed list and then runs the pending
        // events. Without both, the count below could be right merely because a refresh had not
        // had its turn yet.
        QTRY_VERIFY(w.filterList()->orderReady(*w.list()));
        QCoreApplication::processEvents();
        QCOMPARE(pane.rowCount(), 1);
    }

    // Typed in capitals, the text finds the same names.
    void filterTextInCapitals()
    {
        TForm1 &w = open(bookOf({{"Simion", "3"}, {"Dan", "5"}, {"IONESCU", "2"}, {"Ion", "1"}}));
        control<QLineEdit>(w, "Edit2")->setFocus();
        // Sent key by key, so the pane is filtered again for "I", "IO" and "ION". The small
        // letters of Simion must match as well as the capitals of IONESCU.
        QTest::keyClicks(control<QLineEdit>(w, "Edit2"), QStringLiteral("ION"));
        const FilterList &pane = *w.filterList();
        QStringList rows;
        for (int r = 0; r < pane.rowCount(); ++r)
            rows << QString::fromLatin1(pane.name(r)) + "/" + QString::fromLatin1(pane.phone(r));
        QCOMPARE(rows, (QStringList{"Ion/1", "IONESCU/2", "Simion/3"}));
    }

    // A double-click on either list edits: in the main list the row clicked,
    // in the filter pane the entry that the click has just selected there.
    void doubleClickEdits_data()
    {
        QTest::addColumn<bool>("inPane");
        QTest::newRow("main list") << false;
        QTest::newRow("filter pane") << true;
    }
    void doubleClickEdits()
    {
        QFETCH(bool, inPane);
        // Row 0 is selected first and neither case expects Ana, so editing the old selection would
        // be noticed. In the pane "o" leaves only Ion, which is pane row 0 but main row 2.
        TForm1 &w = open(bookOf({{"Ana", "1"}, {"Dan", "2"}, {"Ion", "3"}}));
        w.list()->selectRow(0);
        QAbstractItemView *view = control<ListView>(w, "ListView1");
        QPoint at = rowPoint(w, 1);
        if (inPane) {
            control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("o"));
            view = control<ListView>(w, "ListView3");
            at = control<ListView>(w, "ListView3")->visualRect(w.filterList()->index(0, 0)).center();
        }
        ModalWatch watch;
        // What a double-click sends: a click, then the double-click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(watch.opened, QStringList{inPane ? QStringLiteral("Editeaza Ion") : QStringLiteral("Editeaza Dan")});
    }

    // The pane follows every change of the list while it is shown, in its
    // own order; undo and redo too.
    void paneFollowsTheList_data()
    {
        // The two lists run in parallel: shown[i] is the whole pane after steps[i].
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("shown");  // after each step
        // The filter is "an". Mihai and Zoe do not contain it, and neither do Radu, the new name
        // for Dan, nor Mihnea from the import; Zoltan and Stan Ana do.
        const QString before = QStringLiteral("Ana Pop|Bogdan|Dan|Ioana");
        const QString added = QStringLiteral("Aaa Ana|Ana Pop|Bogdan|Dan|Ioana");
        const QString renamed = QStringLiteral("Ana Pop|Bogdan|Ioana");
        const QString deleted = QStringLiteral("Ana Pop|Dan|Ioana");
        const QString imported = QStringLiteral("Ana Pop|Bogdan|Dan|Ioana|Stan Ana|Zoltan");
        QTest::newRow("add a matching entry") << QStringList{"add"} << QStringList{added};
        QTest::newRow("add, undo") << QStringList{"add", "undo"} << QStringList{added, before};
        QTest::newRow("rename one to stop matching") << QStringList{"rename"} << QStringList{renamed};
        QTest::newRow("rename, undo") << QStringList{"rename", "undo"} << QStringList{renamed, before};
        QTest::newRow("delete") << QStringList{"delete"} << QStringList{deleted};
        QTest::newRow("delete, undo, redo") << QStringList{"delete", "undo", "redo"}
                                            << QStringList{deleted, before, deleted};
        QTest::newRow("import") << QStringList{"import"} << QStringList{imported};
        QTest::newRow("import, undo") << QStringList{"import", "undo"} << QStringList{imported, before};
        // Sorting reorders the main list only, so the pane must read the same before and after it.
        QTest::newRow("sort, then add") << QStringList{"sort", "add"} << QStringList{before, added};
    }

    void paneFollowsTheList()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, shown);
        writeAll(elsewherePath(QStringLiteral("cards.vcf")),
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Stan Ana\r\nTEL:7\r\nEND:VCARD\r\n"
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Mihnea\r\nTEL:8\r\nEND:VCARD\r\n"
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zoltan\r\nTEL:9\r\nEND:VCARD\r\n");
        // Names the file for the import step in advance, since the question for it is answered by
        // m_dialogs and not by a real file dialog. Steps other than import make no use of it.
        m_dialogs->openAnswer = elsewherePath(QStringLiteral("cards.vcf"));
        // The phones give an order different from both the book's and the names': by phone Ana Pop
        // is first, then Dan, Ioana, Bogdan, Mihai, Zoe.
        TForm1 &w = open(bookOf({{"Dan", "2"}, {"Mihai", "5"}, {"Ana Pop", "1"}, {"Bogdan", "4"}, {"Ioana", "3"}, {"Zoe", "6"}}));
        control<QLineEdit>(w, "Edit2")->setFocus();
        QTest::keyClicks(control<QLineEdit>(w, "Edit2"), QStringLiteral("an"));
        QCOMPARE(paneNames(w), QStringLiteral("Ana Pop|Bogdan|Dan|Ioana"));
        ListView *list = control<ListView>(w, "ListView1");
        for (int i = 0; i < steps.size(); ++i) {
            const QString &step = steps.at(i);
            if (step == QLatin1String("add")) {
                w.list()->selectRow(w.list()->findExact("Mihai"));
                throughDialog(w, "SpeedButton1", {{"Edit1", QStringLiteral("Aaa Ana")}});
            } else if (step == QLatin1String("rename")) {
                w.list()->selectRow(w.list()->findExact("Dan"));
                throughDialog(w, "SpeedButton3", {{"Edit1", QStringLiteral("Radu")}});
            } else if (step == QLatin1String("delete")) {
                // The deletion takes the selected row. Its question is answered by m_dialogs, so
                // no box has to be closed here.
                w.list()->selectRow(w.list()->findExact("Bogdan"));
                control<QAbstractButton>(w, "SpeedButton2")->click();
            } else if (step == QLatin1String("import")) {
                control<QAction>(w, "Importa1")->trigger();
            } else if (step == QLatin1String("sort")) {
                QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {},
                                  QPoint(list->header()->sectionViewportPosition(FieldPhone) + 5, 5));
                // The pane is expected unchanged after a sort, so it could not tell if the header
                // click had missed. This line shows that the list really was sorted.
                QCOMPARE(w.list()->field(0, FieldName), std::string_view("Ana Pop"));
            } else {
                w.activateWindow();  // the offscreen platform gives no window back its turn after a dialog
                QVERIFY(QTest::qWaitForWindowActive(&w));
                list->setFocus();
                QTest::keyClick(list, Qt::Key_Z, step == QLatin1String("undo") ? Qt::ControlModifier
                                                                                : Qt::ControlModifier | Qt::ShiftModifier);
            }
            // The list changes at once but the pane follows later, so the comparison is retried
            // until it fits or time runs out. Waiting after each step also keeps one step's
            // refresh from hiding the next one's.
            QTRY_COMPARE(paneNames(w), shown.at(i));
        }
    }

    // A pane row leads to the first entry of its name, or, when none is left
    // (the pane has not caught up yet), to nothing: not to the main list's
    // selection, which may be any entry.
    void paneRowLeadsToItsOwnEntry_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<int>("selected");  // in the main list afterwards
        // Each way in is run twice. With Bogdan deleted nothing opens and main row 3 stays
        // selected; with the second Ion picked in the pane, the first Ion at main row 1 is opened.
        for (const char *way : {"double-click", "Enter in the pane", "Enter in the filter box"}) {
            QTest::addRow("%s, its entry deleted", way) << way << true << QStringList{} << 3;
            QTest::addRow("%s, the first of its name", way) << way << false << QStringList{"Editeaza Ion"} << 1;
        }
    }

    void paneRowLeadsToItsOwnEntry()
    {
        QFETCH(QString, way);
        QFETCH(bool, deleted);
        QFETCH(QStringList, opened);
        QFETCH(int, selected);
        TForm1 &w = open(bookOf({{"Ana", "1"}, {"Ion", "2"}, {"Dan", "3"}, {"Ion", "4"}, {"Bogdan", "5"}}));
        control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("o"));
        QCOMPARE(paneNames(w), QStringLiteral("Bogdan|Ion|Ion"));
        ListView *pane = control<ListView>(w, "ListView3");
        const int paneRow = deleted ? 0 : 2;  // Bogdan, or the second Ion
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, paneRowPoint(w, paneRow));
        // Bogdan leads to main row 4. The second Ion leads to row 1, because a pane row is
        // followed by name and the first entry of that name is taken.
        QCOMPARE(w.list()->selectedRow(), deleted ? 4 : 1);
        if (deleted)
            control<QAbstractButton>(w, "SpeedButton2")->click();  // the row after it is selected: the second Ion
        else
            w.list()->selectRow(3);  // the second Ion, picked in the main list
        // Both cases now start from main row 3, which is not where the pane row leads. Opening the
        // main selection by mistake would give phone 4 or a dialog where none is expected.
        QCOMPARE(w.list()->selectedRow(), 3);
        // A plain comparison, not a QTRY one: waiting here would run the pending refresh, and the
        // stale Bogdan row that the test needs would be gone.
        QCOMPARE(paneNames(w), QStringLiteral("Bogdan|Ion|Ion"));  // not caught up yet
        QCOMPARE(selectedPaneRow(w), paneRow);

        ModalWatch watch;
        if (way == QLatin1String("double-click")) {
            QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, paneRowPoint(w, paneRow));
            QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, paneRowPoint(w, paneRow));
        } else {
            QWidget *box = way == QLatin1String("Enter in the pane") ? static_cast<QWidget *>(pane) : control<QLineEdit>(w, "Edit2");
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Return);
        }
        QCOMPARE(watch.opened, opened);
        QCOMPARE(w.list()->selectedRow(), selected);
        // Both entries named Ion give the same dialog title, so only the phone left in the
        // dialog's box tells the first, "2", from the second, "4".
        if (!deleted)
            QCOMPARE(control<QLineEdit>(dialog(), "Edit2")->text(), QStringLiteral("2"));
        // Caught up, the pane has lost the row, and the main list's selection stays.
        QTRY_COMPARE(paneNames(w), deleted ? QStringLiteral("Ion|Ion") : QStringLiteral("Bogdan|Ion|Ion"));
        QCOMPARE(w.list()->selectedRow(), selected);
    }

    // A refresh keeps the pane's selected row, found by name and phone, and
    // its scroll position, and leaves the main list's selection alone.
    void refreshKeepsThePanesRow()
    {
        // Names run from "an 100" to "an 399", so their alphabetical order is also the book order:
        // pane row r is main row r and shows the number 100 + r. Zoe, at main row 300, does not
        // match.
        Book book;
        for (int i = 0; i < 300; ++i)
            book.entries << QList<QByteArray>{"an " + QByteArray::number(100 + i), QByteArray::number(i), "", "", "", ""};
        book.entries << QList<QByteArray>{"Zoe", "", "", "", "", ""};
        TForm1 &w = open(book);
        control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("an"));
        ListView *pane = control<ListView>(w, "ListView3");
        QCOMPARE(w.filterList()->rowCount(), 300);
        // Scrolled to 100, so that both the row clicked next and the position itself are away from
        // the start, and a refresh that jumps back to the top is seen.
        pane->verticalScrollBar()->setValue(100);
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, paneRowPoint(w, 103));
        QCOMPARE(decodeText(w.filterList()->name(selectedPaneRow(w))), QStringLiteral("an 203"));
        QCOMPARE(w.list()->selectedRow(), 103);
        w.list()->selectRow(300);  // Zoe, picked in the main list

        // "an 000" sorts before all the others in the pane and pushes the selected row from 103 to
        // 104. In the main list it is appended at row 301, so Zoe stays at 300.
        w.list()->appendEntries({TPhoneEntry{{"an 000", "x", "", "", "", ""}}});  // first in the pane
        QTRY_COMPARE(w.filterList()->rowCount(), 301);
        QCOMPARE(selectedPaneRow(w), 104);
        QCOMPARE(decodeText(w.filterList()->name(104)), QStringLiteral("an 203"));
        // The current index has to move along with the selection, because the arrow keys go on
        // from the current row.
        QCOMPARE(pane->currentIndex().row(), 104);
        QCOMPARE(pane->verticalScrollBar()->value(), 100);
        QVERIFY(pane->viewport()->rect().contains(paneRowPoint(w, 104)));
        QCOMPARE(w.list()->selectedRow(), 300);

        // Without a selection, only the scroll position stays.
        pane->clearSelection();  // a row that loses the selection leads too
        // Clearing the pane's selection can move the main one, so Zoe is selected again to have a
        // known start.
        w.list()->selectRow(300);
        // The last entry is the "an 000" appended above, which brings the pane back to 300 rows
        // and leaves Zoe at 300.
        w.list()->removeEntry(w.list()->count() - 1);
        QTRY_COMPARE(w.filterList()->rowCount(), 300);
        QCOMPARE(selectedPaneRow(w), -1);
        QCOMPARE(pane->verticalScrollBar()->value(), 100);
        QCOMPARE(w.list()->selectedRow(), 300);

        // The selected row gone, nothing else is selected in its place.
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, paneRowPoint(w, 105));
        // With "an 000" gone, pane rows and main rows have the same numbers again.
        QCOMPARE(w.list()->selectedRow(), 105);
        w.list()->selectRow(300);
        w.list()->removeEntry(105);
        QTRY_COMPARE(w.filterList()->rowCount(), 299);
        QCOMPARE(selectedPaneRow(w), -1);
        // Removing row 105 shifts Zoe from 300 to 299. The number changes, but the same entry is
        // still selected.
        QCOMPARE(w.list()->selectedRow(), 299);
    }

    // Panel 1 shows the entry it describes as it is after each change of it,
    // wherever a sort puts it; once it is removed, what it showed last.
    void statusBarFollowsTheEntry()
    {
        TForm1 &w = open(bookOf({{"A", "1", "", "", "Str 1", ""}, {"B", "2"}, {"C", "3"}}));
        QCOMPARE(w.statusPanel(1), QStringLiteral("A - 1 - Str 1"));
        // Nothing is selected by hand: the first row is selected from the start, so the edit goes
        // to A.
        throughDialog(w, "SpeedButton3", {{"Edit4", QStringLiteral("Str 2")}});
        QCOMPARE(w.statusPanel(1), QStringLiteral("A - 1 - Str 2"));
        w.activateWindow();  // the offscreen platform gives no window back its turn after a dialog
        QVERIFY(QTest::qWaitForWindowActive(&w));
        control<ListView>(w, "ListView1")->setFocus();
        QTest::keyClick(control<ListView>(w, "ListView1"), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.list()->field(0, FieldAddress), std::string_view("Str 1"));
        QCOMPARE(w.statusPanel(1), QStringLiteral("A - 1 - Str 1"));

        w.list()->setField(1, FieldNote, "other");  // another row: no change
        QCOMPARE(w.statusPanel(1), QStringLiteral("A - 1 - Str 1"));
        // B and C have no address and go to rows 0 and 1, which puts A at row 2. The change made
        // there next must reach the panel although A was at row 0 when it was first described.
        w.list()->sortByField(FieldAddress);  // empty addresses first
        QCOMPARE(w.list()->field(2, FieldName), std::string_view("A"));
        w.list()->setField(2, FieldNote, "n");
        QCOMPARE(w.statusPanel(1), QStringLiteral("A - 1 - Str 1 - n"));

        w.list()->removeEntry(2);
        // B and C are left at rows 0 and 1. A change to either must not bring its text into the
        // panel, which still holds the last text of the removed A.
        w.list()->setField(1, FieldNote, "x");
        QCOMPARE(w.statusPanel(1), QStringLiteral("A - 1 - Str 1 - n"));
    }

    // Dragging the bar between the list and the pane: the pane follows, but
    // never wider than the window leaves room for, nor narrower than nothing.
    void paneSplitterLimits()
    {
        TForm1 &w = open(bookOf({{"Ion"}}));
        control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("o"));
        QVERIFY(control<PaneSplitter>(w, "Splitter2")->isVisible());
        // The press is at x = 1 inside the bar wherever the bar stands by then, so dx counts from
        // its present place. The move event is built by hand so that it carries the held left
        // button and a global position.
        const auto drag = [&](int dx) {
            const QPoint from(1, control<PaneSplitter>(w, "Splitter2")->height() / 2);
            const QPoint to = from + QPoint(dx, 0);
            QTest::mousePress(control<PaneSplitter>(w, "Splitter2"), Qt::LeftButton, {}, from);
            QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(control<PaneSplitter>(w, "Splitter2")->mapToGlobal(to)), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(control<PaneSplitter>(w, "Splitter2"), &move);
            QTest::mouseRelease(control<PaneSplitter>(w, "Splitter2"), Qt::LeftButton, {}, to);
        };
        const int before = control<QWidget>(w, "Panel5")->width();
        drag(-20);
        // The pane lies to the right of the bar, so moving the bar 20 pixels left makes it 20
        // pixels wider.
        QCOMPARE(control<QWidget>(w, "Panel5")->width(), before + 20);
        drag(-10000);
        // A pull far past the window's left side stops with 30 pixels of the parent's width left
        // over.
        QCOMPARE(control<QWidget>(w, "Panel5")->width(), control<PaneSplitter>(w, "Splitter2")->parentWidget()->width() - 30);
        drag(10000);
        QCOMPARE(control<QWidget>(w, "Panel5")->width(), 0);
    }

    void selectingInThePaneSelectsTheFirstMatch()
    {
        TForm1 &w = open(bookOf({{"Ana"}, {"Dan"}, {"Ion", "1"}, {"Bogdan"}, {"ION", "2"}}));
        control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("o"));
        const FilterList &pane = *w.filterList();
        // Compares the stored bytes exactly, so "Ion" and "ION" are told apart here although the
        // window itself ignores case. Gives -1 for a name that is not in the pane.
        const auto paneRow = [&](const char *name) {
            for (int r = 0; r < pane.rowCount(); ++r)
                if (pane.name(r) == name)
                    return r;
            return -1;
        };
        control<ListView>(w, "ListView3")->setCurrentIndex(pane.index(paneRow("ION"), 0));
        QCOMPARE(w.list()->selectedRow(), 2);  // the first "Ion", whatever the case
        control<ListView>(w, "ListView3")->setCurrentIndex(pane.index(paneRow("Bogdan"), 0));
        QCOMPARE(w.list()->selectedRow(), 3);

        // A deleted entry's row leads nowhere.
        w.list()->removeEntry(3);
        w.list()->selectRow(0);
        // Bogdan's row is still the selected one from the step above. Without clearing it, setting
        // the same index again would change nothing and the check below would prove nothing.
        control<ListView>(w, "ListView3")->clearSelection();
        // No events have been waited for since the removal, so the pane still has its row for
        // Bogdan although the entry is gone.
        control<ListView>(w, "ListView3")->setCurrentIndex(pane.index(paneRow("Bogdan"), 0));
        QCOMPARE(w.list()->selectedRow(), 0);
    }

    void typeAheadFromThePane()
    {
        TForm1 &w = open(bookOf({{"Ion"}, {"Dan"}}));
        control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("o"));
        control<ListView>(w, "ListView3")->setFocus();
        QTest::keyClick(control<ListView>(w, "ListView3"), Qt::Key_N);
        // The letter is added after the text already in the box, "o" and then "n", so a filter can
        // be narrowed from the pane. "on" still fits Ion.
        QCOMPARE(control<QLineEdit>(w, "Edit2")->text(), QStringLiteral("on"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "Edit2"));
        QCOMPARE(w.filterList()->rowCount(), 1);
    }

    // The menu item closes the pane by emptying the filter box, so the text and the pane go
    // together.
    void paneContextMenuCloses()
    {
        TForm1 &w = open(bookOf({{"Ion"}}));
        control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("o"));
        QCOMPARE(control<QAction>(w, "Inchide1")->text(), QStringLiteral("&Inchide"));
        control<QAction>(w, "Inchide1")->trigger();
        QVERIFY(control<QLineEdit>(w, "Edit2")->text().isEmpty());
        QVERIFY(!control<QWidget>(w, "Panel5")->isVisible());
    }

    void headerClickSortsByItsField()
    {
        TForm1 &w = open(bookOf({{"c", "2"}, {"a", "3"}, {"b", "1"}}));
        QHeaderView *header = control<ListView>(w, "ListView1")->header();
        // moveSection takes visual positions, while sectionViewportPosition takes the logical
        // section. Logical 1 is therefore still the phone column after the move, now at the left
        // edge.
        header->moveSection(1, 0);  // "Telefon" now stands first; it still sorts by phone
        const int x = header->sectionViewportPosition(1) + 5;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        QCOMPARE(names(*w.list()), (QStringList{"b", "c", "a"}));
        // A second click on the same column gives the same ascending order and does not reverse
        // it.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        QCOMPARE(names(*w.list()), (QStringList{"b", "c", "a"}));
        // A header click sorts once and leaves the menu's sorting choice as it was.
        QVERIFY(control<QAction>(w, "Farasortare1")->isChecked());

        // "Dupa nume" keeps the phone order and keeps it while names change.
        control<QAction>(w, "Dupanume1")->trigger();
        QVERIFY(control<QAction>(w, "Dupanume1")->isChecked());
        QVERIFY(!control<QAction>(w, "Farasortare1")->isChecked());
        QCOMPARE(names(*w.list()), (QStringList{"b", "c", "a"}));
        w.list()->setName(0, "zz");
        QCOMPARE(names(*w.list()), (QStringList{"zz", "c", "a"}));
    }

    void sortingTravelsWithSelectionAndImages()
    {
        TForm1 &w = open(bookOf({{"c"}, {"A_b"}, {"abc"}, {"ABC"}, {"Ab"}}));
        w.list()->selectRow(1);  // "A_b"
        // No header was clicked before, so this sorts by name. After a click on the phone column,
        // as in headerClickSortsByItsField, the same action keeps the phone order.
        control<QAction>(w, "Dupanume1")->trigger();
        // Letters compare as capitals, so "_" (0x5F) comes after "B" (0x42) and A_b follows both
        // forms of abc. Those two compare equal and keep their book order, abc before ABC.
        QCOMPARE(names(*w.list()), (QStringList{"Ab", "abc", "ABC", "A_b", "c"}));
        QCOMPARE(w.list()->selectedRow(), 3);
        QCOMPARE(w.list()->image(3), int(Icon::MarkedBook));

        control<QAction>(w, "Farasortare1")->trigger();
        w.list()->setName(0, "zzz");  // no re-sort now
        QCOMPARE(names(*w.list()).first(), QStringLiteral("zzz"));
    }

    // Real mouse drags: press on a row, move, release over another.
    void dragAndDrop_data()
    {
        // The moved row ends up at the target's index, and the rows between close the gap. Dragged
        // down, B therefore lands after D; dragged up, D lands before B.
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("B onto D") << 1 << 3 << QStringList{"A", "C", "D", "B"};
        QTest::newRow("D onto B") << 3 << 1 << QStringList{"A", "D", "B", "C"};
        QTest::newRow("B onto B") << 1 << 1 << QStringList{"A", "B", "C", "D"};
    }

    void dragAndDrop()
    {
        QFETCH(int, source);
        QFETCH(int, target);
        QFETCH(QStringList, after);
        TForm1 &w = open(bookOf({{"A"}, {"B"}, {"C"}, {"D"}}));
        QWidget *vp = control<ListView>(w, "ListView1")->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, rowPoint(w, source));
        QCOMPARE(w.list()->selectedRow(), source);
        // Moves of 3 and then 12 pixels from the press: the second exceeds Qt's default start
        // distance of 10, so a drag can begin before the pointer goes to the target.
        QTest::mouseMove(vp, rowPoint(w, source) + QPoint(0, 3));
        QTest::mouseMove(vp, rowPoint(w, source) + QPoint(0, 12));
        QTest::mouseMove(vp, rowPoint(w, target));
        QVERIFY(control<ListView>(w, "ListView1")->isDragging());
        QCOMPARE(control<ListView>(w, "ListView1")->shownDropTarget(), target);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, rowPoint(w, target));
        QCOMPARE(names(*w.list()), after);
        QCOMPARE(w.list()->selectedRow(), target);
        QCOMPARE(w.statusPanel(0), QStringLiteral("4 numere in baza de date"));
    }

    // Pressed near a row's edge and moved at one pixel a step, the pointer
    // crosses into the neighbour before the drag starts: the pressed row is
    // still the one that moves.
    void dragMovesThePressedRow_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("lowerHalf");
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("lower half, down") << 1 << true << 3 << QStringList{"A", "C", "D", "B", "E"};
        QTest::newRow("upper half, up") << 3 << false << 1 << QStringList{"A", "D", "B", "C", "E"};
        QTest::newRow("lower half, down to the next row") << 0 << true << 1 << QStringList{"B", "A", "C", "D", "E"};
        QTest::newRow("upper half, up to the row before") << 4 << false << 3 << QStringList{"A", "B", "C", "E", "D"};
    }

    void dragMovesThePressedRow()
    {
        QFETCH(int, source);
        QFETCH(bool, lowerHalf);
        QFETCH(int, target);
        QFETCH(QStringList, after);
        TForm1 &w = open(bookOf({{"A"}, {"B"}, {"C"}, {"D"}, {"E"}}));
        QWidget *vp = control<ListView>(w, "ListView1")->viewport();
        const QRect pressed = control<ListView>(w, "ListView1")->visualRect(w.list()->index(source, 0));
        // One pixel in from the row's edge, so the pointer leaves the pressed row well before it
        // has gone the distance that starts a drag.
        const QPoint start(pressed.center().x(), lowerHalf ? pressed.bottom() - 1 : pressed.top() + 1);
        const QPoint end = rowPoint(w, target);
        QTest::mousePress(vp, Qt::LeftButton, {}, start);
        const int step = end.y() > start.y() ? 1 : -1;
        // One pixel a step, so the loop cannot jump over end.y() and is sure to stop. The
        // selection is checked at each step and must stay on the pressed row even while the
        // pointer is over its neighbour.
        for (QPoint at = start; at.y() != end.y();) {
            at.ry() += step;
            QTest::mouseMove(vp, at);
            QCOMPARE(w.list()->selectedRow(), source);
        }
        QVERIFY(control<ListView>(w, "ListView1")->isDragging());
        QCOMPARE(control<ListView>(w, "ListView1")->shownDropTarget(), target);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, end);
        QCOMPARE(names(*w.list()), after);
        QCOMPARE(w.list()->selectedRow(), target);
    }

    // A drop after the list scrolled leaves the moved row in view, and the
    // keyboard goes on from it.
    void droppedRowStaysInView()
    {
        Book book;
        for (int i = 0; i < 200; ++i)
            book.entries << QList<QByteArray>{"n" + QByteArray::number(1000 + i), "", "", "", "", ""};
        TForm1 &w = open(book);
        QWidget *vp = control<ListView>(w, "ListView1")->viewport();
        // Two pixels above the lower edge, where a held drag makes the list scroll.
        const QPoint bottom(rowPoint(w, 0).x(), vp->height() - 2);
        QTest::mousePress(vp, Qt::LeftButton, {}, rowPoint(w, 0));
        for (int y = rowPoint(w, 0).y(); y <= bottom.y(); ++y)
            QTest::mouseMove(vp, QPoint(bottom.x(), y));
        // The pointer now stands still, so the target can grow only through the list's own
        // scrolling, which needs events to run. Hence the wait.
        QTRY_VERIFY(control<ListView>(w, "ListView1")->shownDropTarget() >= 40);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, bottom);
        // The row is read after the drop and not assumed, because scrolling may have gone beyond
        // 40 by the time of the release.
        const int moved = w.list()->selectedRow();
        QVERIFY(moved >= 40);
        QCOMPARE(w.list()->field(moved, FieldName), std::string_view("n1000"));
        QCoreApplication::processEvents();
        QVERIFY(vp->rect().contains(control<ListView>(w, "ListView1")->visualRect(w.list()->index(moved, 0))));
        // The key works from the current row, so this fails if the drop moved the selection but
        // left the current index behind.
        QTest::keyClick(control<ListView>(w, "ListView1"), Qt::Key_Down);
        QCOMPARE(w.list()->selectedRow(), moved + 1);
    }

    void dropOnTheEmptyPartUsesTheLastRowPassed()
    {
        TForm1 &w = open(bookOf({{"A"}, {"B"}, {"C"}}));
        QWidget *vp = control<ListView>(w, "ListView1")->viewport();
        // Three rows leave the lower part of the viewport empty, so no row lies under this point.
        const QPoint below(rowPoint(w, 2).x(), vp->height() - 3);
        QTest::mousePress(vp, Qt::LeftButton, {}, rowPoint(w, 0));
        QTest::mouseMove(vp, rowPoint(w, 1));
        QTest::mouseMove(vp, rowPoint(w, 2));
        QTest::mouseMove(vp, below);
        // The target stays at row 2, the last row passed, and the release then moves A behind C.
        QCOMPARE(control<ListView>(w, "ListView1")->shownDropTarget(), 2);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, below);
        QCOMPARE(names(*w.list()), (QStringList{"B", "C", "A"}));
    }

    void dropOutsideTheListChangesNothing()
    {
        TForm1 &w = open(bookOf({{"A"}, {"B"}, {"C"}}));
        QWidget *vp = control<ListView>(w, "ListView1")->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, rowPoint(w, 0));
        QTest::mouseMove(vp, rowPoint(w, 2));
        QTest::mouseMove(vp, QPoint(vp->width() + 40, 10));  // over the window's other parts
        // Off the list the target is dropped altogether, unlike over the empty part, where the
        // last row passed is kept. The release then has nowhere to put the row.
        QCOMPARE(control<ListView>(w, "ListView1")->shownDropTarget(), -1);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(vp->width() + 40, 10));
        QCOMPARE(names(*w.list()), (QStringList{"A", "B", "C"}));
    }

    void escapeCancelsADrag()
    {
        TForm1 &w = open(bookOf({{"A"}, {"B"}, {"C"}}));
        QWidget *vp = control<ListView>(w, "ListView1")->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, rowPoint(w, 0));
        QTest::mouseMove(vp, rowPoint(w, 1));
        QTest::mouseMove(vp, rowPoint(w, 2));
        QVERIFY(control<ListView>(w, "ListView1")->isDragging());
        // Escape comes while the button is still held. The release that follows must find no drag
        // left, or A would still be moved to row 2.
        QTest::keyClick(control<ListView>(w, "ListView1"), Qt::Key_Escape);
        QVERIFY(!control<ListView>(w, "ListView1")->isDragging());
        QCOMPARE(control<ListView>(w, "ListView1")->shownDropTarget(), -1);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, rowPoint(w, 2));
        QCOMPARE(names(*w.list()), (QStringList{"A", "B", "C"}));
        QCOMPARE(control<ListView>(w, "ListView1")->viewport()->cursor().shape(), Qt::ArrowCursor);
    }

    // Held near the bottom edge the list scrolls, so a row reaches places
    // beyond the first screen; near the top it scrolls back.
    void dragScrollsNearTheEdges()
    {
        Book book;
        for (int i = 0; i < 200; ++i)
            book.entries << QList<QByteArray>{"n" + QByteArray::number(1000 + i), "", "", "", "", ""};
        TForm1 &w = open(book);
        QWidget *vp = control<ListView>(w, "ListView1")->viewport();
        const int lastShown = control<ListView>(w, "ListView1")->indexAt(QPoint(5, vp->height() - 1)).row();
        // Makes sure the rest can work: the rows fill the viewport, since indexAt would give -1
        // over an empty part, and enough rows lie below for the list to scroll.
        QVERIFY(lastShown > 0 && lastShown < 190);
        const QPoint bottom(rowPoint(w, 0).x(), vp->height() - 2);
        QTest::mousePress(vp, Qt::LeftButton, {}, rowPoint(w, 0));
        QTest::mouseMove(vp, rowPoint(w, 1));
        QTest::mouseMove(vp, bottom);
        // Three rows past the last one first shown can be reached only by scrolling, as the
        // pointer rests inside the viewport.
        QTRY_VERIFY(control<ListView>(w, "ListView1")->shownDropTarget() >= lastShown + 3);
        // Read right before the release, with no waiting between, so that the list cannot scroll
        // on and drop the row somewhere else.
        const int target = control<ListView>(w, "ListView1")->shownDropTarget();
        QTest::mouseRelease(vp, Qt::LeftButton, {}, bottom);
        QCOMPARE(names(*w.list()).at(target), QStringLiteral("n1000"));

        const QPoint top(bottom.x(), 2);
        QTest::mousePress(vp, Qt::LeftButton, {}, rowPoint(w, target));
        // Starts the way back with 12 pixels upwards, past the default start distance, before the
        // pointer jumps to the top edge.
        QTest::mouseMove(vp, rowPoint(w, target) - QPoint(0, 12));
        QTest::mouseMove(vp, top);
        QTRY_COMPARE(control<ListView>(w, "ListView1")->shownDropTarget(), 0);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, top);
        QCOMPARE(names(*w.list()).first(), QStringLiteral("n1000"));
        // While n1000 was away n1001 stood at row 0. Finding it at 1 shows that the row was put
        // back in front and did not replace anything.
        QCOMPARE(names(*w.list()).at(1), QStringLiteral("n1001"));
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the private slots as tests.
// The moc output is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFind)
#include "tst_find.moc"
