/*
 * Lets the user fill in the text fields of an entry and passes the result to the list through its
 * history. A use picks the mode with setEditMode, fills the boxes with setEntry or clear, then
 * calls showModal; Ok reads the boxes back through entry() and records either an addition or a
 * rewrite of the selection. Work on the fields loops over m_fieldBoxes, and the named Edit
 * pointers refer to the same boxes. The day, month and year are not fields: they reach an entry
 * only as text inserted into the note.
 */
#include "ui/add/tform2.h"

#include "core/codepage.h"
#include "core/entrycommands.h"
#include "core/phonelist.h"
#include "ui/edits.h"
#include "lang/languageorder.h"
#include "lang/texttable.h"
#include "ui/guard.h"
#include "ui/labeltext.h"
#include "ui/style.h"
#include "ui/undo/listhistory.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <array>
#include <vector>

namespace carnetix {

namespace {

const char *const Months[] = {"Ianuarie [01]", "Februarie [02]", "Martie [03]",    "Aprilie [04]",
                              "Mai [05]",      "Iunie [06]",     "Iulie [07]",     "August [08]",
                              "Septembrie [09]", "Octombrie [10]", "Noiembrie [11]", "Decembrie [12]"};

// Where each field's label and box stand, in field order.
struct FieldPlace {
    QRect label;
    QRect box;
};
// Rows are looked up by field number, so a new or moved field needs its row at the same position.
// The wide boxes end at 56 + 297 = 353, ten pixels inside the 363-pixel dialog.
const std::array<FieldPlace, FieldCount> FieldPlaces = {{
    {{8, 18, 31, 13}, {56, 16, 297, 21}},     // name
    {{8, 42, 36, 13}, {56, 40, 121, 21}},     // phone
    {{184, 42, 28, 13}, {224, 40, 129, 21}},  // e-mail
    {{8, 66, 24, 13}, {56, 64, 121, 21}},     // mobile
    {{8, 90, 34, 13}, {56, 88, 297, 21}},     // address
    {{8, 112, 27, 13}, {8, 128, 345, 21}},    // note
}};

QLabel *label(QWidget *parent, const char *name, const char *text, const QRect &place)
{
    auto *l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    return l;
}

FocusEdit *edit(QWidget *parent, const char *name, const QRect &place)
{
    auto *e = new FocusEdit(FocusEdit::OnFocus::SelectAll, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(place);
    return e;
}

} // namespace

TForm2::TForm2(ListHistory *history, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint)
    , m_history(history)
{
    setObjectName(QStringLiteral("Form2"));
    setFont(tahoma());
    setFixedSize(363, 181);
    setModal(true);

    std::array<QLabel *, FieldCount> labels{};
    for (int f = 0; f < FieldCount; ++f) {
        const FieldInfo &info = fieldInfo(f);
        QLabel *l = labels[f] = label(this, info.labelName, info.label, FieldPlaces[f].label);
        // Labels may need more room than the design's sizes in other fonts.
        l->resize(qMax(l->width(), l->sizeHint().width()), l->height());
        m_fieldBoxes[f] = edit(this, info.boxName, FieldPlaces[f].box);
        makeFieldBox(m_fieldBoxes[f]);
        l->setBuddy(m_fieldBoxes[f]);  // a screen reader names the box by it
    }
    // Second names for the boxes made above, not new ones. The numbers do not follow field order:
    // e-mail is Label9 and Edit7.
    Label1 = labels[FieldName], Edit1 = m_fieldBoxes[FieldName];
    Label2 = labels[FieldPhone], Edit2 = m_fieldBoxes[FieldPhone];
    Label9 = labels[FieldEmail], Edit7 = m_fieldBoxes[FieldEmail];
    Label3 = labels[FieldMobile], Edit3 = m_fieldBoxes[FieldMobile];
    Label4 = labels[FieldAddress], Edit4 = m_fieldBoxes[FieldAddress];
    Label5 = labels[FieldNote], Edit5 = m_fieldBoxes[FieldNote];

    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("Data"));
    SpeedButton2->setAutoRaise(true);
    SpeedButton2->setFocusPolicy(Qt::TabFocus);  // the keyboard reaches the date too
    SpeedButton2->setGeometry(6, 156, 30, 21);
    Edit6 = edit(this, "Edit6", {40, 156, 33, 21});
    Edit6->setMaxLength(2);
    Label8 = label(this, "Label8", "-", {80, 160, 4, 13});
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(88, 156, 81, 21);
    ComboBox1->setMaxVisibleItems(12);
    // The empty item stands for no month and puts January at index 1; clear() relies on it being
    // at index 0.
    ComboBox1->addItem(QString());
    for (const char *month : Months)
        ComboBox1->addItem(QString::fromLatin1(month));
    Label7 = label(this, "Label7", "-", {176, 160, 4, 13});
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    // A typed year is used as it stands and does not join the list, so years outside 1980 to 1990
    // can be entered too.
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    ComboBox2->lineEdit()->setMaxLength(4);
    ComboBox2->setGeometry(184, 156, 57, 21);
    for (int year = 1980; year <= 1990; ++year)
        ComboBox2->addItem(QString::number(year));
    // Adding the first item to an empty combo box selects it; -1 undoes that, so the year starts
    // blank.
    ComboBox2->setCurrentIndex(-1);

