/*
 * Draws a label's text itself so that it can be shortened to the current width. Painting and the
 * tooltip both rely on shownText(), so the tooltip appears exactly when the drawn text differs
 * from the whole one.
 */
#include "widgets/elidedlabel.h"

#include "widgets/readablecolor.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    // A file name containing something like "<b>" must not be taken for markup.
    setTextFormat(Qt::PlainText);
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    const int few = fontMetrics().horizontalAdvance(QStringLiteral("abc\u2026xyz"));
    // The smaller width wins: a text shorter than the sample keeps its own hint, a longer one may
    // shrink to the sample plus margins.
    hint.setWidth(std::min(hint.width(), few + contentsMargins().left() + contentsMargins().right()));
    return hint;
}

bool ElidedLabel::event(QEvent *event)
{
    // A tooltip set by the owner stays; otherwise a shortened text shows whole in one.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString shown = shownText();
        if (shown == text())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    QPalette colours = palette();
    const QPalette::ColorGroup group = colours.currentColorGroup();
    // Changes a local copy only; altering the widget's palette while painting would request
    // another repaint.
    colours.setColor(group, foregroundRole(),
                     readableOn(colours.color(group, foregroundRole()), colours.color(group, backgroundRole())));
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), colours,
                          isEnabled(), shownText(), foregroundRole());
}
