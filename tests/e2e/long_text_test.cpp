// Service texts of 32 KiB and of a megabyte on every page that shows them: home, search,
// game information, the source question, contacts, settings cards, download rows and
// my games. Each page comes up with the window answering, the texts are cut where they
// show, and tool tips hold only the start of a text. In English, in both themes, at
// scales 1 and 1.5, on a 1280x800 screen (tests/e2e/CMakeLists.txt); screenshots land
// in the build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include "support/shown_text.h"

#include <widgetkit/BoundedText.h>

#include <fstream>

namespace {

using e2e::isVisible;

struct LongTextCase {
    const char* name;
    size_t bytes;       // of each text, in UTF-8
    // The demo service's switch that puts the texts in: "replace" everywhere, or
    // "replace_first" in the first member of each name of an answer only (a list of
    // games each named by a megabyte would be an answer of hundreds).
    const char* where;
    const char* scale;  // QT_SCALE_FACTOR
    int theme;          // 1 light, 2 dark
};

void PrintTo(const LongTextCase& c, std::ostream* out)
{
    *out << c.name;
}

// Words of Chinese and Latin letters, up to the size given.
std::string longText(size_t bytes)
{
    const std::string word = "超长的游戏名称 Hostile-service-text ";
    std::string text;
    text.reserve(bytes + word.size());
    while (text.size() < bytes)
        text += word;
    return text;
}

class LongServiceText : public e2e::ProgramTest, public ::testing::WithParamInterface<LongTextCase> {
protected:
    void SetUp() override
    {
        e2e::ProgramTest::SetUp();
        if (IsSkipped())
            return;
        std::filesystem::create_directories(orvane.dataDir());
        std::ofstream(orvane.dataDir() / "orvane.cfg")
            << "[Set]\nNextLang=2\nTheme=" << GetParam().theme << "\nCheckUpdate=0\n";
        text = longText(GetParam().bytes);
        start = QString::fromStdString(text).left(40);
    }

    // Half a second for what just opened to be drawn, the window answering meanwhile,
    // then a screenshot named after the case and the step.
    void shot(const char* step)
    {
        orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(500));
        orvane.screenshot(QString("long-text-%1-%2").arg(GetParam().name, step));
    }

    // The tool tip a widget offers when the pointer rests on it, as the user reads it.
    QString hoveredToolTip(const QString& widget)
    {
        const QJsonObject shown = orvane.widget(widget);
        const QPoint centre(shown["x"].toInt() + shown["w"].toInt() / 2, shown["y"].toInt() + shown["h"].toInt() / 2);
        x11input::moveTo(centre * orvane.request("screen")["ratio"].toDouble());
        const QJsonObject tip = orvane.waitFor("widget qtooltip_label", isVisible);
        shot(QString(widget).replace('/', '-').toUtf8().constData());
        const QString text = testsupport::shownToolTip(tip["text"].toString());
        x11input::moveTo(QPoint(0, 0));
        orvane.waitFor("widget qtooltip_label", [](const QJsonObject& t) { return !isVisible(t); });
        return text;
    }

    // A tool tip holds the start of the text, cut.
    void expectToolTipHoldsTheStart(const QString& tip, const char* where)
    {
        SCOPED_TRACE(where);
        EXPECT_TRUE(tip.startsWith(start)) << tip.left(80).toStdString();
        EXPECT_LE(tip.size(), kToolTipTextLimit + 1);
    }

    e2e::OrvaneProgram orvane{dir / "home", service, e2e::screenshotFolder()};
    std::string text;
    QString start;  // what every shown text begins with
};

