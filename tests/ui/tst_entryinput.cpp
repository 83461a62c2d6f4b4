// What reaches the entry dialog's boxes (typed, pasted, dropped, or read
// from the file) and what the delete question shows: the phone book keeps
// one line per field and every other entry intact.
#include "core/codepage.h"
#include "core/phonelist.h"
#include "ui/add/tform2.h"
#include "ui/edits.h"
#include "ui/main/listview.h"
#include "windowtest.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

using namespace carnetix;
using namespace carnetix::test;

Q_DECLARE_METATYPE(std::string)

namespace {

void pasteText(QWidget *box, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

void dropText(QWidget *box, const QString &text)
{
    QMimeData mime;
    mime.setText(text);
    const QPointF at(box->width() - 2, box->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
}

} // namespace

class TestEntryInput : public WindowTest {
    Q_OBJECT

private:
    // The boxes in field order: name, phone, e-mail, mobile, address, note.
    QLineEdit *box(int field)
    {
        TForm2 &d = dialog();
        QLineEdit *boxes[] = {control<QLineEdit>(d, "Edit1"), control<QLineEdit>(d, "Edit2"), control<QLineEdit>(d, "Edit7"), control<QLineEdit>(d, "Edit3"), control<QLineEdit>(d, "Edit4"), control<QLineEdit>(d, "Edit5")};
        return boxes[field];
    }
    // Closes the program (which saves) and starts it again on the same folder.
    TForm1 &reopen()
    {
        m_forms->form1->close();
        m_forms.reset();
        return open();
    }
    void expectXyzIntact(const PhoneList &list)
    {
        const Book book = xyzBook();
        for (const QList<QByteArray> &e : book.entries) {
            const int row = list.findExact(e[0].toStdString());
            QVERIFY2(row >= 0, e[0].constData());
            for (int f = 0; f < FieldCount; ++f)
                QCOMPARE(QByteArray::fromStdString(std::string(list.field(row, f))), e[f]);
        }
    }

private slots:
    // A pasted or dropped text with line breaks or controls lands in its own
    // field, and the book reopens with every entry where it was.
    void pastedTextStaysInItsField_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("three-line address") << int(FieldAddress) << false
                                            << "Str. Lunga 5\r\nBl. A, Sc. 2\n\nBucuresti"
                                            << QByteArray("Str. Lunga 5 Bl. A, Sc. 2 Bucuresti");
        QTest::newRow("address dropped") << int(FieldAddress) << true << "Str. Scurta 1\r\r\nCluj"
                                         << QByteArray("Str. Scurta 1 Cluj");
        QTest::newRow("line and paragraph separators") << int(FieldNote) << false
                                                       << QString::fromUtf16(u"unu\u2028doi\u2029\u2029trei")
                                                       << QByteArray("unu doi trei");
        QTest::newRow("NUL and controls, TAB kept")
            << int(FieldPhone) << false << QString::fromUtf16(u"021\t55\u0000\u0001\u001b9", 10)
            << QByteArray("021\t55   9");
        QTest::newRow("e-mail over two lines") << int(FieldEmail) << true << "ana@\nexemplu.ro"
                                               << QByteArray("ana@ exemplu.ro");
        QTest::newRow("mobile") << int(FieldMobile) << false << "0722\n111 222\n" << QByteArray("0722 111 222 ");
        QTest::newRow("comma-below letters") << int(FieldName) << false
                                             << QString::fromUtf16(u"Ștefan Țurcanu și ț")
                                             << QByteArray("\xAAtefan \xDEurcanu \xBAi \xFE");
        QTest::newRow("other scripts in Latin letters, emoji left out")
            << int(FieldNote) << false << QString::fromUtf16(u"ok\u4E2D\u6587 \U0001F600ok\u20AC")
            << QByteArray("okzhong w\xE9n ok\x80");
        QTest::newRow("Cyrillic name dropped") << int(FieldName) << true << QString::fromUtf8("Андрей Ştefan")
                                               << QByteArray("Andrey \xAAtefan");
    }
    void pastedTextStaysInItsField()
    {
        QFETCH(int, field);
        QFETCH(bool, drop);
        QFETCH(QString, text);
        QFETCH(QByteArray, stored);
        TForm1 &w = open(xyzBook());
        const QByteArray name = field == FieldName ? stored : QByteArray("N");
        whenModal([&](QWidget *) {
            if (field != FieldName)
                typeText(box(FieldName), QStringLiteral("N"));
            QLineEdit *target = box(field);
            target->setFocus();
            if (drop)
                dropText(target, text);
            else
                pasteText(target, text);
            QCOMPARE(target->text(), decodeText(stored.toStdString()));
            control<QAbstractButton>(dialog(), "SpeedButton1")->click();
        });
        control<QAbstractButton>(w, "SpeedButton1")->click();
        QCOMPARE(w.list()->count(), 4);

        TForm1 &again = reopen();
        QCOMPARE(again.list()->count(), 4);
        QVERIFY(m_dialogs->errors.isEmpty());
        const int row = again.list()->findExact(name.toStdString());
        QVERIFY(row >= 0);
        QCOMPARE(QByteArray::fromStdString(std::string(again.list()->field(row, field))), stored);
        expectXyzIntact(*again.list());
        // One line per field: 31 lines before the entries, then 7 for each.
        QCOMPARE(fileLines(dataPath()).size(), bookFileLines(4));
    }

    // Typing follows the same rules: ș becomes ş, a character the code page
    // lacks does not appear at all.
    void typedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("comma below") << QString::fromUtf16(u"ștefan Ța") << QString::fromUtf16(u"ştefan Ţa");
        QTest::newRow("unheld refused") << QString::fromUtf16(u"a\u4E2Db\u0107") << QString::fromUtf16(u"ab\u0107");
    }
    void typedText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        open();
        for (int f = 0; f < FieldCount; ++f) {
            box(f)->clear();
            typeText(box(f), typed);
            QCOMPARE(box(f)->text(), shown);
        }
    }

    // "ș" typed in the real dialog is saved as the code page's ş (0xBA).
    void typedCommaBelowIsSavedAsCedilla()
    {
        TForm1 &w = open();
        whenModal([&](QWidget *) {
            typeText(QApplication::focusWidget(), QString::fromUtf16(u"Roș"));
            control<QAbstractButton>(dialog(), "SpeedButton1")->click();
        });
        control<QAbstractButton>(w, "SpeedButton1")->click();
        w.close();
        QVERIFY(fileLines(dataPath()).contains(QByteArray("Ro\xBA")));
    }

    // Fields longer than a line edit's default limit survive an edit of
    // another field, and the edited field itself may be that long too.
    void longFieldsSurviveAnEdit()
    {
        QByteArray note;
        while (note.size() < 40000)
            note += QByteArray::number(note.size()) + ' ';
        note.truncate(40000);
        const QByteArray address = QByteArray(33000, 'a') + "end";
        TForm1 &w = open(bookOf({{"L", "1", "", "", address, note}}));
        w.list()->selectRow(0);
        whenModal([&](QWidget *) {
            QCOMPARE(control<QLineEdit>(dialog(), "Edit5")->text().size(), note.size());
            control<QLineEdit>(dialog(), "Edit2")->selectAll();
            typeText(control<QLineEdit>(dialog(), "Edit2"), QStringLiteral("99"));
            control<QLineEdit>(dialog(), "Edit1")->end(false);
            pasteText(control<QLineEdit>(dialog(), "Edit1"), QString(35000, QLatin1Char('n')));
            control<QAbstractButton>(dialog(), "SpeedButton1")->click();
        });
        control<QAbstractButton>(w, "SpeedButton3")->click();
        TForm1 &again = reopen();
        QCOMPARE(again.list()->count(), 1);
        QCOMPARE(again.list()->field(0, FieldPhone), std::string("99"));
        QCOMPARE(QByteArray::fromStdString(std::string(again.list()->field(0, FieldNote))), note);
        QCOMPARE(QByteArray::fromStdString(std::string(again.list()->field(0, FieldAddress))), address);
        QCOMPARE(again.list()->field(0, FieldName).size(), std::size_t(35001));
    }

    // Names are shown as written in the real delete question, never as markup.
    void deleteQuestionShowsNamesAsWritten()
    {
        m_dialogs.reset();  // the real boxes
        TForm1 &w = open(bookOf({{"<b>Ana & Co</b> &lt;", "1"}}));
        w.list()->selectRow(0);
        ShownBox shown;
        whenMessageBox(shown, QMessageBox::No);
        control<QAbstractButton>(w, "SpeedButton2")->click();
        QCOMPARE(shown.format, Qt::PlainText);
        QCOMPARE(shown.text, QStringLiteral("Chiar vrei sa stergi inregistrarea \"<b>Ana & Co</b> &lt;\" ?"));
        QCOMPARE(w.list()->count(), 1);
    }
};

QTEST_MAIN(TestEntryInput)
#include "tst_entryinput.moc"
