/*
 * Tests a pager widget that lays out a row of tool buttons: a previous arrow, page numbers with
 * folded "..." gaps, and a next arrow. The helpers read the row straight from the pager's layout.
 * Ten items make a page, as 35 gives 4 pages and 200 gives 20. The cases fix the labels for a
 * total and a current page, how totals past an int are handled, reuse of buttons across rebuilds,
 * tab order, and the signals each click sends.
 */
#include "widgetkit/QtPagination.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Casts without checking, so it relies on every layout item being a QToolButton; the list is in
// layout order, which is the row as seen, with "<" first and ">" last.
QList<QToolButton*> buttons(const QtPagination& pager)
{
    QList<QToolButton*> result;
    for (int i = 0; i < pager.layout()->count(); ++i)
        result << static_cast<QToolButton*>(pager.layout()->itemAt(i)->widget());
    return result;
}

QString labels(const QtPagination& pager)
{
    QStringList texts;
    for (const QToolButton* button : buttons(pager))
        texts << button->text();
    return texts.join(' ');
}

// An empty string means no button is checked.
QString checkedLabels(const QtPagination& pager)
{
    QStringList texts;
    for (const QToolButton* button : buttons(pager)) {
        if (button->isChecked())
            texts << button->text();
    }
    return texts.join(' ');
}

// labels is the expected space-joined row of button texts; the two flags are the expected enabled
// state of the "<" and ">" arrows.
struct PagerCase {
    const char* name;
    int total;
    int page;
    const char* labels;
    bool prevEnabled;
    bool nextEnabled;
};

class PagerItems : public ::testing::TestWithParam<PagerCase> {};

void expectShows(const QtPagination& pager, const PagerCase& c)
{
    EXPECT_EQ(labels(pager).toStdString(), c.labels);
    // With a total of zero there is no page button, so nothing may be checked; otherwise only the
    // current page's button is checked, never a "...".
    EXPECT_EQ(checkedLabels(pager), c.total > 0 ? QString::number(c.page) : QString());
    EXPECT_EQ(buttons(pager).first()->isEnabled(), c.prevEnabled);
    EXPECT_EQ(buttons(pager).last()->isEnabled(), c.nextEnabled);
}

TEST_P(PagerItems, ShowThePagesAroundTheCurrentOne)
{
    const PagerCase& c = GetParam();
    QtPagination pager;
    pager.setTotal(c.total);
    pager.setCurrentPage(c.page);
    expectShows(pager, c);
}

// Up to seven pages are all shown. Otherwise the first and last pages always appear. On 20 pages,
// pages 1 to 4 show six pages from the start and 17 to 20 six up to the end, and in between the
// current page has two neighbours each side between two folds: page 5 shows 1 ... 3 4 5 6 7 ...
// 20.
const PagerCase kPagerCases[] = {
    {"nothing", 0, 1, "< >", false, false},
    {"few_first", 35, 1, "< 1 2 3 4 >", false, true},
    {"few_last", 35, 4, "< 1 2 3 4 >", true, false},
    {"exactly_seven", 70, 7, "< 1 2 3 4 5 6 7 >", true, false},
    {"start", 200, 1, "< 1 2 3 4 5 6 ... 20 >", false, true},
    {"start_edge", 200, 4, "< 1 2 3 4 5 6 ... 20 >", true, true},
    {"middle_from", 200, 5, "< 1 ... 3 4 5 6 7 ... 20 >", true, true},
    {"middle", 200, 10, "< 1 ... 8 9 10 11 12 ... 20 >", true, true},
    {"middle_to", 200, 16, "< 1 ... 14 15 16 17 18 ... 20 >", true, true},
    {"end_edge", 200, 17, "< 1 ... 15 16 17 18 19 20 >", true, true},
    {"end", 200, 20, "< 1 ... 15 16 17 18 19 20 >", true, false},
};

