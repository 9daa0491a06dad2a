#include "widgets/verticalscrollarea.h"

#include <QEvent>
#include <QScrollBar>

VerticalScrollArea::VerticalScrollArea(QWidget *panel, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Not a Tab stop of its own, where the focus would not show: the fields in it are, and it
    // scrolls to the one that has the focus.
    setFocusPolicy(Qt::NoFocus);
    setWidget(panel);
    // setWidget() made this area the panel's event filter.
    setVisible(!panel->isHidden());
}

int VerticalScrollArea::fullHeight() const
{
    const QWidget *panel = widget();
    return std::max(panel->minimumHeight(), panel->sizeHint().height()) + 2 * frameWidth();
}

int VerticalScrollArea::neededWidth() const
{
    const QWidget *panel = widget();
    return std::max(panel->minimumWidth(), panel->minimumSizeHint().width()) + verticalScrollBar()->sizeHint().width()
        + 2 * frameWidth();
}

QSize VerticalScrollArea::sizeHint() const
{
    return {std::max(neededWidth(), widget()->sizeHint().width()), fullHeight()};
}

QSize VerticalScrollArea::minimumSizeHint() const
{
    return {neededWidth(), std::min(fullHeight(), QScrollArea::minimumSizeHint().height())};
}

bool VerticalScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget()) {
        switch (event->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            setVisible(!widget()->isHidden());
            break;
        case QEvent::LayoutRequest:
        case QEvent::Resize:
            updateGeometry();
            break;
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}
