#pragma once

#include <QLabel>

// A one-line label for paths and file names: when its width is short, the text is shown with
// "…" in the middle, so that the start of the path and the file name both stay, and the whole
// text is its tooltip. text() is always the whole text. Its minimum width is a few letters, so
// that a long name never widens the window. The text colour (the foreground role's) is made
// readable on the background when the theme's colours are too close.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // The text as the label's width shows it now.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