// Each case is named by its name field, as in
// Examples/PagerItems.ShowThePagesAroundTheCurrentOne/middle.
INSTANTIATE_TEST_SUITE_P(Examples, PagerItems, ::testing::ValuesIn(kPagerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Totals past what an int holds, as the service may send: the pages are counted in
// 64 bits and capped at the largest int.
TEST(PagerRebuild, AnyTotalGivesAPagerOfSevenPagesAtMost)
{
    constexpr int kMaxPage = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        qint64 total;
        int page;
        const char* labels;
        int pageCount;
    };
    // Pages are the total over ten rounded up: 2147483609 gives 214748361 and INT_MAX gives
    // 214748365. The largest int64 would give more pages than an int holds, so the count stops at
    // INT_MAX. A negative total shows no pages, like zero.
    const Case cases[] = {
        {"sum_past_int", 2147483609LL, 1, "< 1 2 3 4 5 6 ... 214748361 >", 214748361},
        {"largest_int", kMaxPage, 214748365, "< 1 ... 214748360 214748361 214748362 214748363 214748364 214748365 >",
         214748365},
        {"largest_int64_first", std::numeric_limits<qint64>::max(), 1, "< 1 2 3 4 5 6 ... 2147483647 >", kMaxPage},
        {"largest_int64_last", std::numeric_limits<qint64>::max(), kMaxPage,
         "< 1 ... 2147483642 2147483643 2147483644 2147483645 2147483646 2147483647 >", kMaxPage},
        {"negative", -40, 1, "< >", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtPagination pager;
        pager.setTotal(c.total);
        pager.setCurrentPage(c.page);
        EXPECT_EQ(labels(pager).toStdString(), c.labels);
        EXPECT_EQ(pager.pageCount(), c.pageCount);
        // At the least a layout gives it.
        pager.resize(pager.minimumSizeHint());
        // activate applies the geometry now rather than on a later event, so the widths below are
        // those at the minimum size, where nine- and ten-digit page numbers must still fit.
        pager.layout()->activate();
        for (const QToolButton* item : buttons(pager)) {
            EXPECT_GE(item->width(), item->fontMetrics().horizontalAdvance(item->text()))
                << item->text().toStdString() << " does not fit its button";
        }
    }
}

TEST(PagerClicksAtTheLastPages, StayWithinThePages)
{
    constexpr int kMaxPage = std::numeric_limits<int>::max();
    QtPagination pager;
    pager.setTotal(std::numeric_limits<qint64>::max());
    pager.setCurrentPage(kMaxPage - 1);
    // Next from the page before INT_MAX must land on INT_MAX without overflowing.
    buttons(pager).last()->click();
    EXPECT_EQ(pager.currentPage(), kMaxPage);

    // A page past the last one, set by the caller, steps back inside.
    pager.setTotal(35);
    pager.setCurrentPage(kMaxPage);
    buttons(pager).last()->click();
    EXPECT_EQ(pager.currentPage(), 4);
    // Previous from INT_MIN must not wrap around; it lands on page 1.
    pager.setCurrentPage(std::numeric_limits<int>::min());
    buttons(pager).first()->click();
    EXPECT_EQ(pager.currentPage(), 1);
}

TEST(PagerRebuild, ReusesItsItemsAcrossChanges)
{
    QtPagination pager;
    // Every display case runs on one pager in table order, so each rebuild starts from the buttons
    // the last case left, growing from two buttons for zero pages to eleven in the middle cases.
    for (const PagerCase& c : kPagerCases) {
        SCOPED_TRACE(c.name);
        pager.setTotal(c.total);
        pager.setCurrentPage(c.page);
        expectShows(pager, c);
    }
}

TEST(PagerRebuild, ANewPagerShowsItsArrowsDisabled)
{
    const QtPagination pager;
    EXPECT_EQ(labels(pager), "< >");
    EXPECT_FALSE(buttons(pager).first()->isEnabled());
    EXPECT_FALSE(buttons(pager).last()->isEnabled());
}

TEST(PagerRebuild, TotalAloneChangesNothingUntilTheNextRebuild)
{
    QtPagination pager;
    // setTotal only stores the total and the row changes on rebuild; the other tests see a new row
    // after setCurrentPage, so that call rebuilds.
    pager.setTotal(35);
    pager.rebuild();
    pager.setTotal(200);
    EXPECT_EQ(labels(pager), "< 1 2 3 4 >");
    pager.rebuild();
    EXPECT_EQ(labels(pager), "< 1 2 3 4 5 6 ... 20 >");
}

// Tab goes through the buttons as they stand, between the controls around the pager,
// after a rebuild that added page buttons between the arrows.
TEST(PagerKeys, TabGoesThroughTheButtonsInTheirRow)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* pager = new QtPagination(&window);
    auto* after = new QLineEdit(&window);
    for (QWidget* widget : {static_cast<QWidget*>(before), static_cast<QWidget*>(pager), static_cast<QWidget*>(after)})
        layout->addWidget(widget);
    pager->setTotal(35);
    pager->setCurrentPage(2);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The first total and page built a short row before the window was shown; this second pair
    // adds page buttons after activation, and tab order must follow the new row, not the order the
    // buttons were made in.
    pager->setTotal(200);
    pager->setCurrentPage(5);
    QApplication::processEvents(); // a layout shows the buttons it was given then

    QStringList stops;
    before->setFocus(Qt::TabFocusReason);
    // The bound of 20 stops a tab chain that never reaches the last line edit; a focus stop that
    // is not a button records "?", which fails the comparison.
    while (stops.size() < 20) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == after)
            break;
        auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget());
        stops << (button ? button->text() : QStringLiteral("?"));
    }
    // Every button, arrows and both folds included, must be a tab stop, in row order.
    EXPECT_EQ(stops.join(' '), labels(*pager));
}

