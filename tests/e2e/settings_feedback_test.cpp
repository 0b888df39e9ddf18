// A theme chosen in the settings, with the restart it asks for, the open-source notices
// in the window's language, and feedback sent from the avatar's menu, as a user walks
// them. Screenshots of each step land in the build
// folder's e2e-screenshots.

#include "e2e_fixture.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonDocument>

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2e::isVisible;
using e2e::openFromAvatarMenu;

class SettingsAndFeedback : public e2e::ProgramTest {
protected:
    // Starts the program and opens the feedback dialog from the avatar's menu, types the
    // description and adds the picture (a PNG written at the path) through the file
    // dialog.
    void startFeedbackWithAPicture(e2e::OrvaneProgram& orvane, const QString& description, const fs::path& picture)
    {
        fs::create_directories(picture.parent_path());
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(QString::fromStdString(picture.string()), "PNG"));
        ASSERT_TRUE(orvane.start());
        ASSERT_TRUE(reachHomeWithoutOffer(orvane));
        ASSERT_TRUE(openFromAvatarMenu(orvane, "btnFeedback", "FeedbackDialog")) << "the feedback dialog did not open";
        ASSERT_TRUE(orvane.request("set edtDesc " + description)["ok"].toBool());
        // The add tile opens the file dialog; the path is typed into its name field.
        ASSERT_TRUE(orvane.request("click updater")["ok"].toBool());
        const auto chooserActive = [](const QJsonObject& answer) {
            return e2e::hasWindowOfClass(answer, "QFileDialog", true);
        };
        ASSERT_TRUE(chooserActive(orvane.waitFor("windows", chooserActive))) << "no file dialog";
        ASSERT_TRUE(orvane.request("set fileNameEdit " + QString::fromStdString(picture.string()))["ok"].toBool());
        orvane.screenshot("feedback-choose-picture");
        ASSERT_TRUE(orvane.request("key Return")["ok"].toBool());
        ASSERT_TRUE(isVisible(orvane.waitFor("widget lblItem1", isVisible))) << "the picture was not added";
    }
};

// Screenshot of the step; the median lightness (0-255) of what the named widget shows
// in it, or -1 without a picture of it.
int screenshotLightness(e2e::OrvaneProgram& orvane, const QString& step, const QString& widget)
{
    orvane.screenshot(step);
    const QJsonObject area = orvane.widget(widget);
    const QImage screen(QString::fromStdString((e2e::screenshotFolder() / (step.toStdString() + ".png")).string()));
    const QRect rect = QRect(area["x"].toInt(), area["y"].toInt(), area["w"].toInt(), area["h"].toInt()) & screen.rect();
    if (!isVisible(area) || rect.isEmpty())
        return -1;
    std::vector<int> lightness;
    for (int y = rect.top(); y <= rect.bottom(); y += 2) {
        for (int x = rect.left(); x <= rect.right(); x += 2)
            lightness.push_back(QColor(screen.pixel(x, y)).lightness());
    }
    std::nth_element(lightness.begin(), lightness.begin() + lightness.size() / 2, lightness.end());
    return lightness[lightness.size() / 2];
}

// The dark theme, confirmed: the program restarts itself and comes back dark, and the
// choice stays in its settings file.
TEST_F(SettingsAndFeedback, DarkThemeComesBackAfterTheRestart)
{
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(reachHomeWithoutOffer(orvane));
    EXPECT_GT(screenshotLightness(orvane, "theme-light", "wigLeftNav"), 160) << "the first start is not light";

    ASSERT_TRUE(openFromAvatarMenu(orvane, "btnSetting", "rbThemeDark")) << "the settings did not open";
    ASSERT_TRUE(orvane.request("click rbThemeDark")["ok"].toBool());
    ASSERT_TRUE(e2e::hasWindowTitled(orvane.waitFor("windows", [](const QJsonObject& w) {
        return e2e::hasWindowTitled(w, QString::fromUtf8("提示"));
    }), QString::fromUtf8("提示"))) << "no restart question";
    orvane.screenshot("theme-restart-question");
    ASSERT_TRUE(orvane.request("click MessageBox/btnOk")["ok"].toBool());

    ASSERT_TRUE(orvane.process().waitForFinished(e2e::waitMs())) << "the program did not end for its restart";
    ASSERT_TRUE(orvane.attachToRestartedCopy()) << "no restarted copy answered";
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    EXPECT_LT(screenshotLightness(orvane, "theme-dark", "wigLeftNav"), 96) << "the restarted program is not dark";
    ASSERT_TRUE(openFromAvatarMenu(orvane, "btnSetting", "rbThemeDark"));
    orvane.screenshot("theme-dark-settings");
    EXPECT_TRUE(orvane.widget("rbThemeDark")["checked"].toBool()) << "the settings do not show the theme in use";

    const std::string settings = testsupport::readFile(orvane.dataDir() / "orvane.cfg");
    EXPECT_NE(settings.find("\nTheme=2"), std::string::npos) << settings;
}

