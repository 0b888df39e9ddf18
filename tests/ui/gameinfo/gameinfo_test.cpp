// The game information dialog against the demo service: texts, stars, screenshot
// strip, picture viewer, the start button, and OvUtil::showGameInfo.

#include "game_page_fixture.h"

#include "../modal.h"

#include "db/DbUtil.h"
#include "support/wait.h"
#include "ui/common/ProgressButton.h"
#include "ui/dialogs/PictureDialog.h"
#include "ui/gameinfo/GameInfoDialog.h"
#include "ui/gameitem/GameItem.h"
#include "ui/gameitem/MyGameItem.h"
#include "ui/gameitem/QtFcLabel.h"
#include "ui/gameitem/QtStarRating.h"
#include "ui/gameitem/WeekItem.h"
#include "ui/loading/LoadingWidget2.h"
#include "utils/OvUtil.h"
#include "utils/web/OvHttp.h"

#include <widgetkit/QtCarousel.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>

namespace {

// The id of the game fetched from the demo service; later tests check that a start click carries
// this id back.
constexpr uint64_t kGame = 1000001;

// Adds the demo service to the game-page fixture. record() fetches a real record for a test to
// alter, and labelText reads a label found by its object name.
class GameInfo : public gamepage::GamePageTest {
protected:
    void SetUp() override
    {
        GamePageTest::SetUp();
        startDemoService();
    }

    // getGameInfo answers 1 on success and leaves a message in err otherwise. The message is
    // printed with the failed expectation, and the game, filled or not, is still returned.
    apifox::Game record(uint64_t id = kGame)
    {
        apifox::Game game;
        auto err = std::make_shared<std::string>();
        EXPECT_EQ(OVHttp::getGameInfo(game, id, err), 1) << *err;
        return game;
    }

    // The named label must exist, since findChild's result is dereferenced without a check.
    static QString labelText(QWidget& dialog, const char* name)
    {
        return dialog.findChild<QLabel*>(name)->text();
    }
};

// One look of the screenshot strip: the pictures to show, and the card size the dialog must pick
// for them.
struct StripCase {
    const char* name;
    std::vector<std::string> screens; // empty: the record's own screenshots
    QSize card;
};

class ScreenshotStrip : public GameInfo, public ::testing::WithParamInterface<StripCase> {};

TEST_P(ScreenshotStrip, FillsOnceEveryPictureArrived)
{
    const StripCase& c = GetParam();
    apifox::Game game = record();
    if (!c.screens.empty())
        game.allscreens = c.screens;
    // allscreens is optional, hence the arrow. This count is the number of strip items the test
    // waits for.
    const int total = static_cast<int>(game.allscreens->size());
    GameInfoDialog dialog(game, nullptr);
    auto* strip = dialog.findChild<QtCarousel*>("wigBanner");

    // The pictures arrive asynchronously, so the strip is polled until it holds one item per
    // screenshot; only then are the card sizes compared.
    ASSERT_TRUE(testsupport::waitFor([&] { return strip->items().size() == total; }));
    EXPECT_EQ(dialog.screenshotCardSize(), c.card);
    EXPECT_EQ(strip->itemSize(), c.card);
    // Every slide must hold a loaded picture, not an empty placeholder.
    for (const BannerItem& slide : dialog.screenshotList())
        EXPECT_FALSE(slide.pixmap.isNull());
}

// The record's own screenshots expect a 180x120 card. Two cover images expect 120x180, so the
// card's shape is expected to swap with the pictures' orientation.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ScreenshotStrip,
    ::testing::Values(StripCase{"landscape", {}, QSize(180, 120)},
                      StripCase{"portrait", {"/images/cover/1000001.png", "/images/cover/1000002.png"},
                                QSize(120, 180)}),
    [](const auto& info) { return std::string(info.param.name); });

