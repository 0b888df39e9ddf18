// The driver's waits and a question the case does not expect: a wait for something
// else while the program asks ends as soon as the question has waited its short limit,
// failing the case with what it asks, instead of polling until the wait limit (and
// every later wait of the case with it) while the program waits for an answer.

#include "e2e_fixture.h"

#include <gtest/gtest-spi.h>

namespace {

using e2e::isVisible;
using DriverWaits = e2e::ProgramTest;

TEST_F(DriverWaits, AnUnexpectedQuestionEndsTheWaitSayingWhatItAsks)
{
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(reachHomeWithoutOffer(orvane));
    ASSERT_TRUE(e2e::openFromAvatarMenu(orvane, "btnSetting", "rbThemeDark")) << "the settings did not open";
    ASSERT_TRUE(orvane.request("click rbThemeDark")["ok"].toBool());
    // Waits that look at the question see it, however long it has been up.
    const auto asked = [](const QJsonObject& w) { return e2e::hasWindowTitled(w, QString::fromUtf8("提示")); };
    ASSERT_TRUE(asked(orvane.waitFor("windows", asked))) << "no restart question";
    orvane.waitFor("windows", [](const QJsonObject&) { return false; }, 2 * testsupport::kUnexpectedQuestionLimit);
    EXPECT_TRUE(isVisible(orvane.waitFor("widget MessageBox/btnOk", isVisible)));

    EXPECT_NONFATAL_FAILURE(orvane.waitFor("widget pageMyGame", isVisible),
                            "an unexpected question waited for an answer while waiting for \"widget pageMyGame\": "
                            "MessageBox \"提示\": ");
}

} // namespace