// No compositor runs under the test's window manager: the menu under the avatar must
// then be drawn opaque, its corners in the window's colour rather than black.
TEST_F(SettingsAndFeedback, AvatarMenuHasNoBlackCornersWithoutACompositor)
{
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(reachHomeWithoutOffer(orvane));
    ASSERT_TRUE(orvane.request("click tbAvatar")["ok"].toBool());
    const QJsonObject menu = orvane.waitFor("widget UserInfoWidget", isVisible);
    ASSERT_TRUE(isVisible(menu));
    orvane.screenshot("avatar-menu");
    const QImage screen(QString::fromStdString((e2e::screenshotFolder() / "avatar-menu.png").string()));
    const QRect area(menu["x"].toInt(), menu["y"].toInt(), menu["w"].toInt(), menu["h"].toInt());
    for (const QPoint& corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
        ASSERT_TRUE(screen.rect().contains(corner));
        EXPECT_GT(QColor(screen.pixel(corner)).lightness(), 160) << corner.x() << "," << corner.y();
    }
}

struct NoticesLook {
    const char* name;
    const char* settings;
    const char* shown;  // a sentence of the notices in the window's language
    const char* absent; // the same sentence in the other language
};

void PrintTo(const NoticesLook& look, std::ostream* out)
{
    *out << look.name;
}

class OpenSourceNotices : public e2e::ProgramTest, public ::testing::WithParamInterface<NoticesLook> {};

// 设置 -> 开源许可 shows the notices in the window's language; the components' and
// their licences' names stand as they are.
TEST_P(OpenSourceNotices, AreInTheWindowsLanguage)
{
    const NoticesLook& c = GetParam();
    dir.write("home/.local/share/Orvane/orvane.cfg", std::string("[Set]\nCheckUpdate=0\n") + c.settings);
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(openFromAvatarMenu(orvane, "btnSetting", "SettingDialog")) << "the settings did not open";
    ASSERT_TRUE(orvane.request("click SettingDialog/btnLicense")["ok"].toBool());
    const QJsonObject notices = orvane.waitFor("widget SettingDialog/edtLicense", isVisible);
    orvane.screenshot(QString("open-source-notices-%1").arg(c.name));
    ASSERT_TRUE(isVisible(notices)) << "the notices did not show";
    const QString text = notices["text"].toString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.shown))) << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8(c.absent))) << text.toStdString();
    EXPECT_TRUE(text.contains("GNU LGPL v3") && text.contains("libarchive")) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Looks, OpenSourceNotices,
    ::testing::Values(
        NoticesLook{"light", "Theme=1\nNextLang=1\n", "奥凡模拟器使用了以下开源组件", "open-source components"},
        NoticesLook{"dark", "Theme=2\nNextLang=1\n", "奥凡模拟器使用了以下开源组件", "open-source components"},
        NoticesLook{"english", "Theme=1\nNextLang=2\n", "Orvane is built with the following open-source components",
                    "开源组件"}),
    [](const auto& info) { return std::string(info.param.name); });

