// The program with the keyboard alone, from its start to a launched game, a removal
// and a feedback with a picture: Tab and Shift+Tab move, the arrow keys choose within a
// group of choices, Enter acts, text is typed. Every control the keys reach is marked
// as the keyboard's focus and lies whole in sight.
// Screenshots of the steps land in the build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include <QImage>
#include <QJsonDocument>
#include <QThread>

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

// The keys in a language and a theme: the texts of a tile's button as it reads them.
struct WalkLook {
    const char* name;
    int language;  // NextLang
    int theme;
    const char* get;
    const char* play;
};

void PrintTo(const WalkLook& look, std::ostream* out)
{
    *out << look.name;
}

const WalkLook kWalkLooks[] = {{"ChineseLight", 1, 1, "获取", "启动"}, {"EnglishDark", 2, 2, "Get", "Play"}};

// After each action that removes, hides or disables the control the keys pressed, the
// focus rests, with its ring, on that control once it is back, else on the same control
// of the next tile or row, else on the list: never on a control elsewhere (the
// navigation, the next card's download, the dialog's close button), and the next Enter
// does what the ring shows. Groups of choices stop Tab on their chosen option.
class KeyboardActions : public KeyboardWalk, public ::testing::WithParamInterface<WalkLook> {
protected:
    void SetUp() override
    {
        KeyboardWalk::SetUp();
        if (IsSkipped())
            return;
        std::ofstream(orvane.dataDir() / "orvane.cfg")
            << "[Set]\nNextLang=" << GetParam().language << "\nTheme=" << GetParam().theme
            << "\nCheckUpdate=0\nIsTray=0\n";
    }

    QString shot(const char* step) const { return QString("keyboard-%1-%2").arg(GetParam().name, step); }

    // Waits until the focus rests on the control of that name with its ring, in sight:
    // whole, or for a list of rows, which may be taller than the window shows, in part.
    QJsonObject focusRestsOn(const char* objectName)
    {
        const auto there = [objectName](const QJsonObject& f) {
            return named(f, objectName) && f["keyboardFocus"].toBool() && f["enabled"].toBool();
        };
        const QJsonObject at = orvane.waitFor("focus", there);
        EXPECT_TRUE(there(at)) << "the focus is on " << QJsonDocument(at).toJson(QJsonDocument::Compact).toStdString()
                               << ", not on " << objectName;
        if (at["class"] == "QListWidget")
            EXPECT_FALSE(rectOf(at["shown"].toObject()).isEmpty()) << objectName << " is out of sight";
        else
            expectSeen(at);
        return at;
    }

    // A get with the keys: the next get button of the home page, its source question
    // answered, until the game is there to play.
    void getAGame()
    {
        const QString get = QString::fromUtf8(GetParam().get);
        const QString play = QString::fromUtf8(GetParam().play);
        const auto getButton = [&get](const QJsonObject& f) { return named(f, "btnDownload") && f["text"] == get; };
        ASSERT_TRUE(getButton(tabTo(getButton)));
        const QRect button = rectOf(orvane.request("focus"));
        ASSERT_TRUE(press("Return"));
        const auto inQuestion = [](const QJsonObject& f) { return named(f, "btnOk") || named(f, "btnCancel"); };
        const auto questionOrGame = [&](const QJsonObject& f) {
            return inQuestion(f) || (named(f, "btnDownload") && rectOf(f) == button && f["text"] == play);
        };
        if (inQuestion(orvane.waitFor("focus", questionOrGame))) {
            tabTo([](const QJsonObject& f) { return named(f, "btnOk"); });
            ASSERT_TRUE(press("Return"));
            ASSERT_TRUE(activeAgain("MainWindow"));
        }
        const auto arrived = [&](const QJsonObject& f) { return named(f, "btnDownload") && f["text"] == play; };
        const QJsonObject at = orvane.waitFor("focus", arrived);
        ASSERT_TRUE(arrived(at)) << "the game did not arrive under the focus, which is on "
                                 << QJsonDocument(at).toJson(QJsonDocument::Compact).toStdString();
    }

    // Enter on the focused control, answered OK when it asks.
    void pressAndConfirm()
    {
        ASSERT_TRUE(press("Return"));
        const auto asked = [](const QJsonObject& w) { return e2e::hasActiveWindowNamed(w, "MessageBox"); };
        ASSERT_TRUE(asked(orvane.waitFor("windows", asked))) << "no question";
        tabTo([](const QJsonObject& f) { return named(f, "btnOk"); });
        ASSERT_TRUE(press("Return"));
    }

    // Enter and OK on a tile's focused remove button: once `left` tiles remain, the focus
    // rests on `restsOn`.
    void removeFocusedTile(int left, const char* restsOn, const char* step)
    {
        ASSERT_NO_FATAL_FAILURE(pressAndConfirm());
        ASSERT_TRUE(activeAgain("MainWindow"));
        const auto remaining = [left](const QJsonObject& list) { return list["count"].toInt() == left; };
        ASSERT_TRUE(remaining(orvane.waitFor("widget pageMyGame/lstMyGame", remaining)));
        focusRestsOn(restsOn);
        orvane.screenshot(shot(step));
    }

