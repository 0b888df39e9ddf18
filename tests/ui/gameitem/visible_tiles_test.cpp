// The grid's tiles follow the list's viewport through an event filter: what the
// filter is told while the list is being destroyed.

#include "ui/gameitem/VisibleTiles.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <QListWidget>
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

} // namespace
