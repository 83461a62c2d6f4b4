#include "ui/edits.h"

#include "core/fieldtext.h"
#include "ui/style.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <limits>

namespace carnetix {

FocusEdit::FocusEdit(OnFocus rule, QWidget *parent)
    : QLineEdit(parent)
    , m_rule(rule)
{
    keepSelectionVisible(this);
}

void FocusEdit::focusInEvent(QFocusEvent *event)
{
    forgetSelection();
    const int caret = cursorPosition();
    const bool hadSelection = hasSelectedText();
    QLineEdit::focusInEvent(event);
    if (m_rule == OnFocus::SelectAll) {
        if (event->reason() != Qt::MouseFocusReason)
            selectAll();
    } else if (!hadSelection && hasSelectedText()) {
        deselect();
        setCursorPosition(caret);
    }
}

void FocusEdit::focusOutEvent(QFocusEvent *event)
{
    m_leftStart = hasSelectedText() ? selectionStart() : -1;
    m_leftLength = selectionLength();
    QLineEdit::focusOutEvent(event);
}

void FocusEdit::selectAsLeft()
{
    if (!hasFocus() && m_leftStart >= 0 && m_leftStart + m_leftLength <= int(text().size()))
        setSelection(m_leftStart, m_leftLength);
}

QValidator::State FieldTextValidator::validate(QString &input, int &pos) const
{
    const auto gate = [this](QStringView text) { return m_pasting ? nearestHeldText(text) : keepHeldText(text); };
    const QString kept = gate(input);
    if (kept != input) {
        pos = int(qMin(gate(QStringView(input).left(pos)).size(), kept.size()));
        input = kept;
    }
    return Acceptable;
}

namespace {

// Tells the box's validator when text arrives by a paste or a drop: the
// short-cut, the middle button, the context menu's Paste, a drop.
class PasteWatch : public QObject {
public:
    PasteWatch(QLineEdit *box, FieldTextValidator *gate) : QObject(box), m_gate(gate) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!brings(event))
            return false;
        m_gate->setPasting(true);
        // The box handles the event here, inside the flag; the filter then
        // stops it from being handled a second time.
        const bool handled = static_cast<QObject *>(watched)->event(event);
        m_gate->setPasting(false);
        return handled;
    }

private:
    static bool brings(QEvent *event)
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            return static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste);
        case QEvent::MouseButtonRelease:
            return static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton;
        case QEvent::ContextMenu:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

    FieldTextValidator *m_gate;
};

} // namespace

void makeFieldBox(QLineEdit *box)
{
    box->setMaxLength(std::numeric_limits<int>::max());
    auto *gate = new FieldTextValidator(box);
    box->setValidator(gate);
    box->installEventFilter(new PasteWatch(box, gate));
}

void showStoredText(QLineEdit *box, const QString &text)
{
    const QValidator *gate = box->validator();
    box->setValidator(nullptr);
    box->setText(text);
    box->setValidator(gate);
}

} // namespace carnetix
