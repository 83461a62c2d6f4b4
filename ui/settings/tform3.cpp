#include "ui/settings/tform3.h"

#include "lang/texttable.h"
#include "ui/guard.h"
#include "ui/labeltext.h"
#include "ui/style.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

namespace carnetix {

namespace {

constexpr int ClientWidth = 362;
constexpr int ClientHeight = 295;

template <class W>
W *place(W *widget, const char *name, int x, int y, int w, int h)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption, bool checked, int x,
                    int y, int w, int h)
{
    auto *box = place(new QCheckBox(caption, parent), name, x, y, w, h);
    box->setChecked(checked);
    return box;
}

// A check box with nothing to its right may grow to show its whole caption
// when the check mark or the font takes more room than the design's.
void fitWidth(QCheckBox *box)
{
    constexpr int RightEdge = 345;  // the right edge of the page's group boxes
    const int wanted = qMin(box->sizeHint().width(), RightEdge - box->x());
    if (wanted > box->width())
        box->resize(wanted, box->height());
}

// Labels size themselves to their text.
QLabel *label(QWidget *parent, const char *name, const QString &caption, int x, int y)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(x, y);
    l->adjustSize();
    return l;
}

QLineEdit *edit(QWidget *parent, const char *name, const QString &text, int x, int y, int w, int h)
{
    auto *e = place(new QLineEdit(text, parent), name, x, y, w, h);
    e->setCursorPosition(0);
    return e;
}

QWidget *page(QTabWidget *pages, const char *name, const QString &caption)
{
    auto *p = new QWidget;
    p->setObjectName(QString::fromLatin1(name));
    pages->addTab(p, caption);
    return p;
}

} // namespace

TForm3::TForm3(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form3"));

    setModal(true);
    setFont(msSansSerif());
    setFixedSize(ClientWidth, ClientHeight);

    Pages = place(new QTabWidget(this), "Pages", 0, 0, ClientWidth, 257);
    buildGeneral();
    buildInternet();
    buildInterface();
    Pages->setCurrentIndex(0);

    Button1 = place(new QPushButton(this), "Button1", 280, 264, 75, 25);
    connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    setTabOrder(Pages, Button1);
    setTexts(TextTable());
}

void TForm3::setTexts(const TextTable &texts)
{
    namespace L = TextLine;
    const auto t = [&texts](int line) { return texts.text(line); };
    setWindowTitle(t(L::SettingsTitle));
    Pages->tabBar()->setAccessibleName(t(L::SettingsTitle));
    Button1->setText(t(L::SettingsClose));
    Pages->setTabText(Pages->indexOf(Tab1), t(L::SettingsGeneralPage));
    Pages->setTabText(Pages->indexOf(Tab2), t(L::SettingsInternetPage));
    Pages->setTabText(Pages->indexOf(TabSheet1), t(L::SettingsInterfacePage));
    CheckBox1->setText(t(L::BackupOnClose));
    GroupBox1->setTitle(t(L::LanguageGroup));
    setLabelText(Label1, Edit1, t(L::LanguageFolder));
    Button2->setText(t(L::LanguageSelect));
    CheckBox2->setText(t(L::UseProxy));
    setLabelText(Label3, Edit2, t(L::ProxyAddress));
    setLabelText(Label4, Edit3, t(L::ProxyPort));
    setLabelText(Label5, Edit4, t(L::HttpPort));
    setLabelText(Label2, Edit5, t(L::HttpTimeout));
    CheckBox7->setText(t(L::CheckConnection));
    GroupBox2->setTitle(t(L::MainListGroup));
    CheckBox3->setText(t(L::GridLines));
    CheckBox4->setText(t(L::RowIcons));
    CheckBox5->setText(t(L::WholeRow));
    CheckBox6->setText(t(L::HotTrack));
    RadioButton1->setText(t(L::ListViewStyle));
    RadioButton2->setText(t(L::LargeIcons));
    // Labels follow their texts; check boxes with room to their right too.
    for (QLabel *l : {Label1, Label3, Label4, Label5, Label2})
        l->adjustSize();
    for (QCheckBox *box : {CheckBox1, CheckBox2, CheckBox7})
        fitWidth(box);
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{CheckBox3, CheckBox4, CheckBox5, CheckBox6,
                                                                        RadioButton1, RadioButton2})
        b->resize(qMax(b->width(), b->sizeHint().width()), b->height());
    fitTabs();
}

void TForm3::buildGeneral()
{
    Tab1 = page(Pages, "Tab1", QString());
    CheckBox1 = checkBox(Tab1, "CheckBox1", QString(), true, 16, 10, 209, 17);
    GroupBox1 = place(new QGroupBox(Tab1), "GroupBox1", 8, 144, 337, 73);
    Label1 = label(GroupBox1, "Label1", QString(), 8, 18);
    Edit1 = edit(GroupBox1, "Edit1", QStringLiteral(".\\Lang"), 16, 40, 249, 21);
    // Language files are always looked for beside the program: "Select"
    // has nothing to do.
    Button2 = place(new QPushButton(GroupBox1), "Button2", 270, 38, 59, 25);
    Button2->setAutoDefault(false);

    setTabOrder(CheckBox1, Edit1);
    setTabOrder(Edit1, Button2);
}

