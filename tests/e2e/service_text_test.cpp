// Names and texts of a service that puts markup in them, as the real program shows
// them: the markup's characters, never bold text, a link or a picture read from a
// local file; and names too long for the file system, cut where they name files.
// Screenshots of each step land in the build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include "support/shown_text.h"

#include <filesystem>
#include <string>
#include <vector>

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

// Names longer than the file system takes: an emulator's name makes its folder and
// its archive's name. They are cut, by bytes at a character boundary, and a get that
// brings the emulator finishes.
TEST_F(ServiceText, NamesTooLongForTheFileSystemAreCutAndTheGetFinishes)
{
    std::string longName;
    for (int i = 0; i < 30; ++i)
        longName += "\xe6\xa8\xa1\xe6\x8b\x9f\xe5\x99\xa8 "; // 10 bytes each
    ASSERT_TRUE(service.misbehave({{"replace", {{"name", longName}}}}));
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(reachHomeWithoutOffer(orvane));
    ASSERT_TRUE(getFirstGame(orvane));

    ASSERT_TRUE(orvane.request("click btnDownloadMgr")["ok"].toBool());
    const auto ended = [](const QJsonObject& state) {
        return state["text"].toString() == QString::fromUtf8("下载成功") || state["text"].toString().contains("失败");
    };
    const QJsonObject state = orvane.waitFor("widget lblSpeed", ended);
    orvane.screenshot("long-names-downloaded");
    EXPECT_EQ(state["text"].toString(), QString::fromUtf8("下载成功")) << state["text"].toString().toStdString();

    std::vector<std::string> emulatorFolders;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(orvane.dataDir() / "Emulator")) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name.rfind(longName.substr(0, 10), 0) == 0)
            emulatorFolders.push_back(name);
    }
    ASSERT_EQ(emulatorFolders.size(), 1u);
    EXPECT_LE(emulatorFolders.front().size(), 255u);
    const std::string& folder = emulatorFolders.front();
    EXPECT_EQ(longName.rfind(folder, 0), 0u);
    EXPECT_EQ(QString::fromUtf8(folder.c_str()).toStdString(), folder) << "not cut at a character boundary";
}

} // namespace
