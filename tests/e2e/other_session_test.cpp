// A second session of the same user (another runtime folder) starts the program on
// the library a copy of the first session uses: that copy cannot be brought forward
// from there, and two copies on one library would overwrite each other's rows, so
// the second says why and ends. Screenshots land in the build folder's e2e-screenshots.

#include "e2e_fixture.h"

namespace fs = std::filesystem;

namespace {

using e2e::isVisible;

struct SessionLook {
    const char* name;
    const char* settings;
    const char* told; // a part of the message
};

class OtherSession : public e2e::ProgramTest, public ::testing::WithParamInterface<SessionLook> {
protected:
    e2e::OrvaneProgram first{dir / "home", service, e2e::screenshotFolder()};
    e2e::OrvaneProgram second{dir / "home", service, e2e::screenshotFolder(), "automation-second.sock"};
};

TEST_P(OtherSession, OnTheSameLibrarySaysWhyAndEnds)
{
    const SessionLook& c = GetParam();
    dir.write("home/.local/share/Orvane/orvane.cfg", std::string("[Set]\nCheckUpdate=0\n") + c.settings);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(isVisible(first.waitFor("widget pageFeatured", isVisible)));

    const fs::path otherRuntime = dir / "home" / "run-second-session";
    fs::create_directories(otherRuntime);
    fs::permissions(otherRuntime, fs::perms::owner_all);
    QProcessEnvironment otherSession;
    otherSession.insert("XDG_RUNTIME_DIR", QString::fromStdString(otherRuntime.string()));
    ASSERT_TRUE(second.start(otherSession)) << "the second copy did not start";
    const QJsonObject message = second.waitFor("widget qt_msgbox_label", isVisible);
    // The window manager shows the box a moment after Qt does.
    second.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(500));
    second.screenshot(QString("other-session-refused-%1").arg(c.name));
    ASSERT_TRUE(isVisible(message)) << "the second copy told nothing";
    const QString text = message["text"].toString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(first.dataDir().string()))) << text.toStdString();

    ASSERT_TRUE(second.request("key Return")["ok"].toBool());
    ASSERT_TRUE(second.process().waitForFinished(e2e::waitMs())) << "the second copy did not end";
    EXPECT_EQ(second.process().exitCode(), 1);
    EXPECT_TRUE(isVisible(first.widget("pageFeatured"))) << "the first copy went";
}

INSTANTIATE_TEST_SUITE_P(
    Looks, OtherSession,
    ::testing::Values(SessionLook{"light", "Theme=1\nNextLang=1\n", "另一个登录会话"},
                      SessionLook{"dark", "Theme=2\nNextLang=1\n", "另一个登录会话"},
                      SessionLook{"english", "Theme=1\nNextLang=2\n", "another login session"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
