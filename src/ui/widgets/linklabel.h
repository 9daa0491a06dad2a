#pragma once

#include "widgets/elidedlabel.h"

// A label that acts as a link: in the theme's link colour, hand cursor, underlined while the
// mouse is over it, clicked on a left-button release inside it. Its other font flags (bold) are
// kept. A long address is shortened in the middle as ElidedLabel does.
class LinkLabel : public ElidedLabel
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
