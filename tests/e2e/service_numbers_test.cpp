// Numbers from the service at the edges of what it may send: the search page pages any
// result count, and the star ratings of the tiles and of the game information dialog
// show any rating, while the program keeps running and answering.

#include "e2e_fixture.h"

namespace {

using e2e::isVisible;
using ServiceNumbers = e2e::ProgramTest;

TEST_F(ServiceNumbers, AnyResultCountAndRatingKeepTheProgramRunning)
{
    // The home page's tiles take their ratings at the start.
    ASSERT_TRUE(service.misbehave({{"replace", {{"rating", "2147483647"}}}}));
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(reachHomeWithoutOffer(orvane)) << "the home page did not show";
    ASSERT_TRUE(orvane.request("click btnClassify")["ok"].toBool());
    const auto listed = [](const QJsonObject& list) { return isVisible(list) && list["count"].toInt() > 0; };
    ASSERT_TRUE(listed(orvane.waitFor("widget lstClassfy", listed)));

    // Around the largest int, past it, past the largest 64-bit number, and no number.
    // Each search asks for another platform, so that no answer comes from the cache and
    // a new first tile tells that the search is done.
    struct Case {
        const char* count;
        const char* platform;
    };
    const Case cases[] = {{"2147483609", "FC"}, {"2147483647", "SFC"}, {"2147483648", "GBA"},
                          {"9223372036854775807", "MD"}, {"99999999999999999999", "NDS"}, {"-40", "PS"},
                          {"many", "N64"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const QString before = orvane.widget("lstClassfy/lblName")["toolTip"].toString();
        ASSERT_TRUE(service.misbehave({{"replace", {{"count", c.count}, {"rating", c.count}}}}));
        ASSERT_TRUE(orvane.request(QString("set cbEmulator %1").arg(c.platform))["ok"].toBool());
        const QJsonObject tile = orvane.waitFor("widget lstClassfy/lblName", [&before](const QJsonObject& name) {
            return isVisible(name) && name["toolTip"].toString() != before;
        });
        orvane.screenshot(QString("count-%1").arg(c.count));
        ASSERT_EQ(orvane.process().state(), QProcess::Running) << "the program ended";
        EXPECT_NE(tile["toolTip"].toString(), before) << "the search showed no other games";
        const QJsonObject pager = orvane.widget("pagination");
        EXPECT_TRUE(isVisible(pager));
        EXPECT_LE(pager["w"].toInt(), orvane.widget("lstClassfy")["w"].toInt()) << "the pager is wider than the page";
    }

    ASSERT_TRUE(orvane.request("click lstClassfy/lbl")["ok"].toBool());
    const QJsonObject stars = orvane.waitFor("widget GameInfoDialog/rating", isVisible);
    orvane.screenshot("rating-game-info");
    EXPECT_TRUE(isVisible(stars)) << "the game information dialog did not open";
    ASSERT_TRUE(orvane.request("click GameInfoDialog/btnClose")["ok"].toBool());
    EXPECT_FALSE(isVisible(orvane.waitFor("widget GameInfoDialog", [](const QJsonObject& d) { return !isVisible(d); })));
}

} // namespace
