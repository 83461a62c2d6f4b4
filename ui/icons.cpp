#include "ui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace carnetix {

namespace {

QIcon paint(const std::function<void(QPainter &)> &draw)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pm);
}

void book(QPainter &p, bool open)
{
    if (!open) {
        p.setPen(QPen(QColor(60, 30, 10), 1));
        p.setBrush(QColor(150, 60, 30));
        p.drawRoundedRect(QRectF(3.5, 1.5, 10, 13), 1, 1);
        p.setBrush(QColor(245, 240, 225));
        p.drawRect(QRectF(11.5, 2.5, 2, 11));
        p.setPen(QPen(QColor(240, 200, 80), 1));
        p.drawLine(QPointF(5.5, 5), QPointF(9.5, 5));
        return;
    }
    p.setPen(QPen(QColor(40, 60, 110), 1));
    p.setBrush(QColor(250, 250, 245));
    p.drawPolygon(QPolygonF({QPointF(0.5, 3.5), QPointF(7.5, 4.5), QPointF(7.5, 14.5), QPointF(0.5, 13.5)}));
    p.drawPolygon(QPolygonF({QPointF(15.5, 3.5), QPointF(8.5, 4.5), QPointF(8.5, 14.5), QPointF(15.5, 13.5)}));
    p.setPen(QPen(QColor(110, 130, 180), 1));
    for (double y : {7.0, 9.5, 12.0}) {
        p.drawLine(QPointF(2, y - 1), QPointF(6, y - 0.4));
        p.drawLine(QPointF(10, y - 0.4), QPointF(14, y - 1));
    }
}

void glyph(QPainter &p, const QColor &fill, const QString &text)
{
    p.setPen(QPen(fill.darker(150), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

QList<QIcon> makeMainImageList()
{
    QList<QIcon> icons(Icon::Count);
    icons[Icon::RowBook] = paint([](QPainter &p) { book(p, false); });
    icons[Icon::MarkedBook] = paint([](QPainter &p) { book(p, true); });
    icons[Icon::Add] = paint([](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 150, 50));
        p.drawRect(QRectF(6, 2, 4, 12));
        p.drawRect(QRectF(2, 6, 12, 4));
    });
    icons[Icon::Delete] = paint([](QPainter &p) {
        p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    });
    icons[Icon::Save] = paint([](QPainter &p) {
        p.setPen(QPen(QColor(20, 40, 90), 1));
        p.setBrush(QColor(50, 90, 170));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
    });
    icons[Icon::Help] = paint([](QPainter &p) { glyph(p, QColor(40, 110, 200), QStringLiteral("?")); });
    icons[Icon::Phone] = paint([](QPainter &p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(40, 40, 40));
        p.drawRoundedRect(QRectF(1.5, 3.5, 13, 4), 2, 2);
        p.setBrush(QColor(90, 90, 90));
        p.drawRoundedRect(QRectF(3.5, 7.5, 9, 7), 1, 1);
    });
    icons[Icon::Mail] = paint([](QPainter &p) {
        p.setPen(QPen(QColor(120, 100, 40), 1));
        p.setBrush(QColor(250, 240, 200));
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
    });
    icons[Icon::Door] = paint([](QPainter &p) {
        p.setPen(QPen(QColor(70, 40, 20), 1));
        p.setBrush(QColor(160, 110, 60));
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setBrush(QColor(240, 200, 60));
        p.drawEllipse(QRectF(9.5, 7.5, 2, 2));
    });
    icons[Icon::Folder] = paint([](QPainter &p) {
        p.setPen(QPen(QColor(150, 110, 20), 1));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
    });
    icons[Icon::Person] = paint([](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 120, 60));
        p.drawEllipse(QRectF(5, 1, 6, 6));
        p.drawRoundedRect(QRectF(2, 8, 12, 7), 3, 3);
    });
    icons[Icon::Language] = paint([](QPainter &p) { glyph(p, QColor(30, 140, 140), QStringLiteral("A")); });
    icons[Icon::Edit] = paint([](QPainter &p) {
        p.setPen(QPen(QColor(200, 140, 20), 3, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(3, 13), QPointF(13, 3));
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(QPointF(2, 14), QPointF(4, 12));
    });
    icons[Icon::Search] = paint([](QPainter &p) {
        p.setPen(QPen(QColor(50, 50, 50), 2));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.drawLine(QPointF(9, 9), QPointF(14, 14));
    });
    icons[Icon::Bug] = paint([](QPainter &p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(180, 40, 40));
        p.drawEllipse(QRectF(4.5, 4.5, 7, 10));
        p.drawLine(QPointF(2, 6), QPointF(5, 8));
        p.drawLine(QPointF(14, 6), QPointF(11, 8));
        p.drawLine(QPointF(2, 12), QPointF(5, 11));
        p.drawLine(QPointF(14, 12), QPointF(11, 11));
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(6, 1.5, 4, 4));
    });
    icons[Icon::About] = paint([](QPainter &p) { glyph(p, QColor(40, 110, 200), QStringLiteral("i")); });
    icons[Icon::Update] = paint([](QPainter &p) {
        p.setPen(QPen(QColor(30, 140, 60), 2));
        p.drawArc(QRectF(2, 2, 12, 12), 30 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 140, 60));
        p.drawPolygon(QPolygonF({QPointF(10, 1), QPointF(15, 4), QPointF(10, 7)}));
    });
    icons[Icon::Clock] = paint([](QPainter &p) {
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 9));
    });
    icons[Icon::Settings] = paint([](QPainter &p) {
        p.setPen(QPen(QColor(90, 90, 100), 3, Qt::SolidLine, Qt::RoundCap));
        for (int a = 0; a < 180; a += 45) {
            p.save();
            p.translate(8, 8);
            p.rotate(a);
            p.drawLine(QPointF(-6, 0), QPointF(6, 0));
            p.restore();
        }
        p.setPen(QPen(QColor(90, 90, 100), 1));
        p.setBrush(QColor(200, 200, 210));
        p.drawEllipse(QRectF(4, 4, 8, 8));
    });
    icons[Icon::Internet] = paint([](QPainter &p) {
        p.setPen(QPen(QColor(20, 80, 160), 1));
        p.setBrush(QColor(170, 210, 250));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    });
    icons[Icon::Tools] = paint([](QPainter &p) {
        p.setPen(QPen(QColor(110, 110, 120), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 13), QPointF(10, 6));
        p.setPen(QPen(QColor(110, 110, 120), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(8.5, 1.5, 6, 6));
    });
    return icons;
}

} // namespace

