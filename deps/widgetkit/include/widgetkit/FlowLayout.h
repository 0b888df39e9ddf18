#pragma once

#include <QLayout>
#include <QList>

// A layout that places its items in a row, left to right, each at its size hint, and
// starts a new row below where the next item would pass the right edge, like words
// in a line of text; rows are aligned to the left and as tall as their tallest item.
// Its least width is that of its widest item, so a row of filters gives way on a
// narrow page instead of widening it; its height follows its width
// (hasHeightForWidth). Spacing is the same across and down. GUI thread only.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 0);
    ~FlowLayout() override;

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