// Markup in the name and description must come out verbatim, with the name label in plain-text
// format. The size gets an "M" appended, and the rating text "4" becomes four stars. The icon
// loads later, so it is polled.
TEST_F(GameInfo, ShowsTheRecordAsPlainText)
{
    apifox::Game game = record();
    game.gamename = "<b>Bold</b> & co";
    game.description = "<script>x</script>\nline two";
    game.rating = "4";
    GameInfoDialog dialog(game, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QString("游戏信息"));
    EXPECT_EQ(labelText(dialog, "lblGameName"), QString("<b>Bold</b> & co"));
    EXPECT_EQ(dialog.findChild<QLabel*>("lblGameName")->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.findChild<QTextEdit*>("edtDesc")->toPlainText(), QString("<script>x</script>\nline two"));
    EXPECT_EQ(labelText(dialog, "lblSize"), QString::fromStdString(game.size) + "M");
    EXPECT_EQ(dialog.findChild<QtStarRating*>("rating")->starCount(), 4);
    EXPECT_TRUE(testsupport::waitFor([&] { return !dialog.findChild<QLabel*>("lblIco")->pixmap().isNull(); }));
}

// Names far longer than the service sends, with and without places to break a line:
// the dialog asks for no more than a 1280x720 screen and keeps the texts whole.
TEST_F(GameInfo, LongTextsKeepTheDialogWithinASmallScreen)
{
    // The name repeats seven CJK characters 46 times (322 characters, breakable between any two).
    // The word repeats 20 Latin letters 16 times (320 characters with no break point).
    const std::string longName = QStringLiteral("超长的游戏名称").repeated(46).toStdString();
    const std::string longWord = QStringLiteral("Supercalifragilistic").repeated(16).toStdString();
    apifox::Game game = record();
    game.gamename = longName;
    game.orgname = longWord;
    game.emulatorshortname = longWord;
    game.categoryshortname = longWord;
    game.size = longWord;
    game.language = longWord;
    GameInfoDialog dialog(game, nullptr);
    // Both the preferred and the minimum size hint must fit within 1280x720.
    for (const QSize asked : {dialog.sizeHint(), dialog.minimumSizeHint()}) {
        EXPECT_LE(asked.width(), 1280);
        EXPECT_LE(asked.height(), 720);
    }
    EXPECT_EQ(labelText(dialog, "lblGameName").toStdString(), longName);
    EXPECT_EQ(labelText(dialog, "lblOriginalName").toStdString(), longWord);
}

// Every optional member left empty must give an empty text, no stars and an empty strip, rather
// than a failure.
TEST_F(GameInfo, SurvivesARecordWithoutItsOptionalMembers)
{
    apifox::Game game = record();
    game.orgname.reset();
    game.description.reset();
    game.allscreens.reset();
    game.rating.reset();
    game.language.reset();
    GameInfoDialog dialog(game, nullptr);
    EXPECT_TRUE(labelText(dialog, "lblOriginalName").isEmpty());
    EXPECT_TRUE(labelText(dialog, "lblLanguage").isEmpty());
    EXPECT_TRUE(dialog.findChild<QTextEdit*>("edtDesc")->toPlainText().isEmpty());
    EXPECT_EQ(dialog.findChild<QtStarRating*>("rating")->starCount(), 0);
    EXPECT_TRUE(dialog.findChild<QtCarousel*>("wigBanner")->items().isEmpty());
}

TEST_F(GameInfo, NumbersThatAreNotNumbersDisableTheButtonAndShowNoStars)
{
    apifox::Game game = record();
    game.gameid = "12x";
    game.rating = "many";
    GameInfoDialog dialog(game, nullptr);
    auto* start = dialog.findChild<ProgressButton*>("btnStart");
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(dialog.findChild<QtStarRating*>("rating")->starCount(), 0);
    start->click();
    EXPECT_TRUE(window->clicks.empty());
}

// With a valid record the button is enabled. One click records exactly one entry holding kGame and
// this very button.
TEST_F(GameInfo, StartHandsTheGameToTheFlow)
{
    GameInfoDialog dialog(record(), nullptr);
    auto* start = dialog.findChild<ProgressButton*>("btnStart");
    EXPECT_EQ(start->text(), QString("获取"));
    start->click();
    ASSERT_EQ(window->clicks.size(), 1u);
    EXPECT_EQ(window->clicks[0].gameId, kGame);
    EXPECT_EQ(window->clicks[0].button, start);
}