    // Enter where nothing is to happen: the window stays as it was, no question comes,
    // and the focus stays where it rests.
    void expectEnterDoesNothing(const char* window, const char* shown, const char* focused)
    {
        ASSERT_TRUE(press("Return"));
        QThread::msleep(500); // what a press would start has begun by then
        const QJsonObject windows = orvane.request("windows");
        EXPECT_TRUE(e2e::hasActiveWindowNamed(windows, window))
            << QJsonDocument(windows).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_FALSE(e2e::hasWindowOfClass(windows, "MessageBox2", false)) << "Enter asked something";
        EXPECT_TRUE(isVisible(orvane.widget(shown))) << shown << " went";
        EXPECT_TRUE(named(orvane.request("focus"), focused));
    }
};

TEST_P(KeyboardActions, LeaveTheFocusInTheirViewWithItsRing)
{
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_NO_FATAL_FAILURE(getAGame());
    ASSERT_NO_FATAL_FAILURE(getAGame());

    // 下载管理 chosen with the mouse: the navigation's Tab stop is that page.
    ASSERT_TRUE(orvane.request("click btnDownloadMgr")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageDownloadMgr", isVisible)));
    const auto inNavigation = [](const QJsonObject& f) {
        return named(f, "btnChoiceness") || named(f, "btnClassify") || named(f, "btnMyGame") || named(f, "btnDownloadMgr");
    };
    EXPECT_TRUE(named(tabTo(inNavigation, "Shift+Tab"), "btnDownloadMgr")) << "the navigation stops off its page";

    // A tile's removal: the same button of the tile that follows, whose Enter asks about
    // that game; the last one's: the grid, whose Enter does nothing.
    tabTo([](const QJsonObject& f) { return named(f, "btnMyGame"); }, "Up", 5);
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageMyGame", isVisible)));
    tabTo([](const QJsonObject& f) { return named(f, "btnRemove"); });
    ASSERT_NO_FATAL_FAILURE(removeFocusedTile(1, "btnRemove", "after-removal"));
    ASSERT_NO_FATAL_FAILURE(removeFocusedTile(0, "lstMyGame", "after-last-removal"));
    expectEnterDoesNothing("MainWindow", "pageMyGame", "lstMyGame");

    // 游戏资源扫描: back on its button once the scan is over.
    tabTo([](const QJsonObject& f) { return named(f, "btnScan"); }, "Shift+Tab");
    ASSERT_TRUE(press("Return"));
    focusRestsOn("btnScan");

    // The settings: each group of options stops on its chosen one, with its ring.
    tabTo([](const QJsonObject& f) { return named(f, "tbAvatar"); }, "Shift+Tab");
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(isVisible(orvane.waitFor("widget btnSetting", isVisible))) << "the menu did not open";
    tabTo([](const QJsonObject& f) { return named(f, "btnSetting"); });
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(activeAgain("SettingDialog"));
    EXPECT_TRUE(named(tabTo([](const QJsonObject& f) { return f["class"] == "QRadioButton"; }), "rbExitApp"))
        << "the first group of options stops off its chosen option";
    orvane.screenshot(shot("settings-option"));
    tabTo([](const QJsonObject& f) { return named(f, "chkStartup"); }, "Shift+Tab");
    orvane.screenshot(shot("settings-check-box"));

    // An emulator's key mapping: back on its button once the emulator ends, twice.
    tabTo([](const QJsonObject& f) { return named(f, "btnRoutine"); });
    tabTo([](const QJsonObject& f) { return named(f, "btnEmu"); }, "Down", 3);
    ASSERT_TRUE(isVisible(orvane.waitFor("widget lstEmu", isVisible)));
    const QRect mapping = rectOf(tabTo([](const QJsonObject& f) { return named(f, "tbSetting"); }));
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(press("Return"));
        EXPECT_EQ(rectOf(focusRestsOn("tbSetting")), mapping) << "run " << run;
    }
    orvane.screenshot(shot("after-key-mapping"));

    // A system module's download, installed: its button is done, and the focus rests on
    // the list of modules, where Enter does nothing; the settings stay open.
    tabTo([](const QJsonObject& f) { return named(f, "btnEmu"); }, "Shift+Tab");
    tabTo([](const QJsonObject& f) { return named(f, "btnModule"); }, "Down", 3);
    ASSERT_TRUE(isVisible(orvane.waitFor("widget lstModule", isVisible)));
    tabTo([](const QJsonObject& f) { return named(f, "btnInstall"); });
    ASSERT_TRUE(press("Return"));
    focusRestsOn("lstModule");
    orvane.screenshot(shot("after-module-install"));
    expectEnterDoesNothing("SettingDialog", "lstModule", "lstModule");
}

INSTANTIATE_TEST_SUITE_P(Looks, KeyboardActions, ::testing::ValuesIn(kWalkLooks),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