struct ClickCase {
    const char* name;
    int page;
    int position; // of the clicked button in the row
    int expected;
    // The expected emitted signals with their page arguments, in order, space-joined.
    const char* signalsSent;
};

class PagerClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(PagerClicks, MoveToThePageAndReportIt)
{
    const ClickCase& c = GetParam();
    QtPagination pager;
    pager.setTotal(200);
    pager.setCurrentPage(c.page);
    QStringList sent;
    // All four handlers append to one list, so the order of emission is checked as well as which
    // signals fire.
    QObject::connect(&pager, &QtPagination::currentChanged, [&](int p) { sent << QStringLiteral("current:%1").arg(p); });
    QObject::connect(&pager, &QtPagination::prevClicked, [&](int p) { sent << QStringLiteral("prev:%1").arg(p); });
    QObject::connect(&pager, &QtPagination::nextClicked, [&](int p) { sent << QStringLiteral("next:%1").arg(p); });
    QObject::connect(&pager, &QtPagination::changed, [&](int p) { sent << QStringLiteral("changed:%1").arg(p); });

    // On page 10 of 20 the row is < 1 ... 8 9 10 11 12 ... 20 >, so position 8 is the right fold
    // and jumps five pages to 15, 7 is page 12 and 9 is page 20. From 16, the right fold would
    // reach 21 and stops at 20. Only the arrows add prevClicked or nextClicked, between
    // currentChanged and changed. Clicking the current page still sends both.
    buttons(pager)[c.position]->click();

    EXPECT_EQ(pager.currentPage(), c.expected);
    EXPECT_EQ(sent.join(' ').toStdString(), c.signalsSent);
    EXPECT_EQ(checkedLabels(pager), QString::number(c.expected));
}

// Positions on 20 pages: 0 "<", 1 "1", 2 the left "..." or "2", ..., last ">".
INSTANTIATE_TEST_SUITE_P(
    Buttons, PagerClicks,
    ::testing::Values(ClickCase{"right_fold_jumps_five", 10, 8, 15, "current:15 changed:15"},
                      ClickCase{"left_fold_jumps_five", 18, 2, 13, "current:13 changed:13"},
                      ClickCase{"jump_stops_at_the_last_page", 16, 8, 20, "current:20 changed:20"},
                      ClickCase{"page_number", 10, 7, 12, "current:12 changed:12"},
                      ClickCase{"current_page_again", 10, 5, 10, "current:10 changed:10"},
                      ClickCase{"last_page_from_the_middle", 10, 9, 20, "current:20 changed:20"},
                      ClickCase{"previous", 10, 0, 9, "current:9 prev:9 changed:9"},
                      ClickCase{"next", 10, 10, 11, "current:11 next:11 changed:11"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