const QList<QIcon> &mainImageList()
{
    static const QList<QIcon> icons = makeMainImageList();
    return icons;
}

const QIcon &filterRowIcon()
{
    static const QIcon icon = paint([](QPainter &p) {
        QPainterPath path;
        path.moveTo(3, 3);
        path.lineTo(3, 9);
        path.quadTo(3, 12, 7, 12);
        path.lineTo(11, 12);
        p.setPen(QPen(QColor(30, 100, 180), 2));
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 100, 180));
        p.drawPolygon(QPolygonF({QPointF(10, 8), QPointF(15, 12), QPointF(10, 16)}));
    });
    return icon;
}

namespace {
// A small closed book with an arrow going into it or out of it.
QIcon bookArrow(bool in)
{
    return paint([in](QPainter &p) {
        p.setPen(QPen(QColor(60, 30, 10), 1));
        p.setBrush(QColor(150, 60, 30));
        p.drawRoundedRect(QRectF(7.5, 2.5, 8, 11), 1, 1);
        const QColor arrow = in ? QColor(30, 140, 60) : QColor(30, 100, 180);
        p.setPen(QPen(arrow, 2));
        p.drawLine(QPointF(in ? 0.5 : 11, 8), QPointF(in ? 6 : 3.5, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(arrow);
        if (in)
            p.drawPolygon(QPolygonF({QPointF(5, 4.5), QPointF(9, 8), QPointF(5, 11.5)}));
        else
            p.drawPolygon(QPolygonF({QPointF(3.5, 4.5), QPointF(0, 8), QPointF(3.5, 11.5)}));
    });
}
} // namespace

const QIcon &importIcon()
{
    static const QIcon icon = bookArrow(true);
    return icon;
}

const QIcon &exportIcon()
{
    static const QIcon icon = bookArrow(false);
    return icon;
}

} // namespace carnetix
