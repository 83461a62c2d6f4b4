/*
 * Builds the main window in code and ties its widgets to their handlers. The constructor makes the
 * lists, the entry boxes, the menus and the update panel in turn, and connects signals after that,
 * because the connections use the finished pointers. A selection in the main list fills the second
 * status panel and moves the row mark, while changes in the list model refresh the entry count
 * and, where they touch the shown entry, its details. An event filter watches the edit boxes for
 * short-cuts and the list viewports for resizes, which stretch one column in each list.
 */
#include "ui/main/tform1.h"

#include "core/codepage.h"
#include "core/filterlist.h"
#include "core/phonelist.h"
#include "ui/edits.h"
#include "ui/guard.h"
#include "ui/icons.h"
#include "ui/main/listview.h"
#include "ui/main/panesplitter.h"
#include "ui/main/windowplace.h"
#include "ui/style.h"
#include "ui/sync/keychainstore.h"
#include "ui/sync/synccontroller.h"
#include "ui/undo/listhistory.h"

#include <QAction>
#include <QCheckBox>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace carnetix {

namespace {

constexpr int StatusPanel0Width = 160;

// A negative icon number means no icon, and an empty sequence no short-cut. addAction makes the
// menu the action's owner, so callers do not delete what they get back.
QAction *item(QMenu *menu, const char *name, const QString &caption, int icon = -1,
              const QKeySequence &shortcut = {})
{
    auto *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    if (icon >= 0)
        action->setIcon(mainImageList().at(icon));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// A menu bar shows a menu's icon in place of its caption, so only menus
// inside other menus get their icons.
QMenu *submenu(QWidget *parent, const char *name, const QString &caption, int icon = -1)
{
    auto *menu = new QMenu(caption, parent);
    menu->setObjectName(QString::fromLatin1(name));
    if (icon >= 0 && qobject_cast<QMenu *>(parent))
        menu->setIcon(mainImageList().at(icon));
    return menu;
}

QFrame *bevel(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setGeometry(x, y, w, h);
    return frame;
}

// The box draws no border and relies on a bevel around it. Edit1 at 10, 10 with 146 by 17 sits 2
// pixels inside Bevel2 at 8, 8 with 150 by 21, so the two geometries change together.
FocusEdit *borderlessEdit(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *edit = new FocusEdit(FocusEdit::OnFocus::Keep, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFrame(false);
    edit->setGeometry(x, y, w, h);
    return edit;
}

QToolButton *speedButton(QWidget *parent, const char *name, const QString &caption, int x,
                         int y, int w, int h)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setFocusPolicy(Qt::TabFocus);  // reached by Tab, not taken by a click
    button->setGeometry(x, y, w, h);
    return button;
}

// Runs the handler for each row that lost the selection, then for each that
// gained it: the loss is reported before the gain.
void onRowSelectionChanged(QItemSelectionModel *model, QObject *context, std::function<void(int)> handler)
{
    // The context object is the receiver, so the connection ends with it. The handler gets a bare
    // row number and is not told whether that row was lost or gained.
    QObject::connect(model, &QItemSelectionModel::selectionChanged, context,
                     [handler](const QItemSelection &selected, const QItemSelection &deselected) {
                         // Going from row 2 to row 5 calls handler(2) and then handler(5), so what
                         // the gained row sets is what remains. Walking rows instead of cells
                         // reports a range once per row, however many columns it spans.
                         for (const QItemSelection *part : {&deselected, &selected})
                             for (const QItemSelectionRange &range : *part)
                                 for (int row = range.top(); row <= range.bottom(); ++row)
                                     guarded([&] { handler(row); });
                     });
}

} // namespace

TForm1::TForm1(const QString &programFolder, QWidget *parent)
    : TForm1(ProgramPlaces::portable(programFolder), parent)
{
}

// Members are initialised in the order the class declares them, not as listed here. m_history
// needs m_list, and m_sync needs m_list, m_history and m_book's data path, so those must be
// declared earlier.
TForm1::TForm1(const ProgramPlaces &places, QWidget *parent)
    : QMainWindow(parent)
    , m_places(places)
    , m_programFolder(places.programFolder())
    , m_book(places.bookFolder(), places.rescueFolder())
    , m_list(new PhoneList(this))
    , m_filter(new FilterList(this))
    , m_history(new ListHistory(m_list, this))
    , m_sync(new SyncController(m_list, m_history, m_book.file().dataPath(), std::make_unique<KeychainPasswordStore>(), this))
{
    setObjectName(QStringLiteral("Form1"));
    setFont(tahoma());
    setWindowTitle(captionFor(QStringLiteral("Carnetix")));
    m_list->setImageList(QList<QVariant>(mainImageList().cbegin(), mainImageList().cend()));
    m_filter->setRowImage(filterRowIcon());
    m_filter->follow(m_list);

    // The order matters: buildUpdatePanel puts its panel on the central widget that buildControls
    // sets, and connectHandlers uses widgets and actions from all three. applyMoreTexts follows
    // because it fills captions they left empty, such as Importa1's.
    buildControls();
    buildMenus();
    buildUpdatePanel();
    connectHandlers();
    applyMoreTexts(TextTable());
    setupUpdate();

    move(DesignLeft, DesignTop);
    // The design height covers the client area without the menu bar, so the bar's own height is
    // added. Its size hint depends on the menus, which buildMenus has put in by now.
    resize(DesignClientWidth, DesignClientHeight + menuBar()->sizeHint().height());
    setMinimumSize(minimumClientSize({}));  // the frame is not known yet

    // Runs from creation: the note column takes the rest of the list after
    // about a second.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // Ticks once a minute while running, but is left stopped here, unlike Timer1.
    Timer2->setInterval(60000);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
}

TForm1::~TForm1() = default;

// The constructor applied its texts before these pointers were known, so they are applied again
// here, once the pointers are stored.
void TForm1::setForms(TForm2 *form2, Tabout *about, TDownForm *down, TForm3 *form3)
{
    m_form2 = form2;
    m_about = about;
    m_down = down;
    m_form3 = form3;
    m_sync->attachSettings(form3);
    applyMoreTexts(m_texts);  // the dialogs' texts as the main window's
}

QString TForm1::captionFor(const QString &name)
{
    return name + QStringLiteral(" v.1.2  ..:Vantro 2001:..  ") + QString::fromLatin1(WebAddress);
}

void TForm1::buildControls()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Client"));
    setCentralWidget(central);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *content = new QHBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    outer->addLayout(content, 1);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panel1Layout = new QVBoxLayout(Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    ListView1 = new ListView(Panel1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(m_list);
    // The view shares the model's own selection object, the one connectHandlers listens to. This
    // must follow setModel: Qt refuses a selection model that works on another model than the
    // view's.
    ListView1->setSelectionModel(m_list->selection());
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    panel1Layout->addWidget(ListView1);
    // Field numbers double as column numbers, and fitNoteColumn counts on the same when it reads
    // column widths by field.
    for (int field = 0; field < FieldCount; ++field) {
        m_list->setHeading(field, QString::fromLatin1(fieldInfo(field).heading));
        ListView1->setColumnWidth(field, fieldInfo(field).designWidth);
    }
    content->addWidget(Panel1, 1);

    Panel5 = new QWidget(central);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Splitter2 = new PaneSplitter(Panel5, central);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    auto *panel5Layout = new QVBoxLayout(Panel5);
    panel5Layout->setContentsMargins(0, 0, 0, 0);
    ListView3 = new ListView(Panel5);
    ListView3->setObjectName(QStringLiteral("ListView3"));
    ListView3->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView3->setModel(m_filter);
    m_filter->setHeading(0, QString::fromLatin1(fieldInfo(FieldName).heading));
    m_filter->setHeading(1, QString::fromLatin1(fieldInfo(FieldPhone).heading));
    ListView3->header()->setSectionsClickable(false);
    ListView3->header()->setSectionsMovable(false);
    ListView3->setColumnWidth(1, DesignFilterPhoneWidth);
    // Set before the column is hidden, so the header has 120 pixels to give back when it is shown.
    ListView3->setColumnWidth(FilterList::FoundColumn, 120);
    ListView3->header()->setSectionHidden(FilterList::FoundColumn, true);
    panel5Layout->addWidget(ListView3);
    content->addWidget(Splitter2);
    content->addWidget(Panel5);
    setPanel5Width(DesignFilterPaneWidth);
    // The pane starts closed, and the bar goes with it, so the list has the whole width.
    Panel5->hide();
    Splitter2->hide();

    Panel2 = new QWidget(central);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(34);
    outer->addWidget(Panel2);
    Bevel2 = bevel(Panel2, "Bevel2", 8, 8, 150, 21);
    Edit1 = borderlessEdit(Panel2, "Edit1", 10, 10, 146, 17);
    SpeedButton1 = speedButton(Panel2, "SpeedButton1", TextTable::builtIn(TextLine::Add), 166, 8, 48, 22);
    SpeedButton2 = speedButton(Panel2, "SpeedButton2", TextTable::builtIn(TextLine::Delete), 218, 8, 48, 22);
    SpeedButton3 = speedButton(Panel2, "SpeedButton3", TextTable::builtIn(TextLine::EditButton), 270, 8, 32, 22);
    Bevel1 = bevel(Panel2, "Bevel1", 312, 8, 179, 21);
    Edit2 = borderlessEdit(Panel2, "Edit2", 314, 10, 146, 17);
    // What is searched for is cleaned as the fields were, so "ș" finds "ş".
    makeFieldBox(Edit1);
    makeFieldBox(Edit2);
    Label2 = new QLabel(Panel2);  // its text: applyMoreTexts
    Label2->setObjectName(QStringLiteral("Label2"));

    Label2->move(464, 12);
    Label2->adjustSize();  // the design's 21 x 13 clips the text in wider fonts
    // Beside "Incl.": look in every field, numbers by their digits.
    CheckBox1 = new QCheckBox(Panel2);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->move(500, 9);
    // The bevels are siblings of what they surround: Bevel1 spans x 312 to 491 and holds Edit2 at
    // 314 and Label2 at 464. Kept at the bottom of the stack, they cannot cover them or take their
    // clicks.
    Bevel2->lower();
    Bevel1->lower();

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setFixedHeight(19);
    for (int i = 0; i < 2; ++i) {
        m_status[i] = new QLabel(bar);
        m_status[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        m_status[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Panel 1 shows the text of entries, and in plain format a name with angle brackets
        // appears as typed instead of being read as markup.
        m_status[i]->setTextFormat(Qt::PlainText);
    }
    m_status[0]->setMinimumWidth(StatusPanel0Width);
    bar->addWidget(m_status[0]);
    bar->addWidget(m_status[1], 1);
    setStatusBar(bar);

    // Tab goes from the list through the boxes and buttons below it, from the
    // filter box to its pane, then to the pane's choice and back to the list.
    QWidget *tabOrder[] = {ListView1, Edit1, SpeedButton1, SpeedButton2, SpeedButton3, Edit2, ListView3, CheckBox1};
    // setTabOrder links just two widgets, so each is chained to the one before it: eight widgets
    // take seven calls, and the array's order is the Tab order.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    ListView1->setFocus();
    // eventFilter tells these four apart by the watched object: the boxes for short-cuts, the
    // viewports for resizes. The viewports are watched instead of the lists because the columns
    // must fit the viewport's width.
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    ListView1->viewport()->installEventFilter(this);
    ListView3->viewport()->installEventFilter(this);
}

void TForm1::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    // The texts a language file replaces start as its lines' built-in texts.
    namespace L = TextLine;
    const auto B = [](int line) { return TextTable::builtIn(line); };
    File1 = submenu(this, "File1", B(L::FileMenu), Icon::Folder);
    Salveaza1 = submenu(File1, "Salveaza1", B(L::SaveMenu), Icon::Save);
    Acum1 = item(Salveaza1, "Acum1", B(L::SaveNow), -1, QKeySequence(Qt::CTRL | Qt::Key_S));
    Lafiecare1 = submenu(Salveaza1, "Lafiecare1", B(L::EveryMenu), Icon::Clock);
    N1min1 = item(Lafiecare1, "N1min1", QStringLiteral("1 min."));
    N2min1 = item(Lafiecare1, "N2min1", QStringLiteral("2 min."));
    N5min1 = item(Lafiecare1, "N5min1", QStringLiteral("5 min."));
    N10min1 = item(Lafiecare1, "N10min1", QStringLiteral("10 min."));
    N15min1 = item(Lafiecare1, "N15min1", QStringLiteral("15 min."));
    N30min1 = item(Lafiecare1, "N30min1", QStringLiteral("30 min."));
    // Each tag is 100 plus the minutes in its item's caption, so "30 min." carries 130. The arrays
    // are paired by index and must keep the same order and length.
    const int tags[] = {101, 102, 105, 110, 115, 130};
    QAction *intervals[] = {N1min1, N2min1, N5min1, N10min1, N15min1, N30min1};
    for (int i = 0; i < 6; ++i) {
        intervals[i]->setData(tags[i]);
        intervals[i]->setCheckable(true);
    }
    Lafiecare1->addSeparator();
    Oprit1 = item(Lafiecare1, "Oprit1", B(L::Off));
    // These seven actions are put in no exclusive group here, unlike the sort and language items,
    // so Qt does not clear one when another is checked.
    Oprit1->setCheckable(true);
    Oprit1->setChecked(true);
    Salveaza1->addMenu(Lafiecare1);
    File1->addMenu(Salveaza1);
    Importa1 = item(File1, "Importa1", QString());  // texts: applyMoreTexts
    Importa1->setIcon(importIcon());
    Exporta1 = item(File1, "Exporta1", QString());
    Exporta1->setIcon(exportIcon());
    File1->addAction(m_sync->action());
    File1->addSeparator();
    Exit1 = item(File1, "Exit1", B(L::Exit), Icon::Door, QKeySequence(Qt::ALT | Qt::Key_X));
    bar->addMenu(File1);

    Manager1 = submenu(this, "Manager1", B(L::ManagerMenu), Icon::Door);
    Adauga1 = item(Manager1, "Adauga1", B(L::Add), Icon::Add, QKeySequence(Qt::Key_Insert));
    Sterge1 = item(Manager1, "Sterge1", B(L::Delete), Icon::Delete, QKeySequence(Qt::Key_Delete));
    Editeaza1 = item(Manager1, "Editeaza1", B(L::EditItem), Icon::Edit, QKeySequence(Qt::CTRL | Qt::Key_E));
    Manager1->addSeparator();
    Anuleaza1 = item(Manager1, "Anuleaza1", QString(), -1, QKeySequence(Qt::CTRL | Qt::Key_Z));
    Refa1 = item(Manager1, "Refa1", QString());
    // item() takes a single short-cut, so both are set here. eventFilter looks through
    // shortcuts(), so the second one works from the edit boxes too.
    Refa1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    showHistory();
    Manager1->addSeparator();
    Sortare1 = submenu(Manager1, "Sortare1", B(L::SortMenu));
    Dupanume1 = item(Sortare1, "Dupanume1", B(L::ByName));
    Sortare1->addSeparator();
    Farasortare1 = item(Sortare1, "Farasortare1", B(L::NoSort));
    // An action group is exclusive by default: checking one of the two clears the other.
    auto *sortGroup = new QActionGroup(this);
    for (QAction *a : {Dupanume1, Farasortare1}) {
        a->setCheckable(true);
        sortGroup->addAction(a);
    }
    Farasortare1->setChecked(true);
    Manager1->addMenu(Sortare1);
    bar->addMenu(Manager1);

    Limba1 = submenu(this, "Limba1", B(L::LanguageMenu), Icon::Language);
    auto *langGroup = new QActionGroup(this);
    // Twenty hidden slots are made ahead. Number 1 is named L11 and captioned L1; number 12 is
    // named L121 and captioned 12. The data holds the number from 1, while LangItems counts from
    // 0.
    for (int n = 1; n <= 20; ++n) {
        const QByteArray name = "L" + QByteArray::number(n) + "1";
        QAction *a = item(Limba1, name.constData(),
                          n < 10 ? QStringLiteral("L%1").arg(n) : QString::number(n));
        a->setData(n);
        a->setCheckable(true);
        a->setVisible(false);
        langGroup->addAction(a);
        LangItems[n - 1] = a;
    }
    // addMenu returns the action that stands for the menu in the bar, and hiding that action is
    // what hides the menu.
    bar->addMenu(Limba1)->setVisible(false);

    Setari1 = submenu(this, "Setari1", QString(), Icon::Tools);  // texts: applyMoreTexts
    Setariprogram1 = item(Setari1, "Setariprogram1", QString(), Icon::Settings);
    SetariInternet1 = item(Setari1, "SetariInternet1", QString(), Icon::Internet);
    Setariinterfata1 = item(Setari1, "Setariinterfata1", QString());
    bar->addMenu(Setari1);

    Help1 = submenu(this, "Help1", B(L::HelpMenu), Icon::Help);
    Ajutor1 = item(Help1, "Ajutor1", QString(), Icon::Help);
    Ajutor1->setVisible(false);
    Despre1 = item(Help1, "Despre1", B(L::About), Icon::About);
    Help1->addSeparator();
    Update1 = item(Help1, "Update1", B(L::UpdateItem), Icon::Update);
    Errvox1 = item(Help1, "Errvox1", QString(), Icon::Bug);
    Errvox1->setVisible(false);
    bar->addMenu(Help1);

    // The pop-up items show the same short-cuts; the main menu's items answer
    // them, so these never compete for the keys.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Adauga2 = item(PopupMenu1, "Adauga2", B(L::Add), Icon::Add, QKeySequence(Qt::Key_Insert));
    Sterge2 = item(PopupMenu1, "Sterge2", B(L::Delete), Icon::Delete, QKeySequence(Qt::Key_Delete));
    Editeaza2 = item(PopupMenu1, "Editeaza2", B(L::EditItem), Icon::Edit, QKeySequence(Qt::CTRL | Qt::Key_E));
    // In the default window context Insert would match both Adauga1 and Adauga2, and Qt triggers
    // neither action when a short-cut is ambiguous.
    for (QAction *a : {Adauga2, Sterge2, Editeaza2})
        a->setShortcutContext(Qt::WidgetShortcut);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Inchide1 = item(PopupMenu2, "Inchide1", QString());
}

void TForm1::buildUpdatePanel()
{
    // The panel is in no layout, so it floats at a fixed place over the lists. Made after the
    // other children of the central widget, it lies above them, and the filled background keeps
    // them from showing through.
    Panel6 = new QFrame(centralWidget());
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel6->setAutoFillBackground(true);
    Panel6->setGeometry(144, 72, 201, 121);

    Label3 = new QLabel(QStringLiteral(" Updating..."), Panel6);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(2, 2, 197, 16);
    Label3->setAutoFillBackground(true);
    QPalette titlePalette = Label3->palette();
    titlePalette.setColor(QPalette::Window, titlePalette.color(QPalette::Highlight));
    titlePalette.setColor(QPalette::WindowText, titlePalette.color(QPalette::HighlightedText));
    Label3->setPalette(titlePalette);
    Label3->setFont(tahoma(11, true));

    Shape1 = new QFrame(Panel6);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape1->setGeometry(2, 18, 197, 101);
    QPalette shapePalette = Shape1->palette();
    // A plain frame is drawn in the WindowText colour, so putting Dark there colours the outline.
    shapePalette.setColor(QPalette::WindowText, shapePalette.color(QPalette::Dark));
    Shape1->setPalette(shapePalette);

    auto label = [this](const char *name, const QString &text, int x, int y, int w, int h) {
        auto *l = new QLabel(text, Panel6);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, w, h);
        l->setAlignment(Qt::AlignCenter);
        l->setTextFormat(Qt::PlainText);  // shows parts of the server's reply
        return l;
    };
    Label4 = label("Label4", QStringLiteral("Connecting to host..."), 0, 32, 201, 17);
    Label5 = label("Label5", QStringLiteral("Current version: 1.2"), 8, 48, 185, 17);
    Label6 = label("Label6", QStringLiteral("Latest version:"), 8, 72, 185, 17);
    // The panel begins in its connecting state, with the version lines and Ok hidden. A child
    // hidden by its own call stays hidden when Panel6 is shown, so each needs its own show().
    Label5->hide();
    Label6->hide();

    Button1 = new QPushButton(QStringLiteral("Cancel"), Panel6);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(72, 88, 59, 25);
    Button2 = new QPushButton(QStringLiteral("Ok"), Panel6);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(24, 88, 33, 25);
    Button2->hide();
    setTabOrder(Button1, Button2);

    Panel6->hide();
}

// The menu item, the pop-up item and the button of a command lead to one handler, so a change
// there reaches every way in. Call this once: a second run would connect each signal again and run
// the handlers twice.
void TForm1::connectHandlers()
{
    connectGuarded(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    for (QAction *a : {Adauga1, Adauga2})
        connectGuarded(a, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    for (QAction *a : {Sterge1, Sterge2})
        connectGuarded(a, &QAction::triggered, this, [this] { SpeedButton2Click(); });
    for (QAction *a : {Editeaza1, Editeaza2})
        connectGuarded(a, &QAction::triggered, this, [this] { SpeedButton3Click(); });
    connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connectGuarded(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connectGuarded(ListView1, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton3Click(); });
    connectGuarded(ListView1, &ListView::enterPressed, this, [this] { SpeedButton3Click(); });

    connectGuarded(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connectGuarded(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    connectGuarded(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connectGuarded(Edit1, &QLineEdit::returnPressed, this, [this] { Edit1Enter(); });
    connectGuarded(Edit2, &QLineEdit::returnPressed, this, [this] { Edit2Enter(); });
    // The connectGuarded handlers here take no arguments. Where the handler needs the signal's
    // value, as the typed text here, a plain connect is used with guarded inside the lambda.
    connect(ListView1, &ListView::characterTyped, this,
            [this](const QString &typed) { guarded([&] { ListView1KeyPress(typed); }); });
    connect(ListView3, &ListView::characterTyped, this,
            [this](const QString &typed) { guarded([&] { ListView3KeyPress(typed); }); });
    connectGuarded(Anuleaza1, &QAction::triggered, this, [this] { m_history->undo(); });
    connectGuarded(Refa1, &QAction::triggered, this, [this] { m_history->redo(); });
    connect(m_history, &ListHistory::changed, this, [this] { showHistory(); });
    connect(m_history, &ListHistory::restored, this, [this](int row) { guarded([&] { showRow(row); }); });
    connectGuarded(Dupanume1, &QAction::triggered, this, [this] { Dupanume1Click(); });
    connectGuarded(Farasortare1, &QAction::triggered, this, [this] { Farasortare1Click(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int field) { guarded([&] { ListView1ColumnClick(field); }); });
    // Dragging is off by default and is turned on for this list, not for ListView3. The target can
    // be -1, which the list reports when the dragged row never passed over a row.
    ListView1->setRowDragging(true);
    connect(ListView1, &ListView::rowDropped, this,
            [this](int target) { guarded([&] { ListView1DragDrop(target); }); });
    connect(ListView3, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { guarded([&] { editPaneRow(index.row()); }); });
    connectGuarded(ListView3, &ListView::enterPressed, this, [this] { ListView3Enter(); });
    // While m_keepingPaneRow is set, a selection change in the pane goes no further. The
    // connection is to the selection model ListView3 has now; another one put in later would not
    // be heard.
    onRowSelectionChanged(ListView3->selectionModel(), this, [this](int row) {
        if (!m_keepingPaneRow)
            ListView3SelectItem(row);
    });
    connectGuarded(m_filter, &FilterList::aboutToRefresh, this, [this] { notePaneRow(); });
    connectGuarded(m_filter, &FilterList::refreshed, this, [this] { keepPaneRow(); });
    connect(Acum1, &QAction::triggered, this, [this] { saveGuarded(&TForm1::Acum1Click); });
    connect(m_sync, &SyncController::status, this, [this](const QString &text) { setStatusPanel(1, text); });
    // A save wanted by the sync takes the same path as the menu item, so afterSave is reached that
    // way too.
    connect(m_sync, &SyncController::saveWanted, this, [this] { saveGuarded(&TForm1::Acum1Click); });
    // One handler serves all six. The action is captured by value, since the loop variable is gone
    // when the signal comes, and it carries the tag set in buildMenus.
    for (QAction *a : {N1min1, N2min1, N5min1, N10min1, N15min1, N30min1})
        connectGuarded(a, &QAction::triggered, this, [this, a] { N1min1Click(a); });
    connectGuarded(Oprit1, &QAction::triggered, this, [this] { Oprit1Click(); });
    for (QAction *a : {Setariprogram1, SetariInternet1, Setariinterfata1})
        connectGuarded(a, &QAction::triggered, this, [this, a] { Setariprogram1Click(a); });
    connectGuarded(Despre1, &QAction::triggered, this, [this] { Despre1Click(); });
    connectGuarded(Ajutor1, &QAction::triggered, this, [this] { Ajutor1Click(); });
    connectGuarded(Errvox1, &QAction::triggered, this, [this] { Errvox1Click(); });
    connectGuarded(Importa1, &QAction::triggered, this, [this] { Importa1Click(); });
    connectGuarded(Exporta1, &QAction::triggered, this, [this] { Exporta1Click(); });
    connectGuarded(Inchide1, &QAction::triggered, this, [this] { Inchide1Click(); });
    for (QAction *a : LangItems)
        connectGuarded(a, &QAction::triggered, this, [this, a] { L11Click(a); });

    // The position is in the viewport's coordinates, as it is for menuKeyPressed below, so the
    // viewport maps it to the screen. Mapping through the list would be off by the header's
    // height.
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(pos)); });
    connect(ListView3, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(ListView3->viewport()->mapToGlobal(pos)); });
    connect(ListView1, &ListView::menuKeyPressed, this,
            [this](const QPoint &pos) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(pos)); });
    connect(ListView3, &ListView::menuKeyPressed, this,
            [this](const QPoint &pos) { PopupMenu2->popup(ListView3->viewport()->mapToGlobal(pos)); });
    connect(ListView1, &ListView::rowMoveWanted, this, [this](int step) { guarded([&] { ListView1MoveRow(step); }); });
    // F10 opens the menu bar, as on every desktop.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setObjectName(QStringLiteral("MenuKey"));
    connect(menuKey, &QShortcut::activated, this, [this] { menuBar()->setActiveAction(File1->menuAction()); });

    // The entry count follows every change of the list.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connectGuarded(m_list, signal, this, [this] { ListView1Change(); });
    connectGuarded(m_list, &QAbstractItemModel::dataChanged, this, [this] { ListView1Change(); });
    // A second listener on the same signal: this one needs the changed range and roles to decide
    // whether the details in panel 1 are stale.
    connect(m_list, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                guarded([&] { detailsChanged(topLeft, bottomRight, roles); });
            });
    connectGuarded(m_list, &QAbstractItemModel::modelReset, this, [this] { ListView1Change(); });
    connectGuarded(m_list, &QAbstractItemModel::layoutChanged, this, [this] { ListView1Change(); });

    onRowSelectionChanged(m_list->selection(), this, [this](int row) { ListView1SelectItem(row); });
}

QString TForm1::statusPanel(int panel) const
{
    return m_status[panel]->text();
}

void TForm1::setStatusPanel(int panel, const QString &text)
{
    m_status[panel]->setText(text);
    // The text has to be set first, because the size hint is measured from it. A hint of 120 gives
    // the floor of 160, and a hint of 210 gives 210.
    if (panel == 0)  // grows to show its whole text, never below the design's width
        m_status[0]->setFixedWidth(qMax(StatusPanel0Width, m_status[0]->sizeHint().width()));
}

// Reads the whole state afresh from m_history, so it may run at any time once buildMenus has made
// both actions. Disabling an action also silences its short-cut.
void TForm1::showHistory()
{
    Anuleaza1->setText(m_history->undoText());
    Anuleaza1->setEnabled(m_history->canUndo());
    Refa1->setText(m_history->redoText());
    Refa1->setEnabled(m_history->canRedo());
}

void TForm1::Exit1Click()
{
    close();
}

void TForm1::Acum1Click()
{
    // FormClose has to return before m_sync hears of the save; an exception from it skips
    // afterSave.
    FormClose();
    m_sync->afterSave();
}

void TForm1::Inchide1Click()
{
    // Does nothing but empty the box: the change of text then runs Edit2Change. When the box is
    // already empty no signal comes and nothing happens.
    Edit2->clear();
}

void TForm1::ListView1Change()
{
    setStatusPanel(0, QString::number(m_list->count()) + QLatin1Char(' ') + m_messages.statusSuffix);
}

// Also called for rows that lost the selection. Going from row 2 to row 5 runs it for 2 and then
// for 5, which ends with 5 marked and shown. When a selection is cleared with nothing new chosen,
// the row that was left stays marked and its details stay in the panel.
void TForm1::ListView1SelectItem(int row)
{
    if (row < 0 || row >= m_list->count())
        return;  // a row that went away
    setStatusPanel(1, detailsOf(row));
    // A screen reader tells the selected entry whole.
    ListView1->setAccessibleDescription(statusPanel(1));
    // detailsChanged compares later changes with this index to see whether they touch the entry on
    // show.
    m_detailsRow = m_list->index(row, 0);

    // MarkedIndex is a plain number that may lie past the end after rows were removed, hence the
    // range check. The old mark is taken off before the new one is set, so choosing the marked row
    // again still ends with the MarkedBook icon.
    if (MarkedIndex >= 0 && MarkedIndex < m_list->count())
        m_list->setImage(MarkedIndex, Icon::RowBook);
    m_list->setImage(row, Icon::MarkedBook);
    MarkedIndex = row;
}

// Empty fields are skipped together with their separator: name "Ana", phone "123" and nothing else
// gives "Ana - 123". The name is added without a check, so an entry without one begins with the
// separator. The row must exist; both callers see to that first.
QString TForm1::detailsOf(int row) const
{
    const TPhoneEntry &entry = m_list->entry(row);
    QString details = decodeText(entry.name());
    for (int field = FieldPhone; field < FieldCount; ++field)
        if (!entry.fields[field].empty())
            details += QStringLiteral(" - ") + decodeText(entry.fields[field]);
    return details;
}

// A removed row's index goes invalid, and panel 1 keeps what it showed.
void TForm1::detailsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // In Qt an empty role list means that anything may have changed, so it counts as a change of
    // text. A list without DisplayRole, such as one for an icon alone, is ignored.
    if (!m_detailsRow.isValid() || !(roles.isEmpty() || roles.contains(Qt::DisplayRole)))
        return;
    const int row = m_detailsRow.row();
    // Both ends of the range are included: a change of rows 3 to 7 refreshes the panel for row 7
    // but not for row 8.
    if (row >= topLeft.row() && row <= bottomRight.row())
        setStatusPanel(1, detailsOf(row));
}

