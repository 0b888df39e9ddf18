// The classified search page against the local demo service: filters, paging,
// keyword history and suggestions.

#include "page_fixture.h"

#include "../tab_walk.h"

#include "ui/classify/ClassifyWidget.h"

#include "utils/Config.h"
#include "utils/OvUtil.h"

#include <widgetkit/QtPagination.h>
#include <widgetkit/QtToast.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace {

using pagetest::waitFor;

class ClassifyPageTest : public pagetest::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        page = new ClassifyWidget(window);
        window->show();
        page->resize(1100, 800);
        page->show();
        int result = 0;
        std::thread chain([&] { result = page->initData(std::make_shared<std::string>()); });
        chain.join();
        ASSERT_EQ(result, 1);
        ASSERT_TRUE(waitFor([&] { return combo("cbCategory")->count() > 1; }));
    }

    QComboBox* combo(const char* name) const { return page->findChild<QComboBox*>(name); }
    QListWidget* results() const { return page->findChild<QListWidget*>("lstClassfy"); }
    QtPagination* pager() const { return page->findChild<QtPagination*>("pagination"); }
    QLineEdit* keyword() const { return page->findChild<QLineEdit*>("edtKeyword"); }
    QCompleter* completer() const { return keyword()->completer(); }
    // The first tile shown; a new search builds new tiles.
    QWidget* firstTile() const { return results()->count() ? results()->itemWidget(results()->item(0)) : nullptr; }

    void searchFor(const QString& text)
    {
        keyword()->setText(text);
        page->findChild<QPushButton*>("btnSearch")->click();
    }

    // Goes to a page through the pager, as a click on its button does.
    void goToPage(int n)
    {
        pager()->setCurrentPage(n);
        emit pager()->currentChanged(n);
    }

    ClassifyWidget* page = nullptr;
};

TEST_F(ClassifyPageTest, FiltersComeFromTheServiceWithOnlyTheFourLanguages)
{
    QStringList languages;
    for (int i = 0; i < combo("cbLanguage")->count(); ++i)
        languages << combo("cbLanguage")->itemText(i);
    for (const QString& name : languages.mid(1))
        EXPECT_TRUE(QStringList({"简体中文", "繁体中文", "日文", "英文"}).contains(name)) << name.toStdString();
    EXPECT_EQ(languages.front(), "全部");
    EXPECT_EQ(combo("cbEmulator")->count(), 19);
    EXPECT_EQ(combo("cbEmulator")->itemData(7).toInt(), 125);
    EXPECT_EQ(combo("cbOrder")->count(), 3);
    EXPECT_EQ(results()->count(), 0) << "no search before the page shows";
}

TEST_F(ClassifyPageTest, FirstShowSearchesAndThePagerPages)
{
    page->initIfNeed();
    ASSERT_EQ(results()->count(), 40);
    ASSERT_GT(pager()->pageCount(), 3);

    goToPage(3);
    QWidget* third = firstTile();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(pager()->currentPage(), 3);

    emit pager()->currentChanged(3); // the page last asked for: nothing is requested
    EXPECT_EQ(firstTile(), third);

    page->initIfNeed(); // only the first activation searches
    EXPECT_EQ(firstTile(), third);
}

