#pragma once

#include <QLayout>
#include <QList>
#include <QWidgetList>

class QBoxLayout;

// A layout that places its items in a row, left to right, each at its size hint, and
// starts a new row below where the next item would pass the right edge, like words
// in a line of text; rows are aligned to the left and as tall as their tallest item,
// the others centred in that height.
// A spacer that expands sideways (a row's stretch) gives the free room of its row to
// the items before it, so that those after it stand at the right edge, unless the
// row starts or ends with it. Its least width is that of its widest item, so a row of
// filters gives way on a narrow page instead of widening it; its height follows its
// width (hasHeightForWidth). Spacing is the same across and down. GUI thread only.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 0);
    ~FlowLayout() override;

    // Puts the widgets of a row of a form (a box layout laid out left to right) into a
    // flow layout that takes the row's place, with its spacing and margins: the widgets
    // of each group stay side by side on one line, and with `stretchBefore` the row's
    // free room goes before that group. What else the row held (its spacers) goes with
    // it. A group of two or more widgets moves into a new widget of its own that keeps
    // them together; a widget alone keeps its parent. The flow layout.
    static FlowLayout* replaceRow(QBoxLayout* row, const QList<QWidgetList>& groups, int stretchBefore = -1);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in rect (only measures with place false); answers the height used.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items;
};
