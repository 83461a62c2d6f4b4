#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace carnetix {

// Texts from a language file are shown as written, never as markup. "&"
// marks the next character as the access key ("&&" is a plain "&"), which a
// label only draws when it has a control to focus: a label without a buddy
// drops the marks.
void setLabelText(QLabel *label, QWidget *buddy, const QString &text);

} // namespace carnetix
