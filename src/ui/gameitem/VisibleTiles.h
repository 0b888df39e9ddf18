#pragma once

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QTimer>

#include <functional>

class AbstractItem;
class QListWidget;
class QListWidgetItem;
class QResizeEvent;

// Gives the rows of a page's grid their tiles only while they are in view or near
// it, so that a grid of thousands of games holds a few dozen tiles. A shown row in
// view gets its tile from `build` at once; the rows within half a screen above and
// below get theirs right after, a few in each turn of the event loop. A tile more than two
// screens away, or on a hidden row, goes again (deleted later), unless its button
// follows a download (that one keeps showing its task) or, on a shown row, it holds its
// window's focus (the keyboard's place stays where the user left it). The rows must lie in model
// order on the screen (a static icon or list view).
//
// The list is followed through its scroll bar and its viewport's size. Its rows are
// laid out again as soon as the viewport changes size in the direction they flow
// (the list's resize mode becomes Fixed: this takes its place), so that the grid is
// painted once at a new size, with its rows in place. The owner
// calls update() after it added, removed, hid or showed rows. The tiles are the
// list's child and stop watching its viewport once the list says it is destroyed,
// before the list deletes its viewport; until then the filter knows the viewport by
// the pointer it kept, so that an event sent while the list is going (a hidden
// window's viewport is told so) reaches nothing of the list. GUI thread only.
class VisibleTiles : public QObject {
public:
    using Build = std::function<AbstractItem*(QListWidgetItem* item)>;

    VisibleTiles(QListWidget* list, Build build);

    // Builds the tiles of the rows in view, drops those far from it, and builds
    // the tiles near the view once the event loop runs.
    void update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The first row whose rectangle reaches below y (viewport coordinates); hidden
    // rows in between do not count. The row count when there is none.
    int firstRowReaching(int y) const;
    void layOutAgainIfFlowChanged(const QResizeEvent& resize);
    void dropFarTiles();
    // Builds the tiles (at most `most`) of the shown rows that reach into
    // [top, bottom] and have none; how many it built.
    int buildBetween(int top, int bottom, int most);
    void buildNearView();

    QListWidget* list;
    QWidget* viewport;
    Build build;
    QList<QPersistentModelIndex> built;
    QTimer nearView;
    bool updating = false;
    bool again = false;
};
