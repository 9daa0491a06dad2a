/*
 * Adds link looks and a click signal to the eliding label, with hovering shown through the font.
 */
#include "widgets/linklabel.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(QWidget *parent)
    : ElidedLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    // ElidedLabel paints with this role, so its contrast correction covers the link colour too.
    setForegroundRole(QPalette::Link);
}

void LinkLabel::enterEvent(QEnterEvent *event)
{
    setUnderline(true);
    ElidedLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent *event)
{
    setUnderline(false);
    ElidedLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    ElidedLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void LinkLabel::setUnderline(bool on)
{
    // Starting from the current font preserves bold.
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}
