/*
 * Paints either the image, fitted and centred on a dark ground, or the placeholder text while the
 * image is null; both setters just store their value and schedule a repaint.
 */
#include "widgets/pictureview.h"

#include "widgets/designunits.h"

#include <QPainter>
#include <QPalette>

PictureView::PictureView(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PictureView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void PictureView::setPlaceholder(const QString &text)
{
    m_placeholder = text;
    update();
}

QSize PictureView::sizeHint() const
{
    // Scaled with the font, so 320 by 240 is the least this returns.
    return DesignUnits(fontMetrics()).size(320, 240);
}

QSize PictureView::minimumSizeHint() const
{
    return DesignUnits(fontMetrics()).size(120, 90);
}

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (m_image.isNull()) {
        painter.setPen(palette().color(QPalette::BrightText));
        painter.drawText(rect().marginsRemoved(QMargins(4, 4, 4, 4)), Qt::AlignCenter | Qt::TextWordWrap,
                         m_placeholder);
        return;
    }
    // Small images are enlarged as well. A 1920x1080 image in a 400x400 widget is drawn at
    // 400x225.
    const QSize shown = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), shown);
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}
