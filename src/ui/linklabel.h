#pragma once

#include <QLabel>

// A label that acts as a link: hand cursor, underlined while the mouse is over it, clicked on
// a left-button release inside it. Its other font flags (bold) are kept.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setUnderline(bool on);
};
