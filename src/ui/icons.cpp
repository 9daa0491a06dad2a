/*
 * Draws the program's icons in code, so no image files are needed. Each function paints on a
 * transparent 32 by 32 canvas, and the coordinates are pixels of that canvas. commandIcon picks
 * the drawing by number and builds the file commands from shared pieces: a page, text lines and an
 * arrow, painted in that order so that the later ones cover the earlier.
 */
#include "icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor Teal(0x2B, 0x57, 0x57);
const QColor Light(0xEC, 0xEB, 0xE6);

QPixmap canvas()
{
    QPixmap pixmap(32, 32);
    // A new pixmap's content is undefined, so it has to be cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void drawPage(QPainter &p, const QColor &colour)
{
    // The step from (20, 3) to (26, 9) cuts off the top right corner of the sheet.
    QPainterPath page;
    page.moveTo(7, 3);
    page.lineTo(20, 3);
    page.lineTo(26, 9);
    page.lineTo(26, 29);
    page.lineTo(7, 29);
    page.closeSubpath();
    p.setPen(QPen(Teal, 1.5));
    p.setBrush(colour);
    p.drawPath(page);
}

void drawArrow(QPainter &p, bool down, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The two arrows mirror each other about y = 19: the tip lies at 28 when pointing down and at
    // 10 when pointing up. A change to one needs the same change in the other.
    const QPolygonF arrow = down
        ? QPolygonF({QPointF(16, 28), QPointF(8, 19), QPointF(13, 19), QPointF(13, 10), QPointF(19, 10),
                     QPointF(19, 19), QPointF(24, 19)})
        : QPolygonF({QPointF(16, 10), QPointF(8, 19), QPointF(13, 19), QPointF(13, 28), QPointF(19, 28),
                     QPointF(19, 19), QPointF(24, 19)});
    p.drawPolygon(arrow);
}

void drawLines(QPainter &p)
{
    p.setPen(QPen(Teal, 2));
    // Four lines, at y = 12, 16, 20 and 24, kept inside the sheet's edges at 7 and 26.
    for (int y = 12; y <= 24; y += 4)
        p.drawLine(11, y, 22, y);
}

} // namespace

QIcon commandIcon(int image)
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The numbers are a contract with the callers. Number 6 has no drawing and, like any other
    // unknown number, gives a null icon.
    switch (image) {
    case 0: // minimise to tray
        p.setPen(QPen(Teal, 2));
        p.setBrush(Light);
        p.drawRect(4, 4, 24, 18);
        p.setBrush(Teal);
        p.drawRect(8, 25, 16, 4);
        break;
    case 1: // load file list
        drawPage(p, Light);
        drawLines(p);
        drawArrow(p, false, QColor(0x3A, 0x8F, 0x3A));
        break;
    case 2: // save file list
        drawPage(p, Light);
        drawLines(p);
        drawArrow(p, true, QColor(0x2F, 0x5F, 0xB0));
        break;
    case 3: // load encoder settings
        // Settings get a yellowish sheet without lines, which tells them from the file list's
        // icons with the same arrows.
        drawPage(p, QColor(0xF4, 0xE3, 0xB0));
        drawArrow(p, false, QColor(0x3A, 0x8F, 0x3A));
        break;
    case 4: // save encoder settings
        drawPage(p, QColor(0xF4, 0xE3, 0xB0));
        drawArrow(p, true, QColor(0x2F, 0x5F, 0xB0));
        break;
    case 5: // about
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2F, 0x5F, 0xB0));
        p.drawEllipse(3, 3, 26, 26);
        p.setBrush(Qt::white);
        p.drawEllipse(14, 7, 4, 4);
        p.drawRect(14, 13, 4, 12);
        break;
    case 7: // remove checked
        p.setPen(QPen(QColor(0xC0, 0x30, 0x30), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(8, 8, 24, 24);
        p.drawLine(24, 8, 8, 24);
        break;
    case 8: // add files
        drawPage(p, Light);
        p.setPen(QPen(QColor(0x3A, 0x8F, 0x3A), 4, Qt::SolidLine, Qt::RoundCap));
        // The two strokes cross at (16, 17), the middle of both.
        p.drawLine(16, 11, 16, 23);
        p.drawLine(10, 17, 22, 17);
        break;
    case 9: // home page
        p.setPen(QPen(Teal, 2));
        p.setBrush(Light);
        p.drawPolygon(QPolygonF({QPointF(16, 3), QPointF(29, 15), QPointF(25, 15), QPointF(25, 29),
                                 QPointF(7, 29), QPointF(7, 15), QPointF(3, 15)}));
        p.setBrush(Teal);
        p.drawRect(13, 20, 6, 9);
        break;
    case 10: // save script
        drawPage(p, Light);
        p.setPen(QPen(Teal, 2));
        // The text uses the painter's default font, so its look depends on the system. The
        // rectangle has the sheet's width, 7 to 26.
        p.drawText(QRectF(7, 9, 19, 18), Qt::AlignCenter, QStringLiteral(">_"));
        break;
    default:
        return {};
    }
    p.end();
    return QIcon(pixmap);
}

QIcon programIcon()
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Teal);
    p.drawRoundedRect(1, 1, 30, 30, 6, 6);
    p.setBrush(Light);
    // A triangle pointing right, the usual sign for play.
    p.drawPolygon(QPolygonF({QPointF(11, 8), QPointF(24, 16), QPointF(11, 24)}));
    p.end();
    return QIcon(pixmap);
}

QIcon soundOnlyIcon(const QColor &color)
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Two heads, their stems and the beam that joins them.
    p.drawEllipse(QRectF(5, 21, 8, 6));
    // The second note sits 13 to the right of the first and 3 higher. Each stem ends at the middle
    // height of its head, at y = 24 and y = 21, flush with the head's right edge.
    p.drawEllipse(QRectF(18, 18, 8, 6));
    p.drawRect(QRectF(11, 7, 2, 17));
    p.drawRect(QRectF(24, 4, 2, 17));
    // The beam rises by the same 3 pixels from stem to stem and is 4 thick at both ends.
    p.drawPolygon(QPolygonF({QPointF(11, 7), QPointF(26, 4), QPointF(26, 8), QPointF(11, 11)}));
    return QIcon(pixmap);
}
