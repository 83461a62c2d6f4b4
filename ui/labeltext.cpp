#include "ui/labeltext.h"

#include <QLabel>

namespace carnetix {

namespace {

QString withoutAccessMarks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            out += text[i];
        else if (++i < text.size())
            out += text[i];
    }
    return out;
}

} // namespace

void setLabelText(QLabel *label, QWidget *buddy, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    if (buddy) {
        label->setBuddy(buddy);
        label->setText(text);
    } else {
        label->setText(withoutAccessMarks(text));
    }
}

} // namespace carnetix