// The handler is registered before the click, because the viewer runs modally and the emit returns
// only after the handler has closed it by its title-bar button.
TEST_F(GameInfo, ClickedScreenshotOpensTheViewerAtThatPicture)
{
    GameInfoDialog dialog(record(), nullptr);
    auto* strip = dialog.findChild<QtCarousel*>("wigBanner");
    ASSERT_TRUE(testsupport::waitFor([&] { return !strip->items().isEmpty(); }));
    QString viewerTitle;
    onModal([&](QWidget* modal) {
        ASSERT_NE(qobject_cast<PictureDialog*>(modal), nullptr);
        viewerTitle = modal->windowTitle();
        titleBarCloseButton(modal)->click();
    });
    // Simulates a click on the strip's second picture.
    emit strip->clicked(1, QVariant());
    EXPECT_FALSE(viewerTitle.isEmpty());
}

// A catalogue tile opens the game's information on a click, and from the keyboard on
// Enter or Space once Tab has reached its cover; so does a weekly tile, which has no
// button, and a library tile, whose cover holds buttons of its own.
enum class Open { Click, Enter, Space };

// tile builds a fresh widget for each run; the layout adopts it into the page.
struct OpenCase {
    const char* name;
    std::function<AbstractItem*()> tile;
    Open way;
};

// Lets gtest print a case by its name instead of dumping the bytes of the std::function.
void PrintTo(const OpenCase& c, std::ostream* out)
{
    *out << c.name;
}

class TileOpensInformation : public GameInfo, public ::testing::WithParamInterface<OpenCase> {};

// A button sits before the tile so that a single Tab from it moves focus to the tile's cover
// label.
TEST_P(TileOpensInformation, FromTheMouseOrTheKeyboard)
{
    const OpenCase& c = GetParam();
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* before = new QPushButton(QStringLiteral("Before"), &page);
    AbstractItem* tile = c.tile();
    layout->addWidget(before);
    layout->addWidget(tile);
    tile->setDbGame(storeGame(kGame, "Contra", 1));
    page.show();
    // The page must be the active window, or key events and focus changes do not reach it.
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QString title;
    // The information request waits in an event loop first: the dialog comes some turns later.
    onModalOfClass("GameInfoDialog", [&](QWidget* modal) {
        title = modal->windowTitle();
        titleBarCloseButton(modal)->click();
    });
    // Only a release is sent, so the tile is expected to open on the mouse button's release.
    if (c.way == Open::Click) {
        QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(20, 20));
    } else {
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), tile->iconLabel()) << "Tab does not reach the cover";
        // Qt::Key_Return stands for Enter.
        QTest::keyClick(tile->iconLabel(), c.way == Open::Enter ? Qt::Key_Return : Qt::Key_Space);
    }
    EXPECT_EQ(title, QString("游戏信息"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TileOpensInformation,
    ::testing::Values(OpenCase{"ClickOnAGameTile", [] { return new GameItem; }, Open::Click},
                      OpenCase{"EnterOnAGameTilesCover", [] { return new GameItem; }, Open::Enter},
                      OpenCase{"SpaceOnAGameTilesCover", [] { return new GameItem; }, Open::Space},
                      OpenCase{"EnterOnAWeeklyTilesCover", [] { return new WeekItem; }, Open::Enter},
                      OpenCase{"EnterOnALibraryTilesCover", [] { return new MyGameItem; }, Open::Enter}),
    [](const auto& info) { return std::string(info.param.name); });

// Id 999 is unknown to the demo service. No dialog may open, the failure must be logged, and the
// loading overlay must be removed again.
TEST_F(GameInfo, ShowGameInfoReportsAnUnknownGame)
{
    OvUtil::showGameInfo(999, window);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_NE(log().find("get game info fail"), std::string::npos);
    EXPECT_TRUE(window->findChildren<LoadingWidget2*>().isEmpty()) << "the overlay is gone";
}

} // namespace