    SpeedButton1 = new QPushButton(QStringLiteral("Ok"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(249, 156, 50, 22);
    SpeedButton1->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(305, 156, 50, 22);

    // Tab goes through the fields in field order, then day, month, year, the date button, Ok and
    // Cancel. setTabOrder links two widgets at a time, hence the walk over neighbours.
    std::vector<QWidget *> order(m_fieldBoxes.begin(), m_fieldBoxes.end());
    order.insert(order.end(), {Edit6, ComboBox1, ComboBox2, SpeedButton2, SpeedButton1, Button1});
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The dialog closes after "Ok" whatever its handler did.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        guarded([this] { SpeedButton1Click(); });
        accept();
    });
    connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connectGuarded(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
}

void TForm2::setTexts(const TextTable &texts)
{
    Edit6->setAccessibleName(texts.text(TextLine::DayBox));
    ComboBox1->setAccessibleName(texts.text(TextLine::MonthBox));
    ComboBox2->setAccessibleName(texts.text(TextLine::YearBox));
}

void TForm2::showModal()
{
    if (!m_placed && parentWidget()) {
        // Centred on the owner's frame the first time, never off the top-left.
        const QRect owner = parentWidget()->window()->frameGeometry();
        // For an owner at left 100 and 800 wide, the dialog goes to 100 + (800 - 363) / 2 = 318.
        // An owner partly off the left or top edge would give a negative position, which becomes
        // 0.
        move(qMax(0, owner.left() + (owner.width() - width()) / 2),
             qMax(0, owner.top() + (owner.height() - height()) / 2));
        m_placed = true;
    }
    // Blocks until the dialog is closed. The result of exec() is dropped, since Ok has already
    // written its change by then.
    exec();
}

void TForm2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    guarded([this] { FormShow(); });
}

// The same dialog can be shown many times, so the focus and the default button are put back at
// each showing instead of staying where the last use left them.
void TForm2::FormShow()
{
    Edit1->setFocus(Qt::OtherFocusReason);
    SpeedButton1->setDefault(true);
}

TPhoneEntry TForm2::entry() const
{
    TPhoneEntry entry;
    for (int field = 0; field < FieldCount; ++field)
        entry.fields[field] = encodeText(m_fieldBoxes[field]->text());
    return entry;
}

// The reverse of entry(): stored bytes are decoded for the boxes. The date boxes keep what they
// held; only clear() empties them.
void TForm2::setEntry(const TPhoneEntry &entry)
{
    for (int field = 0; field < FieldCount; ++field)
        showStoredText(m_fieldBoxes[field], decodeText(entry.fields[field]));
    // What was selected in another entry's note means nothing in this one.
    Edit5->forgetSelection();
}

void TForm2::clear()
{
    for (QLineEdit *box : m_fieldBoxes)
        box->clear();
    Edit5->forgetSelection();
    Edit6->clear();
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setEditText(QString());
}

void TForm2::SpeedButton1Click()
{
    // The boxes are read once, before the history is involved. The lambdas below borrow this entry
    // and the list by reference, so record() has to run them before it returns.
    const TPhoneEntry entry = this->entry();
    PhoneList &list = *m_history->list();
    if (m_editMode)
        m_history->record(ListEdit::Edit, [&] { rewriteSelected(list, entry); });
    else
        m_history->record(ListEdit::Add, [&] { addEntry(list, entry); });
}

void TForm2::applyLanguage(LanguageReader &reader)
{
    namespace L = TextLine;
    // The labels follow their text, as the built-in ones do.
    const auto fieldLabel = [&](QLabel *label, QWidget *box, int line) {
        setLabelText(label, box, reader.take(line));
        // Unlike the constructor, which only widens a label, this sets the exact width of the new
        // text, so a label may also get narrower. The height stays.
        label->resize(label->sizeHint().width(), label->height());
    };
    fieldLabel(Label1, Edit1, L::Name);
    fieldLabel(Label2, Edit2, L::Phone);
    fieldLabel(Label3, Edit3, L::Mobile);
    fieldLabel(Label4, Edit4, L::Address);
    fieldLabel(Label5, Edit5, L::Note);
    fieldLabel(Label9, Edit7, L::Email);
    SpeedButton2->setText(reader.take(L::DateButton));
    SpeedButton1->setText(reader.take(L::OkButton));
    Button1->setText(reader.take(L::CancelButton));
}

void TForm2::applyMonthNames(LanguageReader &reader)
{
    // A short file leaves the months it reached and an empty first item.
    ComboBox1->clear();
    ComboBox1->addItem(QString());
    for (int line = TextLine::January; line <= TextLine::December; ++line)
        ComboBox1->addItem(reader.take(line));
    // Reached only when all twelve names were read. If a take throws, the loop is left with the
    // empty item still selected; either way the box shows no month.
    ComboBox1->setCurrentIndex(-1);
}

void TForm2::Button1Click()
{
    reject();
}

// The date goes where the note's cursor is, over its selection only, so a
// click never wipes a note; Ctrl+Z in the note takes it back.
void TForm2::SpeedButton2Click()
{
    // Day 5, March and 1985 give "5 - Martie [03] - 1985" with the built-in names. Empty parts
    // keep their separators, so an untouched composer inserts the two separators alone.
    const QString separator = QStringLiteral(" - ");
    Edit5->selectAsLeft();
    // QLineEdit::insert replaces whatever is selected, so the selection has to be settled before
    // this line and dropped after it.
    Edit5->insert(Edit6->text() + separator + ComboBox1->currentText() + separator + ComboBox2->currentText());
    Edit5->forgetSelection();
}

} // namespace carnetix
