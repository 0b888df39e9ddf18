// The program with the keyboard alone, from its start to a launched game, a removal
// and a feedback with a picture: Tab and Shift+Tab move, the arrow keys choose within a
// group of choices, Enter acts, text is typed. Every control the keys reach is marked
// as the keyboard's focus and lies whole in sight.
// Screenshots of the steps land in the build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include <QImage>
#include <QJsonDocument>

#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using e2e::isVisible;

QRect rectOf(const QJsonObject& geometry)
{
    return {geometry["x"].toInt(), geometry["y"].toInt(), geometry["w"].toInt(), geometry["h"].toInt()};
}

bool sameWidget(const QJsonObject& a, const QJsonObject& b)
{
    return a["class"] == b["class"] && a["objectName"] == b["objectName"] && rectOf(a) == rectOf(b);
}

bool named(const QJsonObject& focus, const char* objectName)
{
    return focus["objectName"].toString() == QLatin1String(objectName);
}

class KeyboardWalk : public e2e::ProgramTest {
protected:
    void SetUp() override
    {
        e2e::ProgramTest::SetUp();
        if (IsSkipped())
            return;
        fs::create_directories(orvane.dataDir());
        std::ofstream(orvane.dataDir() / "orvane.cfg") << "[Set]\nNextLang=1\nTheme=1\nCheckUpdate=0\n";
    }

    // Presses the key (Tab, Shift+Tab, an arrow) until the focus is where `wanted` says,
    // at most `most` times; each stop on the way must be seen. The focus it reached.
    QJsonObject tabTo(const std::function<bool(const QJsonObject&)>& wanted, const char* key = "Tab", int most = 300)
    {
        QJsonObject at = orvane.request("focus");
        for (int press = 0; press < most && !wanted(at); ++press) {
            const QJsonObject before = at;
            EXPECT_TRUE(orvane.request(QString("key %1").arg(key))["ok"].toBool());
            at = orvane.waitFor("focus", [&before](const QJsonObject& f) { return !sameWidget(f, before); },
                                std::chrono::milliseconds(3000));
            expectSeen(at);
        }
        EXPECT_TRUE(wanted(at)) << key << " did not get there; the focus is on "
                                << QJsonDocument(at).toJson(QJsonDocument::Compact).toStdString();
        return at;
    }

    // A stop Tab reached: marked for the ring, and whole in sight.
    void expectSeen(const QJsonObject& focus)
    {
        const std::string what = QJsonDocument(focus).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_TRUE(focus["keyboardFocus"].toBool()) << "no ring on " << what;
        EXPECT_EQ(rectOf(focus["shown"].toObject()), rectOf(focus)) << "out of sight: " << what;
    }

    bool press(const char* key) { return orvane.request(QString("key %1").arg(key))["ok"].toBool(); }

    // Waits until the window is active again, as the user's keys reach only such a one.
    bool activeAgain(const char* objectName)
    {
        const auto active = [objectName](const QJsonObject& w) { return e2e::hasActiveWindowNamed(w, objectName); };
        const QJsonObject windows = orvane.waitFor("windows", active);
        EXPECT_TRUE(active(windows)) << objectName << " is not active: "
                                     << QJsonDocument(windows).toJson(QJsonDocument::Compact).toStdString();
        return active(windows);
    }

    e2e::OrvaneProgram orvane{dir / "home", service, e2e::screenshotFolder()};
};

