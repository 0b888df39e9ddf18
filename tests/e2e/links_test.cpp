// Links on a desktop where nothing opens them (no browser, no file manager): each says
// which address could not be opened instead of doing nothing, and the gamepad tutorial
// is asked of the help host, not of the web service. Screenshots of each step land in
// the build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include "support/temp_dir.h"

namespace {

using e2e::isVisible;

struct LinkCase {
    const char* name;
    QStringList steps;   // clicks that open the dialog holding the link, and the link
    const char* toastOn; // the window whose toast tells; empty: the main window
    const char* address; // the end of the address the toast names
};

void PrintTo(const LinkCase& c, std::ostream* out)
{
    *out << c.name;
}

class LinksNothingOpens : public e2e::ProgramTest, public ::testing::WithParamInterface<LinkCase> {
protected:
    e2e::OrvaneProgram orvane{dir / "home", service, e2e::screenshotFolder()};
    testsupport::TempDir emptyPath; // a search path without any browser or file manager
};

TEST_P(LinksNothingOpens, SayWhichAddressCouldNotBeOpened)
{
    const LinkCase& c = GetParam();
    QProcessEnvironment env;
    env.insert("PATH", QString::fromStdString(emptyPath.path().string()));
    ASSERT_TRUE(orvane.start(env));
    ASSERT_TRUE(reachHomeWithoutOffer(orvane));
    for (const QString& step : c.steps) {
        ASSERT_TRUE(isVisible(orvane.waitFor("widget " + step, isVisible))) << step.toStdString();
        ASSERT_TRUE(orvane.request("click " + step)["ok"].toBool()) << step.toStdString();
    }
    const QString toast = QString(c.toastOn).isEmpty() ? QString("QtToast") : QString("%1/QtToast").arg(c.toastOn);
    const QJsonObject told = orvane.waitFor("widget " + toast, isVisible);
    orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(300)); // it has slid in
    orvane.screenshot(QString("link-not-opened-%1").arg(c.name));
    ASSERT_TRUE(isVisible(told)) << "nothing told that the link did not open";
    const QString text = told["text"].toString();
    EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.address))) << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromStdString(service.base))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinksNothingOpens,
    ::testing::Values(LinkCase{"gamepad_tutorial", {"tbGamepadTest", "GamepadTestDialog/btnTutorial"},
                               "GamepadTestDialog", "/content/7_1066_zh.html"},
                      LinkCase{"help", {"tbAvatar", "btnHelp"}, "", "/category/7.html"},
                      LinkCase{"disclaimer", {"btnDownload", "SourceDialog/btnStatement"}, "SourceDialog",
                               "/m/dutynew.html"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