// Feedback with a description, contact numbers and a picture chosen in the file dialog,
// turned down once by the service and sent again: the service receives all of it once,
// the dialog closes and a toast thanks the user.
TEST_F(SettingsAndFeedback, FeedbackWithAPictureReachesTheServiceOnTheSecondTry)
{
    const fs::path picture = dir / "pictures" / "screen.png";
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    const QString description = QString::fromUtf8("游戏列表滚动时卡顿");
    ASSERT_NO_FATAL_FAILURE(startFeedbackWithAPicture(orvane, description, picture));
    ASSERT_TRUE(orvane.request("set edtPhone 13800138000")["ok"].toBool());
    ASSERT_TRUE(orvane.request("set edtQQ 123456")["ok"].toBool());
    orvane.screenshot("feedback-filled");

    // The service turns the first try down: the user is told, and nothing typed or
    // chosen is lost for the second.
    ASSERT_TRUE(service.misbehave({{"fail", {{"/index/index/feedback/", 500}}}}));
    ASSERT_TRUE(orvane.request("click btnOk")["ok"].toBool());
    const QJsonObject refused = orvane.waitFor("widget QtToast", isVisible);
    orvane.screenshot("feedback-refused");
    EXPECT_TRUE(refused["text"].toString().startsWith(QString::fromUtf8("反馈失败"))) << refused["text"].toString().toStdString();
    EXPECT_TRUE(isVisible(orvane.widget("FeedbackDialog")));
    EXPECT_EQ(orvane.widget("edtDesc")["text"].toString(), description);
    EXPECT_TRUE(isVisible(orvane.widget("lblItem1")));
    ASSERT_TRUE(orvane.widget("btnOk")["enabled"].toBool());

    ASSERT_TRUE(service.misbehave({}));
    ASSERT_TRUE(orvane.request("click btnOk")["ok"].toBool());
    const auto thanked = [](const QJsonObject& toast) { return toast["text"].toString() == QString::fromUtf8("反馈成功"); };
    const QJsonObject toast = orvane.waitFor("widget QtToast", thanked);
    orvane.screenshot("feedback-sent");
    EXPECT_TRUE(thanked(toast)) << toast["text"].toString().toStdString();
    EXPECT_FALSE(isVisible(orvane.waitFor("widget FeedbackDialog", [](const QJsonObject& w) { return !isVisible(w); })))
        << "the feedback dialog stayed open";

    // The one feedback record holds what was typed and the address of the uploaded picture.
    const fs::path folder = dir / "demo" / "feedback";
    ASSERT_TRUE(fs::exists(folder / "0001.json"));
    EXPECT_FALSE(fs::exists(folder / "0002.json"));
    QFile record(QString::fromStdString((folder / "0001.json").string()));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    QJsonObject fields;
    for (const QJsonValue& item : QJsonDocument::fromJson(record.readAll())["items"].toArray())
        fields[item["name"].toString()] = item["content"];
    EXPECT_EQ(fields["desc"].toString(), description);
    EXPECT_EQ(fields["mobile"].toString(), "13800138000");
    EXPECT_EQ(fields["qq"].toString(), "123456");
    EXPECT_TRUE(fields["attach"].toString().endsWith(".zip")) << "no log came with the feedback";
    const QString address = fields["img_url"].toString();
    ASSERT_TRUE(address.endsWith("-screen.png")) << address.toStdString();
    const fs::path stored = dir / "demo" / "uploads" / address.section('/', -1).toStdString();
    EXPECT_EQ(testsupport::readFile(stored), testsupport::readFile(picture)) << "the picture arrived changed";
}

// A picture chosen for the feedback that cannot be read when it is sent (here it was
// deleted meanwhile): the warning names the file and why, nothing is sent, and what
// was typed stays for another try.
TEST_F(SettingsAndFeedback, APictureThatCannotBeReadWhenSentIsNamedWithTheReason)
{
    const fs::path picture = dir / "pictures" / "gone.png";
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    const QString description = QString::fromUtf8("截图发不出去");
    ASSERT_NO_FATAL_FAILURE(startFeedbackWithAPicture(orvane, description, picture));
    fs::remove(picture);

    ASSERT_TRUE(orvane.request("click btnOk")["ok"].toBool());
    const QJsonObject toast = orvane.waitFor("widget QtToast", isVisible);
    orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(800)); // it slides in
    orvane.screenshot("feedback-picture-unreadable");
    EXPECT_EQ(toast["text"].toString(), QString::fromUtf8("无法读取要上传的文件（文件或文件夹不存在）：%1")
                                             .arg(QString::fromStdString(picture.string())));
    EXPECT_TRUE(isVisible(orvane.widget("FeedbackDialog")));
    EXPECT_EQ(orvane.widget("edtDesc")["text"].toString(), description);
    EXPECT_FALSE(fs::exists(dir / "demo" / "feedback" / "0001.json")) << "a feedback was filed";
}

} // namespace