// Fires once, as it stops itself. Until then fitNoteColumn returns early and resizes leave the
// note column at its set width; from here on each resize of the viewport fits it again.
void TForm1::Timer1Timer()
{
    Timer1->stop();
    m_noteAutoSize = true;
    fitNoteColumn();
}

void TForm1::fitNoteColumn()
{
    if (!m_noteAutoSize)
        return;
    // The columns from FieldName up to FieldNote are taken off the visible width: 600 with 450 in
    // use leaves 150. With 700 in use the qMax below gives 0 instead of a negative width.
    int rest = ListView1->viewport()->width();
    for (int field = FieldName; field < FieldNote; ++field)
        rest -= ListView1->columnWidth(field);
    ListView1->setColumnWidth(FieldNote, qMax(0, rest));
}

// "Nume" of the filter list takes the width that the other columns leave.
void TForm1::fitFilterNameColumn()
{
    // A hidden column takes no room and is not subtracted. With a viewport of 300 and a phone
    // column of 100, column 0 gets 200; with FoundColumn shown at 120 it gets 80.
    int rest = ListView3->viewport()->width();
    for (int column : {1, FilterList::FoundColumn})
        if (!ListView3->header()->isSectionHidden(column))
            rest -= ListView3->columnWidth(column);
    ListView3->setColumnWidth(0, qMax(0, rest));
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends ShortcutOverride to the focused widget before it tries the short-cuts, and a widget
    // that accepts it gets the key as ordinary typing. A line edit accepts keys such as Delete and
    // Ctrl+Z, so without this branch Delete in Edit1 would erase a character instead of reaching
    // Sterge1.
    if (event->type() == QEvent::ShortcutOverride && (watched == Edit1 || watched == Edit2)) {
        // The window's short-cuts come before the edit box's own keys.
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction *a : {Adauga1, Sterge1, Editeaza1, Anuleaza1, Refa1, Acum1, Exit1})
            if (a->shortcuts().contains(pressed)) {
                // An ignored event tells Qt that the box does not want the key, and returning true
                // keeps the box from seeing the event and accepting it after all.
                event->ignore();
                return true;
            }
    }
    // The viewport already has its new width when this event arrives, so the fit uses the right
    // number. Neither resize branch returns, so the event still goes on to the viewport.
    if (event->type() == QEvent::Resize && watched == ListView1->viewport())
        fitNoteColumn();
    if (event->type() == QEvent::Resize && watched == ListView3->viewport())
        fitFilterNameColumn();
    return QMainWindow::eventFilter(watched, event);
}

} // namespace carnetix