void TForm3::buildInternet()
{
    Tab2 = page(Pages, "Tab2", QString());
    // The bevel frames the proxy fields and lies under the check box that
    // sits on its top edge.
    Bevel1 = place(new QFrame(Tab2), "Bevel1", 8, 16, 337, 49);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    CheckBox2 = checkBox(Tab2, "CheckBox2", QString(), false, 16, 8, 209, 17);
    CheckBox2->setAutoFillBackground(true);
    Label3 = label(Tab2, "Label3", QString(), 24, 34);
    Edit2 = edit(Tab2, "Edit2", QString(), 104, 32, 137, 21);
    Label4 = label(Tab2, "Label4", QString(), 256, 34);
    Edit3 = edit(Tab2, "Edit3", QString(), 288, 32, 33, 21);
    Label5 = label(Tab2, "Label5", QString(), 16, 98);
    Edit4 = edit(Tab2, "Edit4", QStringLiteral("80"), 120, 96, 33, 21);
    Label2 = label(Tab2, "Label2", QString(), 200, 98);
    Edit5 = edit(Tab2, "Edit5", QStringLiteral("30"), 272, 96, 49, 21);
    CheckBox7 = checkBox(Tab2, "CheckBox7", QString(), true, 16, 72, 313, 17);

    setTabOrder(CheckBox2, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Edit5);
    setTabOrder(Edit5, CheckBox7);
}

void TForm3::buildInterface()
{
    TabSheet1 = page(Pages, "TabSheet1", QString());
    GroupBox2 = place(new QGroupBox(TabSheet1), "GroupBox2", 8, 8, 337, 89);
    CheckBox3 = checkBox(GroupBox2, "CheckBox3", QString(), true, 8, 16, 121, 17);
    CheckBox4 = checkBox(GroupBox2, "CheckBox4", QString(), true, 8, 40, 97, 17);
    CheckBox5 = checkBox(GroupBox2, "CheckBox5", QString(), true, 8, 64, 129, 17);
    CheckBox6 = checkBox(GroupBox2, "CheckBox6", QString(), false, 144, 16, 97, 17);
    // Siblings in one box: choosing one clears the other.
    RadioButton1 = place(new QRadioButton(GroupBox2), "RadioButton1", 176, 40, 113, 17);
    RadioButton2 = place(new QRadioButton(GroupBox2), "RadioButton2", 176, 64, 121, 17);
    RadioButton1->setChecked(true);

    setTabOrder(CheckBox3, CheckBox4);
    setTabOrder(CheckBox4, CheckBox5);
    setTabOrder(CheckBox5, CheckBox6);
    setTabOrder(CheckBox6, RadioButton1);
    setTabOrder(RadioButton1, RadioButton2);
}

void TForm3::showPage(int page)
{
    Pages->setCurrentIndex(page);
}

bool TForm3::checksConnectionFirst() const
{
    return CheckBox7->isChecked();
}

void TForm3::Button1Click()
{
    // No confirm or cancel: what was changed stays in the controls.
    accept();
}

void TForm3::setPageCaption(QWidget *page, const QString &caption)
{
    const int at = Pages->indexOf(page);
    if (at < 0) {
        Pages->addTab(page, caption);
        // Its texts may grow while the dialog is open.
        page->installEventFilter(this);
    } else
        Pages->setTabText(at, caption);
    fitTabs();
}

// The design's size holds its own three tabs and pages; with a page more,
// the dialog widens until every tab shows its whole caption, and grows until
// that page (laid out, with texts that wrap) shows whole, the close button
// staying at the right edge, below the pages.
void TForm3::fitTabs()
{
    constexpr int PagesHeight = 257;
    constexpr int Frame = 4;  // the page control's border around a page
    int wantedWidth = qMax(ClientWidth, Pages->tabBar()->sizeHint().width() + 2);
    int pagesHeight = PagesHeight;
    for (int i = 0; i < Pages->count(); ++i) {
        QWidget *page = Pages->widget(i);
        if (!page->layout())
            continue;  // the design's pages keep their places
        wantedWidth = qMax(wantedWidth, page->minimumSizeHint().width() + Frame);
        const int inner = wantedWidth - Frame;
        const int height = page->hasHeightForWidth() ? page->heightForWidth(inner) : page->sizeHint().height();
        pagesHeight = qMax(pagesHeight, Pages->tabBar()->sizeHint().height() + height + Frame);
    }
    const int wantedHeight = ClientHeight - PagesHeight + pagesHeight;
    if (wantedWidth == width() && wantedHeight == height())
        return;
    const int buttonMargin = width() - Button1->x();
    const int buttonGap = Button1->y() - Pages->height();
    setFixedSize(wantedWidth, wantedHeight);
    Pages->resize(wantedWidth, pagesHeight);
    Button1->move(wantedWidth - buttonMargin, pagesHeight + buttonGap);
}

bool TForm3::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest && Pages->indexOf(qobject_cast<QWidget *>(watched)) >= 0)
        fitTabs();
    return QDialog::eventFilter(watched, event);
}

void TForm3::setVisible(bool visible)
{
    if (visible && !m_placed) {
        // Centred on the screen the first time; afterwards where it was.
        m_placed = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::setVisible(visible);
}

} // namespace carnetix
