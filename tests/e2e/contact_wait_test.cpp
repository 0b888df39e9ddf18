// "联系我们" against a service that answers slowly or fails: the dialog opens at once and
// shows that it loads while the window goes on answering; closed while it waits, it
// goes, and the program then quits at once; a failure is shown in the dialog in words.
// Screenshots of each step land in the build folder's e2e-screenshots.

#include "e2e_fixture.h"

namespace {

using e2e::isVisible;
using ContactWait = e2e::ProgramTest;

// Half a second for the dialog to be drawn, the window answering meanwhile.
void settle(e2e::OrvaneProgram& orvane)
{
    orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(500));
}

// The service drips every answer, a byte a second: the contacts would take minutes
// and the request ends at its deadline long before.
TEST_F(ContactWait, TheDialogShowsThatItLoadsAndClosesWhileTheServiceDrips)
{
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(reachHomeWithoutOffer(orvane));
    ASSERT_TRUE(service.misbehave({{"drip_ms", 1000}}));

    ASSERT_TRUE(e2e::openFromAvatarMenu(orvane, "btnContactUs", "ContactUsDialog"))
        << "the dialog did not open while the service answered";
    EXPECT_TRUE(isVisible(orvane.waitFor("widget ContactUsDialog/LoadingWidget2", isVisible)));
    settle(orvane);
    orvane.screenshot("contact-loading");
    EXPECT_TRUE(orvane.widget("ContactUsDialog/lblEmail")["text"].toString().isEmpty());

    ASSERT_TRUE(orvane.request("click ContactUsDialog/btnClose")["ok"].toBool());
    EXPECT_FALSE(isVisible(orvane.waitFor("widget ContactUsDialog", [](const QJsonObject& d) { return !isVisible(d); })));
    EXPECT_TRUE(isVisible(orvane.widget("pageFeatured")));
    EXPECT_EQ(orvane.stop(), 0);
}

TEST_F(ContactWait, AFailureIsShownInTheDialog)
{
    ASSERT_TRUE(service.misbehave({{"fail", {{"/api/index/contactus/", 503}}}}));
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(reachHomeWithoutOffer(orvane));

    ASSERT_TRUE(e2e::openFromAvatarMenu(orvane, "btnContactUs", "ContactUsDialog"));
    const QJsonObject error = orvane.waitFor("widget ContactUsDialog/lblLoadError", isVisible);
    settle(orvane);
    orvane.screenshot("contact-failed");
    EXPECT_TRUE(isVisible(error));
    EXPECT_TRUE(error["text"].toString().contains("503")) << error["text"].toString().toStdString();
    EXPECT_FALSE(isVisible(orvane.widget("ContactUsDialog/LoadingWidget2")));
    ASSERT_TRUE(orvane.request("click ContactUsDialog/btnClose")["ok"].toBool());
}

} // namespace
