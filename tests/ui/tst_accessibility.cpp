// What a screen reader finds: every control the keyboard reaches has a
// name, in the built-in texts and in the bundled languages.
#include "testsupport.h"
#include "windowtest.h"
#include "ui/about/tabout.h"
#include "ui/add/tform2.h"
#include "ui/download/tdownform.h"
#include "ui/forms.h"
#include "ui/main/tform1.h"
#include "ui/settings/tform3.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QTest>

using namespace carnetix;
using namespace carnetix::test;

class TestAccessibility : public WindowTest {
    Q_OBJECT

private slots:
    void everyControlHasAName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("built-in") << QString();
        QTest::newRow("English") << "English.tlg";
        QTest::newRow("Romana") << "Romana.tlg";
    }
    void everyControlHasAName()
    {
        QFETCH(QString, file);
        if (!file.isEmpty())
            addLanguage(file, readAll(QStringLiteral(CARNETIX_LANG_DATA "/") + file));
        Book book;
        book.entries << QList<QByteArray>{"Ana", "0722", "", "", "", ""};
        TForm1 &w = open(book);
        if (!file.isEmpty())
            languageItem(w, 1)->trigger();

        QStringList nameless;
        int controls = 0;
        for (QWidget *top : std::initializer_list<QWidget *>{m_forms->form1.get(), m_forms->form2.get(),
                                                             m_forms->about.get(), m_forms->down.get(),
                                                             m_forms->form3.get()}) {
            for (QWidget *c : top->findChildren<QWidget *>()) {
                // A combo box's drop-down list is a window of its own.
                if (!(c->focusPolicy() & Qt::TabFocus) || c->focusProxy() || c->window() != top)
                    continue;
                // The edit box inside a combo or spin box is named with it.
                if (qobject_cast<QComboBox *>(c->parentWidget()) || qobject_cast<QAbstractSpinBox *>(c->parentWidget()))
                    continue;
                ++controls;
                QAccessibleInterface *a = QAccessible::queryAccessibleInterface(c);
                if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
                    nameless << top->objectName() + QLatin1Char('/') + c->objectName() + QLatin1Char(' ')
                                    + QString::fromLatin1(c->metaObject()->className());
            }
        }
        QVERIFY(controls > 40);
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral(", "))));
        // The list tells the selected entry.
        QVERIFY(QAccessible::queryAccessibleInterface(control<QWidget>(w, "ListView1"))
                    ->text(QAccessible::Description)
                    .contains(QStringLiteral("0722")));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
