#include "ui/edits.h"

#include <QFocusEvent>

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

} // namespace carnetix
