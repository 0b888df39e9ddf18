// Names and texts of a service that puts markup in them, as the real program shows
// them: the markup's characters, never bold text, a link or a picture read from a
// local file. Screenshots of each step land in the build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include "support/shown_text.h"

namespace {

using e2e::isVisible;
using ServiceText = e2e::ProgramTest;

const QString kMarkup = QStringLiteral("<b>Hostile</b>");

TEST_F(ServiceText, MarkupFromTheServiceShowsAsText)
{
    ASSERT_TRUE(service.misbehave({{"hostile_names", true}}));
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));

    const QJsonObject name = orvane.waitFor("widget lstHot/lblName", isVisible);
    orvane.screenshot("hostile-home");
    EXPECT_TRUE(name["text"].toString().startsWith(kMarkup)) << name["text"].toString().toStdString();
    EXPECT_FALSE(name["richText"].toBool());
    EXPECT_TRUE(testsupport::shownToolTip(name["toolTip"].toString()).startsWith(kMarkup))
        << name["toolTip"].toString().toStdString();

    // The update offer comes 5 s after the start, with the service's release notes.
    ASSERT_TRUE(isVisible(orvane.waitFor("widget UpdateDialog", isVisible)));
    orvane.screenshot("hostile-release-notes");
    EXPECT_TRUE(orvane.widget("edtContent")["text"].toString().startsWith(kMarkup))
        << orvane.widget("edtContent")["text"].toString().toStdString();
    ASSERT_TRUE(orvane.request("click btnCancel")["ok"].toBool());

    ASSERT_TRUE(orvane.request("click tbAvatar")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget btnSetting", isVisible)));
    ASSERT_TRUE(orvane.request("click btnSetting")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget btnEmu", isVisible)));
    ASSERT_TRUE(orvane.request("click btnEmu")["ok"].toBool());
    const QJsonObject description = orvane.waitFor("widget lstEmu/lblDesc", isVisible);
    orvane.screenshot("hostile-emulator-cards");
    EXPECT_TRUE(description["text"].toString().startsWith(kMarkup)) << description["text"].toString().toStdString();
    EXPECT_FALSE(description["richText"].toBool());
}

} // namespace
