#pragma once

#include <QPushButton>

// A push button at least leastWidth wide that is never narrower than its text, with the
// style's padding, needs. A minimum width set on a plain button (as a form does) replaces
// the text's need in every layout: a layout short of room then squeezes the button down to
// that width and cuts a longer text (an English one). This one asks for the larger of the
// two as its size hint and its least size, so a layout takes the room from its other
// widgets; it follows changes of its text, font, style and language as a QPushButton does.
// GUI thread only.
class QtTextButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int leastWidth READ leastWidth WRITE setLeastWidth)

public:
    explicit QtTextButton(QWidget* parent = nullptr);

    int leastWidth() const { return least; }
    void setLeastWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int least = 0;
};