// Tab through the page's filters, its forty results (more than its view shows) and the
// pager below them: every stop comes into view and shows where it is; the filters as
// they read, the row of lists above the keyword's row, and the results between them and
// the pager.
TEST_F(ClassifyPageTest, EveryTabStopIsSeenInItsPlace)
{
    page->initIfNeed();
    ASSERT_EQ(results()->count(), 40);
    page->resize(1100, 600);
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const std::vector<tabwalk::Stop> stops = tabwalk::expectEveryStopSeen(window);
    // A result's stops (its tiles go again once far from the view): its cover and button.
    const auto inResults = [](const tabwalk::Stop& stop) {
        return stop.name.startsWith("QtFcLabel") || stop.name.startsWith("ProgressButton");
    };
    const auto inPager = [this](const tabwalk::Stop& stop) { return stop.widget && pager()->isAncestorOf(stop.widget); };
    EXPECT_EQ(std::count_if(stops.begin(), stops.end(), inResults), 2 * 40) << "Tab skips results";
    EXPECT_TRUE(std::none_of(std::find_if(stops.begin(), stops.end(), inPager), stops.end(), inResults))
        << "a result comes after the pager";
    // Round from the first filter: the walk starts wherever the window put the focus.
    std::vector<tabwalk::Stop> round = stops;
    std::rotate(round.begin(), std::find_if(round.begin(), round.end(), [](const tabwalk::Stop& stop) {
                    return stop.widget && stop.widget->objectName() == "cbCategory";
                }), round.end());
    QStringList filters;
    for (auto stop = round.begin(); stop != round.end() && !inResults(*stop); ++stop)
        filters << (stop->widget ? stop->widget->objectName() : QString());
    EXPECT_EQ(filters.join(' ').toStdString(), "cbCategory cbLanguage cbOrder cbEmulator edtKeyword btnReset btnSearch");
}

// A new query starts on page 1 whatever page the pager stood on.
TEST_F(ClassifyPageTest, NewQueryGoesBackToTheFirstPage)
{
    page->initIfNeed();
    const std::function<void()> queries[] = {
        [&] { combo("cbEmulator")->setCurrentIndex(7); },
        [&] { combo("cbOrder")->setCurrentIndex(2); },
        [&] { searchFor(QString()); },
        [&] {
            keyword()->setText("a");
            emit completer()->activated("a");
        },
    };
    for (const auto& query : queries) {
        goToPage(2);
        ASSERT_EQ(pager()->currentPage(), 2);
        QWidget* before = firstTile();
        query();
        EXPECT_EQ(pager()->currentPage(), 1);
        EXPECT_NE(firstTile(), before) << "a search was made";
        QWidget* pageOne = firstTile();
        goToPage(1);
        EXPECT_NE(firstTile(), pageOne) << "after a new query the pager asks for page 1 again";
    }

    // A platform filter narrows the results.
    keyword()->clear();
    combo("cbOrder")->setCurrentIndex(0);
    combo("cbEmulator")->setCurrentIndex(0);
    const int allPages = pager()->pageCount();
    combo("cbEmulator")->setCurrentIndex(combo("cbEmulator")->findData(125));
    EXPECT_LT(pager()->pageCount(), allPages);
}

