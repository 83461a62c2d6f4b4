#include "ui/edits.h"

#include "core/fieldtext.h"

#include <QFocusEvent>
#include <limits>

namespace carnetix {

FocusEdit::FocusEdit(OnFocus rule, QWidget *parent)
    : QLineEdit(parent)
    , m_rule(rule)
{
    // The selection stays visible while the focus is elsewhere.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

void FocusEdit::focusInEvent(QFocusEvent *event)
{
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

QValidator::State FieldTextValidator::validate(QString &input, int &pos) const
{
    const QString kept = keepHeldText(input);
    if (kept != input) {
        pos = int(qMin(keepHeldText(QStringView(input).left(pos)).size(), kept.size()));
        input = kept;
    }
    return Acceptable;
}

void makeFieldBox(QLineEdit *box)
{
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setValidator(new FieldTextValidator(box));
}

void showStoredText(QLineEdit *box, const QString &text)
{
    const QValidator *gate = box->validator();
    box->setValidator(nullptr);
    box->setText(text);
    box->setValidator(gate);
}

} // namespace carnetix
