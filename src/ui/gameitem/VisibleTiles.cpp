#include "ui/gameitem/VisibleTiles.h"

#include "ui/common/ProgressButton.h"
#include "ui/gameitem/AbstractItem.h"

#include <widgetkit/RowWidgets.h>

#include <QEvent>
#include <QListWidget>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

// Tiles near the view are built a few at a time, each batch in its own turn of the
// event loop, so the window keeps painting meanwhile.
constexpr int kTilesPerPass = 4;

bool followsDownload(QWidget* widget)
{
    auto* tile = qobject_cast<AbstractItem*>(widget);
    return tile && tile->progressButton() && tile->progressButton()->taskId() != 0;
}

// The tile holds its window's focus (the keyboard's place, kept while the user scrolls).
bool holdsFocus(const QWidget* tile)
{
    const QWidget* focus = tile->window()->focusWidget();
    return focus && tile->isAncestorOf(focus);
}

} // namespace

VisibleTiles::VisibleTiles(QListWidget* list, Build build)
    : QObject(list)
    , list(list)
    , viewport(list->viewport())
    , build(std::move(build))
{
    nearView.setSingleShot(true);
    nearView.setInterval(0);
    connect(&nearView, &QTimer::timeout, this, &VisibleTiles::buildNearView);
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, &VisibleTiles::update);
    // A list says it is destroyed once only its QWidget part is left, before it
    // deletes its children: the viewport first, these tiles after it.
    connect(list, &QObject::destroyed, this, [this] { viewport->removeEventFilter(this); });
    viewport->installEventFilter(this);
    // The rows are laid out again here, as soon as the width changes (see eventFilter).
    list->setResizeMode(QListView::Fixed);
}

bool VisibleTiles::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport && event->type() == QEvent::Resize)
        layOutAgainIfFlowChanged(*static_cast<QResizeEvent*>(event));
    // Before the viewport paints at its new size, its rows have their tiles.
    if (watched == viewport && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        update();
    return QObject::eventFilter(watched, event);
}

void VisibleTiles::layOutAgainIfFlowChanged(const QResizeEvent& resize)
{
    // What a list's Adjust mode does, but at once: Adjust waits a tenth of a second
    // and then lays the rows out from the first paint at the new size, which asks for
    // a second paint of the whole grid right after it. That second paint waits for
    // the display to take the first; after a maximise on a large screen, both together
    // held the window for as long as a page change.
    const bool flowChanged = list->flow() == QListView::LeftToRight
                                 ? resize.size().width() != resize.oldSize().width()
                                 : resize.size().height() != resize.oldSize().height();
    if (flowChanged)
        list->doItemsLayout();
}

int VisibleTiles::firstRowReaching(int y) const
{
    // Shown rows lie in model order, so their bottom edges never decrease.
    int low = 0;
    int high = list->count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        int row = middle;
        while (row < high && list->item(row)->isHidden())
            ++row;
        if (row == high || list->visualItemRect(list->item(row)).bottom() >= y)
            high = middle;
        else
            low = row + 1;
    }
    return low;
}

void VisibleTiles::update()
{
    // Building a tile can lay the list out again and move its scroll bar, which
    // asks for another pass: that pass runs once this one is done.
    if (updating) {
        again = true;
        return;
    }
    updating = true;
    do {
        again = false;
        dropFarTiles();
        buildBetween(0, list->viewport()->height(), list->count());
    } while (again);
    updating = false;
    nearView.start();
}

void VisibleTiles::buildNearView()
{
    const int screen = list->viewport()->height();
    updating = true;
    const int count = buildBetween(-screen / 2, screen + screen / 2, kTilesPerPass);
    updating = false;
    // The new tiles may have moved the view: one more look, which also comes back
    // here for the rest.
    if (count > 0 || again)
        update();
}

void VisibleTiles::dropFarTiles()
{
    const int screen = list->viewport()->height();
    QList<QPersistentModelIndex> kept;
    for (const QPersistentModelIndex& index : std::as_const(built)) {
        if (!index.isValid())
            continue;
        QListWidgetItem* item = list->item(index.row());
        QWidget* tile = list->itemWidget(item);
        if (!tile)
            continue;
        const QRect rect = list->visualItemRect(item);
        const bool near = !item->isHidden() && rect.bottom() >= -2 * screen && rect.top() <= 3 * screen;
        if (near || followsDownload(tile) || (!item->isHidden() && holdsFocus(tile))) {
            kept.append(index);
        } else {
            // Deleted later: hidden now, so that it never shows over the rows.
            tile->hide();
            list->removeItemWidget(item);
        }
    }
    built = kept;
}

int VisibleTiles::buildBetween(int top, int bottom, int most)
{
    // The rows first, then their tiles: a new tile has the list lay out every row
    // again before it tells the next row's place, which for thousands of rows took
    // longer than building the tiles.
    QList<QListWidgetItem*> rows;
    for (int row = firstRowReaching(top); row < list->count() && rows.size() < most; ++row) {
        QListWidgetItem* item = list->item(row);
        if (item->isHidden())
            continue;
        if (list->visualItemRect(item).top() > bottom)
            break;
        if (!list->itemWidget(item))
            rows.append(item);
    }
    for (QListWidgetItem* item : std::as_const(rows)) {
        rowwidgets::setRowWidget(list, item, build(item));
        built.append(QPersistentModelIndex(list->indexFromItem(item)));
    }
    return static_cast<int>(rows.size());
}
