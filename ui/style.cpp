/*
 * Builds pixel-sized fonts through one helper that adds substitute families, and evens out a
 * widget's selection colours between window states.
 */
#include "ui/style.h"

#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace carnetix {

namespace {

// The list must not be empty, since first() needs an element; its names precede the substitutes,
// so an installed design font wins.
QFont designFont(const QStringList &design, int pixels)
{
    QFont font(design.first());
    font.setFamilies(design
                     + QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                                   QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
    font.setPixelSize(pixels);
    return font;
}

} // namespace

QFont tahoma(int pixels, bool bold, bool italic)
{
    QFont font = designFont({QStringLiteral("Tahoma")}, pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont msSansSerif()
{
    return designFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")}, 11);
}

// Copies the active colours as they are now, so call it again after changing the widget's palette.
void keepSelectionVisible(QWidget *widget)
{
    QPalette pal = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    widget->setPalette(pal);
}

} // namespace carnetix
