/*
 * Keeps windows, frame included, within their screen's available area. keepOnScreen() installs a
 * filter that calls fitToScreen() on show and on a change of screen; fitToScreen() first limits
 * the size, then the position, using the margins from windowFrame().
 */
#include "widgets/screenfit.h"

#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

class ScreenFitter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Show comes before the window is mapped, so the window manager already gets the fitted size.
        if (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal)
            fitToScreen(*static_cast<QWidget *>(watched));
        // The event is only observed; the window still has to handle it.
        return false;
    }
};

} // namespace

QMargins windowFrame(const QWidget &window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    if (window.isVisible() && outer != inner)
        return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                outer.bottom() - inner.bottom()};
    // Not shown yet: a title bar and thin borders, as most window managers draw them.
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    // A title bar of 24 pixels gives a border of 4, so the estimate is 4 at the sides and bottom
    // and 28 at the top.
    const int border = std::max(1, title / 6);
    return {border, title + border, border, border};
}

QSize roomOnScreen(const QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        return {};
    const QMargins frame = windowFrame(window);
    return screen->availableGeometry().size().shrunkBy(frame);
}

void fitToScreen(QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen || window.isMaximized() || window.isFullScreen())
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = windowFrame(window);
    const QSize room = available.size().shrunkBy(frame);
    // The minimum goes down first, since resize() cannot go below it.
    const QSize minimum = window.minimumSize().boundedTo(room);
    if (minimum != window.minimumSize())
        window.setMinimumSize(minimum);
    const QSize size = window.size().boundedTo(room);
    if (size != window.size())
        window.resize(size);

    // pos() is where the frame starts.
    const QRect outer(window.pos(), size.grownBy(frame));
    // QRect::right() is left + width - 1, hence the + 1: on a screen spanning 0 to 1919, a frame
    // 800 wide may start at 1120 at most. The size was limited above, so the upper bound cannot
    // fall below the lower one, as std::clamp requires.
    const int x = std::clamp(outer.x(), available.left(), available.right() + 1 - outer.width());
    const int y = std::clamp(outer.y(), available.top(), available.bottom() + 1 - outer.height());
    if (QPoint(x, y) != outer.topLeft())
        window.move(x, y);
}

void keepOnScreen(QWidget &window)
{
    // The window owns the filter, which is deleted with it.
    window.installEventFilter(new ScreenFitter(&window));
}