// A page that cannot be loaded leaves the tiles, the pager, the filters and the keyword
// on the query shown, whether it was asked for through the pager or by a new query,
// and says why; so does a keyword that cannot be searched. Once the service answers
// again, the same page can be asked for again.
TEST_F(ClassifyPageTest, FailedPageLeavesEveryControlOnTheShownQuery)
{
    page->initIfNeed();
    goToPage(2);
    QWidget* second = firstTile();
    ASSERT_EQ(pager()->currentPage(), 2);
    const auto controls = [this] {
        QStringList shown;
        for (const char* box : {"cbCategory", "cbLanguage", "cbOrder", "cbEmulator"})
            shown << combo(box)->currentText();
        return shown << keyword()->text() << QString::number(pager()->currentPage());
    };
    const QStringList before = controls();

    const struct {
        const char* name;
        bool serviceDown;
        std::function<void()> attempt;
        const char* told;
    } cases[] = {
        {"pager, far", true, [&] { goToPage(5); }, "500"},
        {"pager, next", true, [&] { goToPage(3); }, "500"},
        {"order", true, [&] { combo("cbOrder")->setCurrentIndex(1); }, "500"},
        {"platform", true, [&] { combo("cbEmulator")->setCurrentIndex(combo("cbEmulator")->findText("GBA")); }, "500"},
        {"keyword", true, [&] { searchFor("Fighter"); }, "500"},
        {"keyword with |, searched", false, [&] { searchFor("a|b"); }, "“|”"},
        {"keyword with |, then the pager", false,
         [&] {
             keyword()->setText("a|b");
             goToPage(3);
         },
         "“|”"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        misbehave(c.serviceDown ? nlohmann::json{{"fail", {{"/clientapi/", 500}}}} : nlohmann::json::object());
        const int toastsBefore = static_cast<int>(window->findChildren<QtToast*>().size());
        c.attempt();
        EXPECT_EQ(controls(), before);
        EXPECT_EQ(firstTile(), second) << "the tiles stay";
        const QList<QtToast*> toasts = window->findChildren<QtToast*>();
        ASSERT_GT(toasts.size(), toastsBefore) << "nothing was told";
        EXPECT_TRUE(toasts.back()->text().contains(QString::fromUtf8(c.told))) << toasts.back()->text().toStdString();
    }

    misbehave({});
    goToPage(5);
    EXPECT_EQ(pager()->currentPage(), 5);
    EXPECT_NE(firstTile(), second) << "page 5 is asked for again";
}

TEST_F(ClassifyPageTest, ResetSearchesOncePerChangedFilter)
{
    page->initIfNeed();
    QWidget* before = firstTile();
    page->findChild<QPushButton*>("btnReset")->click(); // every filter at its first choice already
    EXPECT_EQ(firstTile(), before);

    combo("cbCategory")->setCurrentIndex(1);
    keyword()->setText("x");
    before = firstTile();
    page->findChild<QPushButton*>("btnReset")->click();
    EXPECT_NE(firstTile(), before);
    EXPECT_TRUE(keyword()->text().isEmpty());
    EXPECT_EQ(combo("cbCategory")->currentIndex(), 0);
}

// Reset puts every control back to its first choice; the tiles then show that query,
// searched unless they show it already.
TEST_F(ClassifyPageTest, ResetShowsTheTilesOfTheResetQuery)
{
    page->initIfNeed();
    const int all = results()->count();
    const auto firstName = [this] { return firstTile()->findChild<QLabel*>("lblName")->text(); };
    const QString firstOfAll = firstName();
    const auto atFirstChoices = [this] {
        for (const char* box : {"cbCategory", "cbLanguage", "cbOrder", "cbEmulator"}) {
            if (combo(box)->currentIndex() != 0)
                return false;
        }
        return keyword()->text().isEmpty() && pager()->currentPage() == 1;
    };
    const struct {
        const char* name;
        std::function<void()> before;
        bool searched;  // the reset searches
    } cases[] = {
        {"keyword searched", [&] { searchFor("Fighter"); }, true},
        {"keyword and a filter searched",
         [&] {
             keyword()->setText("Fighter");
             combo("cbOrder")->setCurrentIndex(1);
         },
         true},
        {"another page", [&] { goToPage(3); }, true},
        {"keyword typed, not searched", [&] { keyword()->setText("Fighter"); }, false},
        {"nothing changed", [] {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        QWidget* shownBefore = firstTile();
        page->findChild<QPushButton*>("btnReset")->click();
        EXPECT_TRUE(atFirstChoices());
        EXPECT_EQ(firstTile() != shownBefore, c.searched);
        EXPECT_EQ(results()->count(), all);
        EXPECT_EQ(firstName(), firstOfAll);
    }
}

// A search started while another waits (the keyboard reaches the field behind the busy
// overlay) takes its place: the older ends at once and says nothing, and the tiles and
// controls are the newer's.
TEST_F(ClassifyPageTest, ANewerSearchEndsTheOlderWithoutAWord)
{
    page->initIfNeed();
    searchFor("Fighter");  // kept in the answer cache: asked again, it needs no answer
    const int fighters = results()->count();
    ASSERT_LT(fighters, 40);
    misbehave({{"drip_paths", {{"/clientapi/", 1000}}}});
    const int toastsBefore = static_cast<int>(window->findChildren<QtToast*>().size());

    bool newerRan = false;
    QTimer::singleShot(0, page, [&] {
        newerRan = true;
        searchFor("Fighter");
    });
    searchFor("Racing");

    EXPECT_TRUE(newerRan);
    EXPECT_EQ(keyword()->text(), "Fighter");
    EXPECT_EQ(results()->count(), fighters);
    QCoreApplication::processEvents();
    EXPECT_EQ(static_cast<int>(window->findChildren<QtToast*>().size()), toastsBefore)
        << window->findChildren<QtToast*>().back()->text().toStdString();
}

TEST_F(ClassifyPageTest, KeywordsGoToTheHistoryNewestFirst)
{
    OvUtil::config->SearchHistories.clear();
    struct Step {
        const char* keyword;
        QStringList history;
    };
    const Step steps[] = {
        {"  魂斗罗  ", {"魂斗罗"}},
        {"b", {"b", "魂斗罗"}},
        {"c", {"c", "b", "魂斗罗"}},
        {"d", {"d", "c", "b", "魂斗罗"}},
        {"e", {"e", "d", "c", "b", "魂斗罗"}},
        {"f", {"f", "e", "d", "c", "b"}},       // a sixth pushes the oldest out
        {"d", {"d", "f", "e", "c", "b"}},       // a known one moves to the front
        {"a|b", {"d", "f", "e", "c", "b"}},     // not searched, not kept
        {"", {"d", "f", "e", "c", "b"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keyword);
        searchFor(QString::fromUtf8(step.keyword));
        EXPECT_EQ(OvUtil::config->SearchHistories, step.history);
    }

    // A pasted megabyte: the field takes its start, and the history keeps no more.
    const QString pasted = QString::fromUtf8("超长的关键字").repeated(1 << 18);
    keyword()->setFocus();
    keyword()->insert(pasted);
    page->findChild<QPushButton*>("btnSearch")->click();
    EXPECT_EQ(OvUtil::config->SearchHistories.front(), pasted.left(100));

    // A keyword whose search fails is kept all the same.
    misbehave({{"fail", {{"/clientapi/", 500}}}});
    QWidget* before = firstTile();
    searchFor("g");
    EXPECT_EQ(OvUtil::config->SearchHistories.front(), "g");
    EXPECT_EQ(firstTile(), before) << "the results stay";
}

TEST_F(ClassifyPageTest, BackspaceInTheEmptyFieldOffersTheHistory)
{
    OvUtil::config->SearchHistories = {"c", "b", "a"};
    keyword()->setFocus();
    QTest::keyClick(keyword(), Qt::Key_Backspace);
    EXPECT_EQ(completer()->completionMode(), QCompleter::UnfilteredPopupCompletion);
    EXPECT_EQ(completer()->completionModel()->rowCount(), 3);
    EXPECT_TRUE(completer()->popup()->isVisible());
    completer()->popup()->hide();

    keyword()->setText("ab");
    QTest::keyClick(keyword(), Qt::Key_Backspace); // a plain Backspace in a field with text
    EXPECT_EQ(keyword()->text(), "a");
}

TEST_F(ClassifyPageTest, SuggestionsFollowAPauseInTyping)
{
    page->initIfNeed();
    keyword()->setFocus();
    keyword()->setText("星际");
    EXPECT_EQ(completer()->model()->rowCount(), 0) << "nothing is asked before the pause";
    ASSERT_TRUE(waitFor([&] { return completer()->popup()->isVisible(); }));
    EXPECT_EQ(completer()->completionMode(), QCompleter::PopupCompletion);
    const QAbstractItemModel* shown = completer()->completionModel();
    ASSERT_GT(shown->rowCount(), 0);
    for (int i = 0; i < shown->rowCount(); ++i)
        EXPECT_TRUE(shown->index(i, 0).data().toString().contains("星际"));
}

} // namespace