TEST_F(KeyboardWalk, FromTheStartToALaunchedGameARemovalAndAFeedbackWithAPicture)
{
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));

    // A game of the home page, fetched and launched from its button.
    const auto getButton = [](const QJsonObject& f) {
        return named(f, "btnDownload") && f["text"].toString() == QString::fromUtf8("获取");
    };
    ASSERT_TRUE(getButton(tabTo(getButton)));
    orvane.screenshot("keyboard-get-button");
    ASSERT_TRUE(press("Return"));
    if (isVisible(orvane.waitFor("widget SourceDialog", isVisible))) {
        tabTo([](const QJsonObject& f) { return named(f, "btnOk"); });
        orvane.screenshot("keyboard-source-question");
        ASSERT_TRUE(press("Return"));
        ASSERT_TRUE(activeAgain("MainWindow"));
    }
    const auto launchable = [](const QJsonObject& f) {
        return named(f, "btnDownload") && f["text"].toString() == QString::fromUtf8("启动");
    };
    ASSERT_TRUE(launchable(orvane.waitFor("focus", launchable))) << "the game did not arrive under the focus";
    ASSERT_TRUE(press("Return"));
    EXPECT_FALSE(e2e::waitForRunRecord(orvane.dataDir() / "Emulator").empty()) << "Enter on 启动 did not launch the game";

    // Its removal from "我的游戏", which the arrow keys choose in the navigation (Tab
    // reaches its chosen page only, as in every group of choices); the question starts
    // on Cancel, Tab goes on to OK.
    tabTo([](const QJsonObject& f) { return named(f, "btnChoiceness"); }, "Shift+Tab");
    tabTo([](const QJsonObject& f) { return named(f, "btnMyGame"); }, "Down", 5);
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageMyGame", isVisible)));
    tabTo([](const QJsonObject& f) { return named(f, "btnRemove"); });
    orvane.screenshot("keyboard-remove-button");
    ASSERT_TRUE(press("Return"));
    const auto asked = [](const QJsonObject& w) { return e2e::hasActiveWindowNamed(w, "MessageBox"); };
    ASSERT_TRUE(asked(orvane.waitFor("windows", asked))) << "no removal question";
    EXPECT_EQ(orvane.request("focus")["text"].toString(), QString::fromUtf8("取消")) << "the question starts off Cancel";
    tabTo([](const QJsonObject& f) { return named(f, "btnOk"); });
    orvane.screenshot("keyboard-removal-question");
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(activeAgain("MainWindow"));
    const auto emptied = [](const QJsonObject& list) { return list["count"].toInt() == 0; };
    EXPECT_TRUE(emptied(orvane.waitFor("widget pageMyGame/lstMyGame", emptied))) << "the game stayed in the library";

    // A feedback with a picture, from the avatar's menu.
    const fs::path picture = dir / "pictures" / "screen.png";
    fs::create_directories(picture.parent_path());
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string()), "PNG"));
    tabTo([](const QJsonObject& f) { return named(f, "tbAvatar"); }, "Shift+Tab");
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(isVisible(orvane.waitFor("widget btnFeedback", isVisible))) << "the menu did not open";
    tabTo([](const QJsonObject& f) { return named(f, "btnFeedback"); });
    orvane.screenshot("keyboard-menu");
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(isVisible(orvane.waitFor("widget FeedbackDialog", isVisible)));
    ASSERT_TRUE(activeAgain("FeedbackDialog"));
    ASSERT_TRUE(orvane.request(QString::fromUtf8("set edtDesc 手柄按键没有反应"))["ok"].toBool());
    tabTo([](const QJsonObject& f) { return named(f, "updater"); });
    orvane.screenshot("keyboard-picture-tile");
    ASSERT_TRUE(press("Return"));
    const auto chooserActive = [](const QJsonObject& answer) { return e2e::hasWindowOfClass(answer, "QFileDialog", true); };
    ASSERT_TRUE(chooserActive(orvane.waitFor("windows", chooserActive))) << "Enter on the picture tile opened nothing";
    ASSERT_TRUE(orvane.request("set fileNameEdit " + QString::fromStdString(picture.string()))["ok"].toBool());
    // Enter once the chooser offers the typed file below its field, as a user sees it
    // do, so that Enter takes the offer and closes it with the chooser.
    const auto offered = [](const QJsonObject& answer) { return e2e::hasWindowOfClass(answer, "QListView", false); };
    EXPECT_TRUE(offered(orvane.waitFor("windows", offered))) << "the chooser offered no file";
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(isVisible(orvane.waitFor("widget lblItem1", isVisible))) << "the picture was not added";
    ASSERT_TRUE(activeAgain("FeedbackDialog"));
    tabTo([](const QJsonObject& f) { return named(f, "btnOk"); });
    orvane.screenshot("keyboard-feedback-send");
    ASSERT_TRUE(press("Return"));
    const auto thanked = [](const QJsonObject& toast) { return toast["text"].toString() == QString::fromUtf8("反馈成功"); };
    EXPECT_TRUE(thanked(orvane.waitFor("widget QtToast", thanked))) << "the feedback was not sent";
    EXPECT_TRUE(fs::exists(dir / "demo" / "feedback" / "0001.json"));
}

} // namespace
