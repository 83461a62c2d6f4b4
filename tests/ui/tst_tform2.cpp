// The entry dialog and the add, edit and delete commands of the main window.
#include "core/phonelist.h"
#include "windowtest.h"
#include "ui/add/tform2.h"
#include "ui/edits.h"
#include "ui/forms.h"
#include "ui/main/listview.h"
#include "ui/main/tform1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace carnetix;
using namespace carnetix::test;

// Exercises the main window's commands for adding, editing and deleting entries, with the dialog
// and the confirmation box worked by simulated keys and clicks. A modal box blocks the call that
// opens it, so a test first hands whenModal() the code that acts inside the box, then triggers the
// command, and checks the list once that call has returned. The dialog reached through dialog() is
// used again for later openings, so what it remembers or clears between them is tested too. Many
// tests start from a book with the rows X, Y and Z.
class TestTForm2 : public WindowTest {
    Q_OBJECT

    // How the user reaches "Data" in the note test.
    enum NoteSteps { ClickAtEnd, TabThrough, SelectMiddleThenTab, SelectMiddle };

private slots:
    void dialogLayout()
    {
        open();
        TForm2 &d = dialog();
        QCOMPARE(d.size(), QSize(363, 181));
        QCOMPARE(control<QLineEdit>(d, "Edit7")->geometry(), QRect(224, 40, 129, 21));
        QCOMPARE(control<QLineEdit>(d, "Edit6")->maxLength(), 2);
        QCOMPARE(control<QComboBox>(d, "ComboBox2")->lineEdit()->maxLength(), 4);
        QVERIFY(!control<QComboBox>(d, "ComboBox1")->isEditable());
        QCOMPARE(control<QComboBox>(d, "ComboBox1")->count(), 13);
        // The blank first item makes the index equal to the month number: index 3 is [03] and
        // index 12 is [12], hence 13 items. Index 0 means that no month is chosen.
        QCOMPARE(control<QComboBox>(d, "ComboBox1")->itemText(0), QString());
        QCOMPARE(control<QComboBox>(d, "ComboBox1")->itemText(3), QStringLiteral("Martie [03]"));
        QCOMPARE(control<QComboBox>(d, "ComboBox1")->itemText(12), QStringLiteral("Decembrie [12]"));
        QCOMPARE(control<QComboBox>(d, "ComboBox2")->count(), 11);
        QCOMPARE(control<QComboBox>(d, "ComboBox2")->itemText(10), QStringLiteral("1990"));
        QCOMPARE(control<QLabel>(d, "Label9")->text(), QStringLiteral("E-mail"));
        QCOMPARE(control<QAbstractButton>(d, "SpeedButton2")->text(), QStringLiteral("Data"));
        QVERIFY(control<QPushButton>(d, "SpeedButton1")->isDefault());
        // Tab order: name, phone, e-mail, mobile, address, note, day, month, year, Data, Ok, Cancel.
        QWidget *expected[] = {control<QLineEdit>(d, "Edit2"), control<QLineEdit>(d, "Edit7"), control<QLineEdit>(d, "Edit3"), control<QLineEdit>(d, "Edit4"), control<QLineEdit>(d, "Edit5"), control<QLineEdit>(d, "Edit6"), control<QComboBox>(d, "ComboBox1"), control<QComboBox>(d, "ComboBox2"),
                               control<QAbstractButton>(d, "SpeedButton2"), control<QAbstractButton>(d, "SpeedButton1"), control<QPushButton>(d, "Button1")};
        QWidget *w = control<QLineEdit>(d, "Edit1");
        // Walks the focus chain from Edit1 and stops at the next widget that accepts Tab. Children
        // of a combo box are passed over, because the editable one has a line edit of its own in
        // the chain. A stop at the wrong widget fails the comparison at once.
        for (QWidget *next : expected) {
            w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || qobject_cast<QComboBox *>(w->parentWidget()))
                w = w->nextInFocusChain();
            QCOMPARE(w, next);
        }
    }

    // The real dialog, through the keyboard: Ins opens it, Enter confirms.
    void addByKeyboard()
    {
        TForm1 &w = open(xyzBook());
        // The new entry goes in at the selected row and pushes the old one down: with row 1
        // selected, N lands between X and Y and is then selected itself.
        w.list()->selectRow(1);
        control<QLineEdit>(dialog(), "Edit6")->setText(QStringLiteral("9"));  // left from an earlier use
        QString caption;
        // Adding must start with empty date boxes, so these are checked before anything is typed.
        // A check that fails in here leaves only the lambda, not the test slot.
        whenModal([&](QWidget *modal) {
            caption = modal->windowTitle();
            QVERIFY(control<QLineEdit>(dialog(), "Edit6")->text().isEmpty());
            QCOMPARE(control<QComboBox>(dialog(), "ComboBox1")->currentIndex(), 0);
            QVERIFY(control<QComboBox>(dialog(), "ComboBox2")->currentText().isEmpty());
            QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(dialog(), "Edit1"));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("N"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("021"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("n@m"));
            // Return confirms from inside an edit box because SpeedButton1 is the dialog's default
            // button.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(control<ListView>(w, "ListView1"), Qt::Key_Insert);
        QCOMPARE(caption, QStringLiteral("Adauga un nume nou"));
        QVERIFY(!dialog().isVisible());
        QCOMPARE(names(*w.list()), (QStringList{"X", "N", "Y", "Z"}));
        QCOMPARE(w.list()->entry(1).fields, (std::array<std::string, 6>{"N", "021", "n@m", "", "", ""}));
        QCOMPARE(w.list()->selectedRow(), 1);
        QCOMPARE(w.statusPanel(0), QStringLiteral("4 numere in baza de date"));
    }

    void escapeCancels()
    {
        TForm1 &w = open(xyzBook());
        whenModal([](QWidget *) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("lost"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        // click() returns only after Esc has closed the dialog, so the list can be checked on the
        // next line.
        control<QAbstractButton>(w, "SpeedButton1")->click();
        QCOMPARE(names(*w.list()), (QStringList{"X", "Y", "Z"}));
    }

    void editShowsTheRowAndKeepsTheDateComposer()
    {
        TForm1 &w = open(xyzBook());
        w.list()->selectRow(2);
        // Editing, unlike adding, leaves the day, month and year boxes alone. They are filled
        // before the dialog opens and must be found unchanged inside it.
        control<QLineEdit>(dialog(), "Edit6")->setText(QStringLiteral("7"));
        control<QComboBox>(dialog(), "ComboBox1")->setCurrentIndex(3);
        control<QComboBox>(dialog(), "ComboBox2")->setEditText(QStringLiteral("1985"));
        QStringList seen;
        whenModal([&](QWidget *modal) {
            TForm2 &d = dialog();
            // Edit7 is read between Edit2 and Edit3 so that the values come in the order of the
            // entry's fields: name, phone, e-mail, mobile, address, note.
            seen << modal->windowTitle() << control<QLineEdit>(d, "Edit1")->text() << control<QLineEdit>(d, "Edit2")->text() << control<QLineEdit>(d, "Edit7")->text()
                 << control<QLineEdit>(d, "Edit3")->text() << control<QLineEdit>(d, "Edit4")->text() << control<QLineEdit>(d, "Edit5")->text() << control<QLineEdit>(d, "Edit6")->text()
                 << control<QComboBox>(d, "ComboBox1")->currentText() << control<QComboBox>(d, "ComboBox2")->currentText();
            QVERIFY(control<QLineEdit>(d, "Edit1")->hasSelectedText());  // focus from the program selects all
            control<QLineEdit>(d, "Edit2")->setText(QStringLiteral("33"));
            control<QAbstractButton>(d, "SpeedButton1")->click();
        });
        QTest::keyClick(control<ListView>(w, "ListView1"), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(seen, (QStringList{"Editeaza Z", "Z", "3", "z@m", "073", "Str Z", "nz", "7", "Martie [03]",
                                    "1985"}));
        QCOMPARE(w.list()->field(2, FieldPhone), std::string("33"));
        QCOMPARE(w.list()->field(2, FieldEmail), std::string("z@m"));
    }

    void editWithoutSelectionDoesNothing()
    {
        TForm1 &w = open(xyzBook());
        w.list()->clearSelection();
        // Watches for modal windows during the click. Looking at the entry dialog alone would
        // overlook a message box.
        ModalWatch watch;
        control<QAbstractButton>(w, "SpeedButton3")->click();
        QCOMPARE(watch.opened, QStringList());
        QVERIFY(!dialog().isVisible());
    }

    // Every byte of every field survives an edit confirmed unchanged.
    void unchangedOkKeepsEveryByte()
    {
        Book book;
        QByteArray all;
        // Starts at 0x20 because CR or LF would end a line of the book and NUL its text. The
        // counter is an int so that it can reach 0x100 and end the loop.
        for (int b = 0x20; b < 0x100; ++b)
            all += char(b);
        // The string runs from 0x20 to 0xFF, so its index 0x60 is byte 0x80: the name gets two
        // blanks and the 128 high bytes, the phone the 96 bytes below 0x80. The outer blanks would
        // reveal any trimming.
        book.entries = {{"  " + all.mid(0x60), all.mid(0, 0x60), " ", "", "\x81\x83\x88\x90\x98", "x  "}};
        TForm1 &w = open(book);
        // Copied before the edit, as Ok writes the dialog's fields back to this row.
        const TPhoneEntry before = w.list()->entry(0);
        whenModal([](QWidget *) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
        control<ListView>(w, "ListView1")->setFocus();
        QTest::keyClick(control<ListView>(w, "ListView1"), Qt::Key_Return);  // Enter in the list edits
        QCOMPARE(w.list()->entry(0), before);
    }

    void dataComposesTheNote_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("note");
        QTest::newRow("all chosen") << "7" << 3 << "1985" << "7 - Martie [03] - 1985";
        // Empty parts keep both separators: " - " twice with nothing around them gives the six
        // characters of the expected note.
        QTest::newRow("nothing chosen") << "" << 0 << "" << " -  - ";
        QTest::newRow("no validation") << "99" << 12 << "abcd" << "99 - Decembrie [12] - abcd";
    }

    void dataComposesTheNote()
    {
        QFETCH(QString, day);
        QFETCH(int, month);
        QFETCH(QString, year);
        QFETCH(QString, note);
        TForm1 &w = open(xyzBook());
        w.list()->selectRow(0);
        whenModal([&](QWidget *) {
            // Set inside the lambda because adding clears the date boxes as the dialog opens;
            // values given earlier would be lost.
            control<QLineEdit>(dialog(), "Edit6")->setText(day);
            control<QComboBox>(dialog(), "ComboBox1")->setCurrentIndex(month);
            control<QComboBox>(dialog(), "ComboBox2")->setEditText(year);
            control<QAbstractButton>(dialog(), "SpeedButton2")->click();
            QCOMPARE(control<QLineEdit>(dialog(), "Edit5")->text(), note);
            control<QPushButton>(dialog(), "Button1")->click();  // Cancel: nothing added
        });
        control<QAbstractButton>(w, "SpeedButton1")->click();  // add: the note starts empty
        QCOMPARE(names(*w.list()), (QStringList{"X", "Y", "Z"}));
    }

    // "Data" puts the date where the note's cursor is, over the note's
    // selection only, also when the focus went on to the date boxes since
    // (which drops a box's selection); Ctrl+Z in the note takes it back, and
    // Cancel leaves the entry as it was.
    void dataGoesWhereTheNoteCursorIs_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("expected");
        QTest::newRow("clicked at the end of the note")
            << int(ClickAtEnd) << "Nascut " << "Nascut 7 - Martie [03] - 1985";
        // Entering by Tab selects the whole note, so the date replaces all of it. Moving on to the
        // day box must not make the dialog forget that selection.
        QTest::newRow("Tab into the note, then on to the day")
            << int(TabThrough) << "Nascut la Brasov" << "7 - Martie [03] - 1985";
        // Only "pe zi" gives way to the date: the seven characters before it and the comma after
        // it stay.
        QTest::newRow("part selected, then on to the day")
            << int(SelectMiddleThenTab) << "Nascut pe zi, la Brasov" << "Nascut 7 - Martie [03] - 1985, la Brasov";
        QTest::newRow("part selected, the note keeps the focus")
            << int(SelectMiddle) << "Nascut pe zi, la Brasov" << "Nascut 7 - Martie [03] - 1985, la Brasov";
    }

    void dataGoesWhereTheNoteCursorIs()
    {
        QFETCH(int, how);
        QFETCH(QString, note);
        QFETCH(QString, expected);
        Book book = xyzBook();
        book.entries[1][FieldNote] = note.toLatin1();
        TForm1 &w = open(book);
        w.list()->selectRow(1);
        TForm2 &d = dialog();
        auto *noteBox = control<QLineEdit>(d, "Edit5");
        auto *day = control<QLineEdit>(d, "Edit6");
        // Month and year can be set before opening, since an edit keeps them. The day comes later,
        // because the way it is entered decides whether the note loses the focus.
        control<QComboBox>(d, "ComboBox1")->setCurrentIndex(3);
        control<QComboBox>(d, "ComboBox2")->setEditText(QStringLiteral("1985"));
        QString composed, undone, again;
        whenModal([&](QWidget *) {
            const QPoint inside(5, noteBox->height() / 2);
            switch (how) {
            case ClickAtEnd:
                // A click near the right edge lies beyond the short text and so puts the cursor at
                // its end.
                QTest::mouseClick(noteBox, Qt::LeftButton, {}, QPoint(noteBox->width() - 5, inside.y()));
                QTest::mouseClick(day, Qt::LeftButton, {}, QPoint(5, 5));
                QTest::keyClicks(day, QStringLiteral("7"));
                break;
            case TabThrough:
                // Five Tabs lead from Edit1 over Edit2, Edit7, Edit3 and Edit4 to the note.
                for (int i = 0; i < 5; ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), noteBox);
                QCOMPARE(noteBox->selectedText(), note);
                QTest::keyClick(noteBox, Qt::Key_Tab);
                QTest::keyClicks(day, QStringLiteral("7"));
                break;
            case SelectMiddleThenTab:
            case SelectMiddle:
                // setText() fills the day without moving the focus, which has to stay in the note
                // in this case.
                if (how == SelectMiddle)
                    day->setText(QStringLiteral("7"));
                QTest::mouseClick(noteBox, Qt::LeftButton, {}, inside);
                // Home gives a start that does not depend on where the click fell. Seven steps
                // pass "Nascut " and five more with Shift mark "pe zi".
                QTest::keyClick(noteBox, Qt::Key_Home);
                for (int i = 0; i < 7; ++i)
                    QTest::keyClick(noteBox, Qt::Key_Right);
                for (int i = 0; i < 5; ++i)
                    QTest::keyClick(noteBox, Qt::Key_Right, Qt::ShiftModifier);
                QCOMPARE(noteBox->selectedText(), QStringLiteral("pe zi"));
                if (how == SelectMiddleThenTab) {
                    QTest::keyClick(noteBox, Qt::Key_Tab);
                    QTest::keyClicks(day, QStringLiteral("7"));
                }
                break;
            }
            // Confirms the starting point before "Data" is pressed: the note has the focus in the
            // SelectMiddle case and in no other.
            QCOMPARE(QApplication::focusWidget() == noteBox, how == SelectMiddle);
            control<QAbstractButton>(d, "SpeedButton2")->click();
            composed = noteBox->text();
            QTest::mouseClick(noteBox, Qt::LeftButton, {}, inside);
            // One Ctrl+Z must bring back the full old note, so removing the selection and
            // inserting the date have to form a single undo step.
            QTest::keyClick(noteBox, Qt::Key_Z, Qt::ControlModifier);
            undone = noteBox->text();
            control<QAbstractButton>(d, "SpeedButton2")->click();
            again = noteBox->text();
            control<QPushButton>(d, "Button1")->click();
        });
        control<QAbstractButton>(w, "SpeedButton3")->click();
        QCOMPARE(composed, expected);
        QCOMPARE(undone, note);
        QVERIFY(again != note);
        QCOMPARE(std::string(w.list()->field(1, FieldNote)), note.toStdString());  // Cancel
    }

    // Del in the search box asks about the selected entry; the real box
    // answers Yes on Enter and No on Esc.
    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("Enter is Yes") << int(Qt::Key_Return) << QStringList{"X", "Z"};
        QTest::newRow("Esc is No") << int(Qt::Key_Escape) << QStringList{"X", "Y", "Z"};
    }

    void deleteAsksFirst()
    {
        QFETCH(int, key);
        QFETCH(QStringList, after);
        m_dialogs.reset();  // the real message box
        TForm1 &w = open(xyzBook());
        w.list()->selectRow(1);
        control<QLineEdit>(w, "Edit1")->setFocus();
        control<QLineEdit>(w, "Edit1")->setText(QStringLiteral("Y"));
        // With the cursor in front of the Y, a Delete handled by the search box would empty it.
        control<QLineEdit>(w, "Edit1")->setCursorPosition(0);
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenModal([&](QWidget *modal) {
            // The cast gives null for another kind of window, and the check then stops the lambda
            // before text() is called on it.
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            text = box->text();
            icon = box->icon();
            QTest::keyClick(box, Qt::Key(key));
        });
        QTest::keyClick(control<QLineEdit>(w, "Edit1"), Qt::Key_Delete);
        QCOMPARE(text, QStringLiteral("Chiar vrei sa stergi inregistrarea \"Y\" ?"));
        QCOMPARE(icon, QMessageBox::Question);
        QCOMPARE(control<QLineEdit>(w, "Edit1")->text(), QStringLiteral("Y"));  // no character deleted
        QCOMPARE(names(*w.list()), after);
        // Index 1 is selected in both cases, but after Yes it is Z, which has moved up, and after
        // No it is still Y.
        QCOMPARE(w.list()->selectedRow(), 1);
    }

    void deleteFirstRowLeavesNoSelection()
    {
        TForm1 &w = open(xyzBook());
        w.list()->selectRow(0);
        control<QAction>(w, "Sterge2")->trigger();
        QCOMPARE(m_dialogs->questions.size(), 1);
        QCOMPARE(names(*w.list()), (QStringList{"Y", "Z"}));
        // Deleting row 0 clears the selection, whereas deleting row 1 in the test above left index
        // 1 selected.
        QCOMPARE(w.list()->selectedRow(), -1);
        QCOMPARE(w.statusPanel(0), QStringLiteral("2 numere in baza de date"));
    }

    void dialogIsCentredFirstThenStaysWhereLeft()
    {
        TForm1 &w = open();
        w.move(300, 200);
        QRect first;
        whenModal([&](QWidget *modal) {
            first = modal->frameGeometry();
            // Stands for the user dragging the dialog away: the next opening must come up at this
            // point and not be centred again.
            modal->move(20, 30);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        control<QAbstractButton>(w, "SpeedButton1")->click();
        const QRect owner = w.frameGeometry();
        // Centred, give or take the rounding of the halves and the frame.
        QVERIFY2(qAbs(first.center().x() - owner.center().x()) <= 3, qPrintable(QString::number(first.center().x())));
        QVERIFY2(qAbs(first.center().y() - owner.center().y()) <= 3, qPrintable(QString::number(first.center().y())));
        QPoint second;
        whenModal([&](QWidget *modal) {
            second = modal->pos();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        control<QAbstractButton>(w, "SpeedButton1")->click();
        QCOMPARE(second, QPoint(20, 30));
    }

    void editBoxesSelectOnKeyboardFocusOnly()
    {
        TForm1 &w = open(xyzBook());
        w.list()->selectRow(0);
        // Both start with the wrong answer, so the checks at the end fail if the lambda never
        // runs.
        bool byTab = false;
        bool byClick = true;
        whenModal([&](QWidget *) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Row 0 has the phone 1, and arriving by Tab must select it, whereas the click below
            // may only place the cursor.
            byTab = control<QLineEdit>(dialog(), "Edit2")->hasSelectedText() && control<QLineEdit>(dialog(), "Edit2")->selectedText() == "1";
            QTest::mouseClick(control<QLineEdit>(dialog(), "Edit4"), Qt::LeftButton, {}, QPoint(5, 5));
            byClick = control<QLineEdit>(dialog(), "Edit4")->hasSelectedText();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        control<QAbstractButton>(w, "SpeedButton3")->click();
        QVERIFY(byTab);
        QVERIFY(!byClick);
    }
};

// Runs these slots under a QApplication of their own, in a test program separate from that of the
// main window's tests.
QTEST_MAIN(TestTForm2)
#include "tst_tform2.moc"
