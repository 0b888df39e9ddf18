// The grid's tiles follow the list's viewport through an event filter: what the
// filter is told while the list is being destroyed, and how the grid is laid out and
// painted when its width changes.

#include "ui/gameitem/VisibleTiles.h"

#include "support/painted_sizes.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// Counts the events the tiles' filter is told about once the list has begun to go,
// when only its QWidget part is left and its viewport is about to be deleted.
struct Destruction {
    bool listGoing = false;
    int eventsToTheGoingList = 0;
};

class GoingList : public QListWidget {
public:
    GoingList(QWidget* parent, Destruction& destruction) : QListWidget(parent), destruction(destruction) {}
    ~GoingList() override { destruction.listGoing = true; }

private:
    Destruction& destruction;
};

class ListeningTiles : public VisibleTiles {
public:
    ListeningTiles(QListWidget* list, Destruction& destruction)
        : VisibleTiles(list, [](QListWidgetItem*) { return nullptr; }), destruction(destruction)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (destruction.listGoing)
            ++destruction.eventsToTheGoingList;
        return VisibleTiles::eventFilter(watched, event);
    }

private:
    Destruction& destruction;
};

TEST(VisibleTilesTest, StopWatchingBeforeTheListDeletesItsViewport)
{
    Destruction destruction;
    auto page = std::make_unique<QWidget>();
    auto* list = new GoingList(page.get(), destruction);
    new QVBoxLayout(page.get());
    page->layout()->addWidget(list);
    new ListeningTiles(list, destruction);
    page->resize(300, 300);
    page->show();
    ASSERT_TRUE(testsupport::waitFor([&] { return list->viewport()->isVisible(); }));

    page.reset();

    EXPECT_TRUE(destruction.listGoing);
    EXPECT_EQ(destruction.eventsToTheGoingList, 0);
}

// A window made wider (maximised, say) paints its grid once, with the rows already
// laid out for the new width: laid out later, the grid is painted a second time
// right after the first, which on a large screen doubles what the resize costs.
TEST(VisibleTilesTest, AWiderGridPaintsOnceWithItsRowsLaidOutForTheNewWidth)
{
    QWidget page;
    auto* list = new QListWidget(&page);
    new QVBoxLayout(&page);
    page.layout()->addWidget(list);
    list->setViewMode(QListView::IconMode);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setWrapping(true);
    list->setGridSize(QSize(100, 100));
    for (int row = 0; row < 40; ++row)
        list->addItem(QString::number(row));
    new VisibleTiles(list, [](QListWidgetItem*) { return nullptr; });
    page.resize(330, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTest::qWait(300); // the first layout and paint are done

    testsupport::PaintedSizes viewport(list->viewport());
    page.resize(830, 600);
    QTest::qWait(300); // longer than a list waits before it lays itself out again

    EXPECT_EQ(viewport.sizes.size(), 1);
    EXPECT_EQ(list->visualItemRect(list->item(6)).top(), list->visualItemRect(list->item(0)).top())
        << "seven tiles in the first row";
}

} // namespace
