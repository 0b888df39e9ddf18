/*
 * A QLayout that places its items left to right and starts a new row when the next item would pass
 * the width, so its height follows its width through heightForWidth. arrange does the measuring
 * and, with place true, also sets each item's geometry. A horizontal spacer acts as a stretch that
 * pushes the items after it in its row to the right. replaceRow swaps a box layout for a flow and
 * keeps each group of widgets together on one row.
 */
#include "widgetkit/FlowLayout.h"

#include <QBoxLayout>
#include <QSpacerItem>
#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : QLayout(parent)
{
    setSpacing(spacing);
}

FlowLayout* FlowLayout::replaceRow(QBoxLayout* row, const QList<QWidgetList>& groups, int stretchBefore)
{
    QWidget* owner = row->parentWidget();
    auto* flow = new FlowLayout(nullptr, row->spacing());
    flow->setContentsMargins(row->contentsMargins());
    while (QLayoutItem* item = row->takeAt(0))
        delete item; // not its widget
    for (int i = 0; i < groups.size(); ++i) {
        if (i == stretchBefore)
            flow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        // A one-widget group goes into the flow as it is; a group of two or more shares a
        // container with its own horizontal layout, so the flow never wraps inside a group.
        if (groups[i].size() == 1) {
            flow->addWidget(groups[i].front());
            continue;
        }
        auto* together = new QWidget(owner);
        auto* line = new QHBoxLayout(together);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(row->spacing());
        for (QWidget* widget : groups[i])
            line->addWidget(widget);
        flow->addWidget(together);
    }
    // The flow takes the row's index in its outer box layout; otherwise it becomes the owner's
    // layout, which needs the row deleted first because a widget keeps only one layout.
    if (auto* outer = qobject_cast<QBoxLayout*>(row->parent())) {
        const int index = outer->indexOf(row);
        delete row;
        outer->insertLayout(index, flow);
    } else {
        delete row;
        owner->setLayout(flow);
    }
    return flow;
}

FlowLayout::~FlowLayout()
{
    // takeAt removes each item before it is deleted; the widgets the items hold are not deleted
    // here.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items.append(item);
}

int FlowLayout::count() const
{
    return items.size();
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, as QLayout::itemAt expects.
    return items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

// The widest and tallest single item plus margins, since at the least width each item may get a
// row of its own.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // All items in one row.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items) {
        if (item->isEmpty())
            continue;
        // Items that are empty add neither width nor spacing.
        width += (width > 0 ? spacing() : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

namespace {

bool isStretch(QLayoutItem* item)
{
    return item->spacerItem() && (item->spacerItem()->expandingDirections() & Qt::Horizontal);
}

// An item of a row, at the size it gets; the stretch, if any, goes before it.
struct Placed {
    QLayoutItem* item;
    QSize size;
    bool stretchBefore;
};

} // namespace

// Returns the height the items take at rect's width, margins included. For example, with spacing
// 6, no margins and rows of heights 20 and 30, y ends at 20+6+30+6=62 and the result is 62-6=56.
int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    QList<Placed> row;
    int rowWidth = 0;
    int rowHeight = 0;
    bool stretchPending = false;
    const auto endRow = [&] {
        if (place) {
            int x = area.x();
            const int room = area.width() - rowWidth;
            for (int i = 0; i < row.size(); ++i) {
                // The stretch gives all leftover width to the gap before its item; before a row's
                // first item it is ignored, so an item that wrapped stays at the left.
                if (row[i].stretchBefore && i > 0)
                    x += room;
                // Items lower than the row are centred vertically in it.
                const int top = y + (rowHeight - row[i].size.height()) / 2;
                row[i].item->setGeometry(QRect(QPoint(x, top), row[i].size));
                x += row[i].size.width() + spacing();
            }
        }
        y += rowHeight + spacing();
        row.clear();
        rowWidth = 0;
        rowHeight = 0;
    };
    for (QLayoutItem* item : items) {
        if (isStretch(item)) {
            stretchPending = true;
            continue;
        }
        if (item->isEmpty())
            continue;
        // An item gets no more than the area's width unless its minimum width asks for more.
        const QSize size = item->sizeHint().boundedTo(QSize(area.width(), item->sizeHint().height()))
                               .expandedTo(item->minimumSize());
        const int widthWith = rowWidth + (row.isEmpty() ? 0 : spacing()) + size.width();
        // A row always takes its first item, so an item wider than the area still gets a row of
        // its own.
        if (!row.isEmpty() && widthWith > area.width())
            endRow();
        rowWidth += (row.isEmpty() ? 0 : spacing()) + size.width();
        rowHeight = std::max(rowHeight, size.height());
        row.append({item, size, stretchPending});
        stretchPending = false;
    }
    if (!row.isEmpty())
        endRow();
    else
        y += spacing();
    return y - spacing() - rect.y() + contentsMargins().bottom();
}
