// The program from the keyboard alone: access keys in both bundled
// languages, F10, the list's pop-up menu, moving rows, the tab order.
#include "../common.h"
#include "testsupport.h"
#include "windowtest.h"
#include "ui/about/tabout.h"
#include "ui/add/tform2.h"
#include "ui/forms.h"
#include "ui/main/listview.h"
#include "ui/main/tform1.h"
#include "ui/settings/tform3.h"
#include "ui/undo/listhistory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

using namespace carnetix;
using namespace carnetix::test;

namespace {

// The letter after a single "&", lower case; none without one.
QChar accessKey(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// Access keys found twice among these texts, as "k: first | second".
QStringList clashes(const QStringList &texts)
{
    QHash<QChar, QString> seen;
    QStringList out;
    for (const QString &t : texts) {
        const QChar key = accessKey(t);
        if (key.isNull())
            continue;
        if (seen.contains(key))
            out << QString(key) + QStringLiteral(": ") + seen[key] + QStringLiteral(" | ") + t;
        seen.insert(key, t);
    }
    return out;
}

QStringList actionTexts(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            out << (a->menu() ? a->menu()->title() : a->text());
    return out;
}

// What Alt+key reaches in a window or on a page: buttons, group boxes,
// tabs, and labels that lead to a box.
QStringList keyedTexts(QWidget *area, bool descend = true)
{
    QStringList out;
    const auto options = descend ? Qt::FindChildrenRecursively : Qt::FindDirectChildrenOnly;
    for (QAbstractButton *b : area->findChildren<QAbstractButton *>(QString(), options))
        out << b->text();
    for (QLabel *l : area->findChildren<QLabel *>(QString(), options))
        if (l->buddy())
            out << l->text();
    for (QGroupBox *g : area->findChildren<QGroupBox *>(QString(), options))
        out << g->title();
    return out;
}

} // namespace

class TestKeyboard : public WindowTest {
    Q_OBJECT

private:
    static Book rows(std::initializer_list<const char *> names)
    {
        Book book;
        for (const char *n : names)
            book.entries << QList<QByteArray>{n, "1", "", "", "", ""};
        return book;
    }

private slots:
    // Each menu level and each dialog has each access key once, in the
    // built-in texts and in both bundled languages; the menus named by the
    // language file have keys of their own.
    void accessKeysAreUnique_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("built-in") << QString();
        QTest::newRow("English") << "English.tlg";
        QTest::newRow("Romana") << "Romana.tlg";
    }
    void accessKeysAreUnique()
    {
        QFETCH(QString, file);
        if (!file.isEmpty())
            addLanguage(file, readAll(QStringLiteral(CARNETIX_LANG_DATA "/") + file));
        TForm1 &w = open();
        if (!file.isEmpty())
            languageItem(w, 1)->trigger();
        QVERIFY(m_dialogs->errors.isEmpty());

        // The menu bar and the window's own controls answer Alt together.
        QStringList top;
        for (QAction *a : w.menuBar()->actions())
            top << a->text();
        QStringList level = top + keyedTexts(control<QWidget>(w, "Panel2"));
        QCOMPARE(clashes(level), QStringList());
        for (const char *menu : {"File1", "Manager1", "Limba1", "Setari1", "Help1"})
            QVERIFY2(!accessKey(control<QMenu>(w, menu)->title()).isNull(), menu);
        for (QMenu *menu : w.findChildren<QMenu *>()) {
            if (menu->window() != menu)
                continue;
            QCOMPARE(clashes(actionTexts(menu)), QStringList());
        }
        for (const char *item : {"Adauga1", "Sterge1", "Editeaza1", "Anuleaza1", "Refa1", "Setariprogram1",
                                 "SetariInternet1", "Setariinterfata1", "Despre1", "Update1"})
            QVERIFY2(!accessKey(control<QAction>(w, item)->text()).isNull(), item);
        QVERIFY(!accessKey(control<QMenu>(w, "Sortare1")->title()).isNull());

        // The dialogs: the settings dialog page by page, with its tabs and
        // its close button on every page.
        QCOMPARE(clashes(keyedTexts(m_forms->form2.get())), QStringList());
        QCOMPARE(clashes(keyedTexts(m_forms->about.get())), QStringList());
        auto *pages = control<QTabWidget>(*m_forms->form3, "Pages");
        QStringList always = keyedTexts(m_forms->form3.get(), false);
        for (int i = 0; i < pages->count(); ++i)
            always << pages->tabText(i);
        for (int i = 0; i < pages->count(); ++i)
            QCOMPARE(clashes(always + keyedTexts(pages->widget(i))), QStringList());
    }

