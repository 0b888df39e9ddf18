// The grid's tiles follow the list's viewport through an event filter: what the
// filter is told while the list is being destroyed, and how the grid is laid out and
// painted when its width changes.

#include "ui/gameitem/VisibleTiles.h"

#include "ui/gameitem/AbstractItem.h"

#include "support/painted_sizes.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <widgetkit/KeyboardFocus.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <numeric>
#include <vector>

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

// A tile with one button, standing for its row.
class ButtonTile : public AbstractItem {
public:
    explicit ButtonTile(int row) : AbstractItem(nullptr), row(row)
    {
        auto* layout = new QVBoxLayout(this);
        name = new QLabel(QString::number(row), this);
        layout->addWidget(name);
        layout->addWidget(new QPushButton(QStringLiteral("Start"), this));
    }
    QLabel* nameLabel() const override { return name; }

    const int row;

private:
    QLabel* name = nullptr;
};

// Tab goes through the tiles in the order of their rows and on to what lies below the
// grid, however the tiles came and went: here the rows at the end got theirs first and
// those at the top again later, and each Tab brings more of them into view.
TEST(VisibleTilesTest, TabGoesThroughTheTilesInRowOrder)
{
    keyboardfocus::install();
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* above = new QPushButton(QStringLiteral("Above"), &page);
    auto* list = new QListWidget(&page);
    list->setFocusPolicy(Qt::NoFocus);
    auto* below = new QPushButton(QStringLiteral("Below"), &page);
    layout->addWidget(above);
    layout->addWidget(list);
    layout->addWidget(below);
    constexpr int kRows = 40;
    for (int row = 0; row < kRows; ++row) {
        auto* item = new QListWidgetItem(QString::number(row), list);
        item->setSizeHint(QSize(200, 60));
    }
    new VisibleTiles(list, [list](QListWidgetItem* item) { return new ButtonTile(list->row(item)); });
    page.resize(300, 320);
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    list->scrollToBottom();
    QTest::qWait(50);
    list->scrollToTop();
    QTest::qWait(50);

    above->setFocus(Qt::TabFocusReason);
    std::vector<int> rows;
    for (int press = 0; press < 3 * kRows && !below->hasFocus(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::qWait(1); // the tiles near the view come
        if (auto* tile = dynamic_cast<ButtonTile*>(QApplication::focusWidget()->parentWidget()))
            rows.push_back(tile->row);
    }
    EXPECT_TRUE(below->hasFocus()) << "Tab never left the grid";
    std::vector<int> inOrder(kRows);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(rows, inOrder);
}

// The tile the keyboard reached stays while the user scrolls far from it, holding the
// focus where it was and the list where the user scrolled it; a tile far away is
// dropped as before.
TEST(VisibleTilesTest, TheFocusedTileStaysWhileScrolledAway)
{
    keyboardfocus::install();
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* list = new QListWidget(&page);
    list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(list);
    constexpr int kRows = 200;
    for (int row = 0; row < kRows; ++row)
        (new QListWidgetItem(QString::number(row), list))->setSizeHint(QSize(200, 60));
    new VisibleTiles(list, [list](QListWidgetItem* item) { return new ButtonTile(list->row(item)); });
    page.resize(300, 320);
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QTest::qWait(50); // the list lays out and shows its tiles
    QWidget* first = list->itemWidget(list->item(0));
    QWidget* second = list->itemWidget(list->item(1));
    ASSERT_TRUE(first && second);
    QPushButton* start = first->findChild<QPushButton*>();
    start->clearFocus(); // the window gave it the focus as it opened
    start->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(keyboardfocus::hasKeyboardFocus(start));

    list->scrollToBottom();
    QTest::qWait(50);
    EXPECT_EQ(list->itemWidget(list->item(0)), first) << "the focused tile went";
    EXPECT_TRUE(start->hasFocus());
    EXPECT_EQ(list->itemWidget(list->item(1)), nullptr) << "a tile far from the view stayed";
    EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum()) << "the list was scrolled back";
}

} // namespace
