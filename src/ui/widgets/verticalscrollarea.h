#pragma once

#include <QScrollArea>

// Holds a panel that is as wide as the area and scrolls it up and down, never sideways, when
// the area is lower than the panel. Shown and hidden together with the panel, so that the
// panel's own visibility stays what the program switches.
class VerticalScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit VerticalScrollArea(QWidget *panel, QWidget *parent = nullptr);

    // The height at which nothing scrolls.
    int fullHeight() const;
    // The panel's whole width and the scroll bar's: nothing is ever cut at the side.
    int neededWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