    // Ctrl+Up and Ctrl+Down move the selected row one place, one undo step
    // each, as a drag onto the neighbour would; at the ends nothing moves.
    void movingRows_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("after");
        const QStringList abcd{"A", "B", "C", "D"};
        QTest::newRow("down") << 1 << int(Qt::Key_Down) << QStringList{"A", "C", "B", "D"};
        QTest::newRow("up") << 2 << int(Qt::Key_Up) << QStringList{"A", "C", "B", "D"};
        QTest::newRow("last down") << 3 << int(Qt::Key_Down) << abcd;
        QTest::newRow("first up") << 0 << int(Qt::Key_Up) << abcd;
    }
    void movingRows()
    {
        QFETCH(int, selected);
        QFETCH(int, key);
        QFETCH(QStringList, after);
        TForm1 &w = open(rows({"A", "B", "C", "D"}));
        auto *list = control<ListView>(w, "ListView1");
        w.list()->selectRow(selected);
        list->setFocus();
        const int steps = w.history()->stack()->count();
        QTest::keyClick(list, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(names(*w.list()), after);
        const bool moved = after != QStringList{"A", "B", "C", "D"};
        QCOMPARE(w.history()->stack()->count(), steps + (moved ? 1 : 0));
        QCOMPARE(names(*w.list()).at(w.list()->selectedRow()), QStringLiteral("ABCD").mid(selected, 1));
        if (moved) {
            w.history()->undo();
            QCOMPARE(names(*w.list()), (QStringList{"A", "B", "C", "D"}));
        }
    }

    // With automatic sorting by name a move is a drop: the row sorts back.
    void movingSortedRows()
    {
        TForm1 &w = open(rows({"A", "B", "C"}));
        control<QAction>(w, "Dupanume1")->trigger();
        w.list()->selectRow(0);
        QTest::keyClick(control<ListView>(w, "ListView1"), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(names(*w.list()), (QStringList{"A", "B", "C"}));
    }

    // F10 opens the menu bar; Shift+F10 and the Menu key the list's pop-up.
    void menusFromTheKeyboard()
    {
        TForm1 &w = open(rows({"A", "B"}));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *list = control<ListView>(w, "ListView1");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F10);
        QTRY_COMPARE(w.menuBar()->activeAction(), control<QMenu>(w, "File1")->menuAction());
        QTRY_VERIFY(control<QMenu>(w, "File1")->isVisible());
        control<QMenu>(w, "File1")->close();
        QTRY_VERIFY(!control<QMenu>(w, "File1")->isVisible());

        auto *popup = control<QMenu>(w, "PopupMenu1");
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
            list->setFocus();
            QTest::keyClick(list, key, modifiers);
            QTRY_VERIFY(popup->isVisible());
            popup->close();
            QTRY_VERIFY(!popup->isVisible());
        }
    }

    // Tab goes from the list through the boxes and the buttons below it.
    void tabOrder()
    {
        TForm1 &w = open(rows({"A"}));
        control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("A"));  // the pane shows
        QStringList order;
        QWidget *at = control<QWidget>(w, "ListView1");
        for (int i = 0; i < 8; ++i) {
            order << at->objectName();
            at = at->nextInFocusChain();
            while (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisibleTo(&w))
                at = at->nextInFocusChain();
        }
        QCOMPARE(order.mid(0, 8), (QStringList{"ListView1", "Edit1", "SpeedButton1", "SpeedButton2", "SpeedButton3",
                                               "Edit2", "ListView3", "CheckBox1"}));

        // The entry dialog's date button is on the way too.
        QStringList dialog;
        at = control<QWidget>(*m_forms->form2, "Edit1");
        for (int i = 0; i < 12; ++i) {
            dialog << at->objectName();
            do
                at = at->nextInFocusChain();
            while (!(at->focusPolicy() & Qt::TabFocus) || at->isWindow());
        }
        QVERIFY2(dialog.contains(QStringLiteral("SpeedButton2")), qPrintable(dialog.join(' ')));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