TEST_P(LongServiceText, EveryPageShowsTheStartOfTheTextsAndKeepsAnswering)
{
    ASSERT_TRUE(service.misbehave({{GetParam().where,
                                    {{"gamename", text},
                                     {"orgname", text},
                                     {"description", text},
                                     {"share_name", text},
                                     {"email", text},
                                     {"qq", text},
                                     {"qq_group", text},
                                     {"website", "http://127.0.0.1/help?q=" + text},
                                     {"desc", text}}}}));
    QProcessEnvironment env;
    env.insert("QT_SCALE_FACTOR", GetParam().scale);
    ASSERT_TRUE(orvane.start(env));
    const auto listed = [](const QJsonObject& list) { return isVisible(list) && list["count"].toInt() > 0; };

    const QJsonObject homeName = orvane.waitFor("widget pageFeatured/lstHot/lblName", isVisible);
    ASSERT_TRUE(isVisible(homeName)) << "the home page did not show";
    shot("home");
    if (std::string(GetParam().where) == "replace")
        expectToolTipHoldsTheStart(testsupport::shownToolTip(homeName["toolTip"].toString()), "home");

    ASSERT_TRUE(orvane.request("click btnClassify")["ok"].toBool());
    ASSERT_TRUE(listed(orvane.waitFor("widget lstClassfy", listed)));
    shot("search");
    expectToolTipHoldsTheStart(testsupport::shownToolTip(orvane.widget("lstClassfy/lblName")["toolTip"].toString()),
                               "search");

    ASSERT_TRUE(orvane.request("click lstClassfy/lbl")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget GameInfoDialog", isVisible)));
    const QString description = orvane.widget("GameInfoDialog/edtDesc")["text"].toString();
    EXPECT_TRUE(description.startsWith(start));
    EXPECT_LE(description.size(), kShownTextLimit + 1) << "the whole description is laid out";
    shot("game-information");
    expectToolTipHoldsTheStart(hoveredToolTip("GameInfoDialog/lblGameName"), "game information");
    ASSERT_TRUE(orvane.request("click GameInfoDialog/btnClose")["ok"].toBool());
    orvane.waitFor("widget GameInfoDialog", [](const QJsonObject& d) { return !isVisible(d); });

    ASSERT_TRUE(e2e::openFromAvatarMenu(orvane, "btnContactUs", "ContactUsDialog"));
    const auto filled = [](const QJsonObject& label) { return !label["text"].toString().isEmpty(); };
    const QJsonObject email = orvane.waitFor("widget ContactUsDialog/lblEmail", filled);
    // Read from the answer bounded: what there is to copy is the start of the text.
    EXPECT_TRUE(email["text"].toString().startsWith(start));
    EXPECT_LE(email["text"].toString().size(), kShownTextLimit + 1);
    shot("contacts");
    expectToolTipHoldsTheStart(hoveredToolTip("ContactUsDialog/lblQQ"), "contacts");
    ASSERT_TRUE(orvane.request("click ContactUsDialog/btnClose")["ok"].toBool());
    orvane.waitFor("widget ContactUsDialog", [](const QJsonObject& d) { return !isVisible(d); });

    ASSERT_TRUE(e2e::openFromAvatarMenu(orvane, "btnSetting", "SettingDialog"));
    ASSERT_TRUE(orvane.request("click btnEmu")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget lstEmu/lblDesc", isVisible)));
    shot("emulator-cards");
    ASSERT_TRUE(orvane.request("click SettingDialog/btnClose")["ok"].toBool());
    orvane.waitFor("widget SettingDialog", [](const QJsonObject& d) { return !isVisible(d); });

    // The first game of the search page, the one named by the text.
    ASSERT_TRUE(orvane.request("click btnClassify")["ok"].toBool());
    ASSERT_TRUE(listed(orvane.waitFor("widget lstClassfy", listed)));
    ASSERT_TRUE(orvane.request("click lstClassfy/btnDownload")["ok"].toBool());
    if (isVisible(orvane.waitFor("widget SourceDialog", isVisible))) {
        shot("source");
        ASSERT_TRUE(orvane.request("click SourceDialog/btnOk")["ok"].toBool());
    }
    ASSERT_TRUE(orvane.request("click btnDownloadMgr")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget lstDownload/btnRun", isVisible))) << "the game did not download";
    shot("download-row");
    expectToolTipHoldsTheStart(hoveredToolTip("lstDownload/lblName"), "download row");

    ASSERT_TRUE(orvane.request("click btnMyGame")["ok"].toBool());
    const QJsonObject myGame = orvane.waitFor("widget lstMyGame/lblName", isVisible);
    ASSERT_TRUE(isVisible(myGame));
    shot("my-games");
    expectToolTipHoldsTheStart(testsupport::shownToolTip(myGame["toolTip"].toString()), "my games");
    EXPECT_EQ(orvane.stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LongServiceText,
                         ::testing::Values(LongTextCase{"en_dark_1mb_1", size_t(1) << 20, "replace_first", "1", 2},
                                           LongTextCase{"en_light_32k_1_5", size_t(32) << 10, "replace", "1.5", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
