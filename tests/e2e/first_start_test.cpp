// The real program as a new user meets it, against the local demo service, on an X
// server with a window manager. Screenshots of each step land in the build folder's
// e2e-screenshots.

#include "e2e_fixture.h"

#include "support/fake_wine_server.h"

#include <QFile>
#include <QJsonDocument>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

using e2e::isVisible;
using e2e::screenshotFolder;

bool hasMainWindow(const QJsonObject& answer)
{
    return e2e::hasWindowTitled(answer, QString::fromUtf8("奥凡模拟器"));
}

using FirstStart = e2e::ProgramTest;

TEST_F(FirstStart, OpensTheMainWindowAndKeepsItsSettingsPrivate)
{
    e2e::OrvaneProgram orvane(dir / "home", service, screenshotFolder());
    ASSERT_TRUE(orvane.start()) << "the program did not offer its automation socket";

    EXPECT_TRUE(hasMainWindow(orvane.waitFor("windows", hasMainWindow)));
    orvane.screenshot("first-start");

    // The start-up chain registers the device and fills the home page behind the
    // loading page.
    const QJsonObject home = orvane.waitFor("widget pageFeatured", isVisible);
    EXPECT_TRUE(isVisible(home)) << "the home page did not show";
    orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(1500)); // pictures arrive
    orvane.screenshot("home-page");

    const fs::path settings = orvane.dataDir() / "orvane.cfg";
    ASSERT_TRUE(fs::exists(settings));
    EXPECT_EQ(fs::status(settings).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// The first start follows the system's language: one with a catalogue of its own gets
// it, any other the program's source language, Chinese; either way the catalogue loads
// and the log says which, with no failure logged.
struct SystemLanguageCase {
    const char* name;
    const char* locale; // LC_ALL, LANG and LANGUAGE of the program
    const char* title;
    const char* catalogue;
};

void PrintTo(const SystemLanguageCase& c, std::ostream* out)
{
    *out << c.name;
}

class FirstStartLanguage : public e2e::ProgramTest, public ::testing::WithParamInterface<SystemLanguageCase> {};

TEST_P(FirstStartLanguage, LoadsTheCatalogueOfTheSystemLanguage)
{
    const SystemLanguageCase& c = GetParam();
    e2e::OrvaneProgram orvane(dir / "home", service, screenshotFolder());
    QProcessEnvironment env;
    for (const char* name : {"LC_ALL", "LANG", "LANGUAGE"})
        env.insert(name, c.locale);
    ASSERT_TRUE(orvane.start(env));
    const QString title = QString::fromUtf8(c.title);
    EXPECT_TRUE(e2e::hasWindowTitled(orvane.waitFor("windows", [&title](const QJsonObject& w) {
        return e2e::hasWindowTitled(w, title);
    }), title));
    const std::string log = testsupport::readFilesInOrder(orvane.dataDir() / "logs");
    EXPECT_EQ(log.find("load translator fail"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("load translator success. ") + c.catalogue), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Systems, FirstStartLanguage,
    ::testing::Values(SystemLanguageCase{"english", "en_US.UTF-8", "Orvane", ":/i18n/ov_en.qm"},
                      SystemLanguageCase{"without_a_catalogue", "C", "奥凡模拟器", ":/i18n/ov_zh_CN.qm"},
                      SystemLanguageCase{"german", "de_DE.UTF-8", "奥凡模拟器", ":/i18n/ov_zh_CN.qm"}),
    [](const auto& info) { return std::string(info.param.name); });

// The libraries for archives and for key presses in an emulator's window load when
// a download is unpacked or an emulator needs a key, not with the program: the home
// page, the start-up chain and the gamepad watcher it starts do without them.
TEST_F(FirstStart, LeavesTheArchiveAndKeyPressLibrariesUnloaded)
{
    e2e::OrvaneProgram orvane(dir / "home", service, screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));

    QFile maps(QString("/proc/%1/maps").arg(orvane.process().processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char* library : {"/libarchive.so", "/libXtst.so"})
        EXPECT_FALSE(mapped.contains(library)) << library;
}

// The first game button of the home page: get, confirm the source, download, then
// start the game in the stand-in emulator, which records how it was started.
TEST_F(FirstStart, GetsAGameAndPlaysItInItsEmulator)
{
    e2e::OrvaneProgram orvane(dir / "home", service, screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(reachHomeWithoutOffer(orvane));

    const QJsonObject button = orvane.widget("btnDownload");
    ASSERT_EQ(button["text"].toString(), QString::fromUtf8("获取"));
    ASSERT_TRUE(orvane.request("click btnDownload")["ok"].toBool()) << QJsonDocument(button).toJson().toStdString();

    const QJsonObject source = orvane.waitFor("widget SourceDialog", isVisible);
    if (isVisible(source)) {
        orvane.screenshot("source-dialog");
        ASSERT_TRUE(orvane.request("click btnOk")["ok"].toBool());
    }
    const QJsonObject done = orvane.waitFor("widget btnDownload", [](const QJsonObject& w) {
        return w["text"].toString() == QString::fromUtf8("启动");
    });
    orvane.screenshot("downloaded");
    ASSERT_EQ(done["text"].toString(), QString::fromUtf8("启动"));

    ASSERT_TRUE(orvane.request("click btnDownload")["ok"].toBool());
    const fs::path record = e2e::waitForRunRecord(orvane.dataDir() / "Emulator");
    orvane.screenshot("played");
    ASSERT_FALSE(record.empty()) << "the emulator did not start";
    const std::string runs = testsupport::readFile(record);
    EXPECT_NE(runs.find((orvane.dataDir().parent_path().parent_path().parent_path() / "Games").string()), std::string::npos)
        << runs;
}

// At every start until a previous installation is found, the program looks for it in
// the Wine prefix's registry. A Windows program keeps the prefix's Wine server
// running, and that server is stuck: the window shows all the same, the previous
// installation that the prefix's registry files hold is taken over, and nothing was
// asked of the stuck server.
TEST_F(FirstStart, FindsThePreviousInstallationWithoutWaitingForAStuckWineServer)
{
    const fs::path prefix = dir / "home/wine";
    dir.write("home/wine/drive_c/Program Files (x86)/Orvane/orvane.cfg", "[Set]\r\nCheckUpdate=0\r\nW=1000\r\n");
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
    dir.write("home/wine/system.reg",
              "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
              "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\"
              "{7C2E5B1A-3D4F-4A8B-9E61-0F2D8C7B5A93}_is1] 1700000000\n"
              "\"InstallLocation\"=\"C:\\\\Program Files (x86)\\\\Orvane\\\\\"\n");
    const testsupport::FakeWineServer wine(prefix, testsupport::FakeWineServer::kStuckScript);

    e2e::OrvaneProgram orvane(dir / "home", service, screenshotFolder());
    ASSERT_TRUE(orvane.start()) << "the program did not offer its automation socket";
    EXPECT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible))) << "the home page did not show";
    orvane.screenshot("start-with-a-stuck-wine-server");

    // The previous installation is taken over once the window is up.
    const fs::path settingsFile = orvane.dataDir() / "orvane.cfg";
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return testsupport::readFile(settingsFile).find("FirstRun=0") != std::string::npos; }))
        << testsupport::readFile(settingsFile);
    EXPECT_EQ(wine.runs(), std::vector<std::string>()) << "the start asked the stuck Wine server";
    const std::string log = testsupport::readFilesInOrder(orvane.dataDir() / "logs");
    EXPECT_NE(log.find("compatibility. last version install location"), std::string::npos) << log;
    EXPECT_NE(testsupport::readFile(settingsFile).find("W=1000"), std::string::npos) << testsupport::readFile(settingsFile);
}

TEST_F(FirstStart, QuitWhileTheStartUpChainWaitsEndsCleanly)
{
    // Every answer of the service comes late, so the quit arrives while the chain's
    // first step still waits; the quit ends that step's request, and the step has
    // ended before the application-wide objects are released.
    ASSERT_TRUE(service.misbehave({{"delay_ms", 1500}}));
    e2e::OrvaneProgram orvane(dir / "home", service, screenshotFolder());
    ASSERT_TRUE(orvane.start());
    const QJsonObject loading =
        orvane.waitFor("widget LoadingWidget", isVisible);
    ASSERT_TRUE(isVisible(loading)) << "the loading page did not show";
    orvane.request("quit"); // as a logout does

    if (orvane.process().state() != QProcess::NotRunning) {
        ASSERT_TRUE(orvane.process().waitForFinished(e2e::waitMs()));
    }
    EXPECT_EQ(orvane.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvane.process().exitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(orvane.dataDir() / "Orvane.dmp"));

    // The waiting step ended, cancelled, before the application-wide objects were
    // released.
    const std::string log = testsupport::readFilesInOrder(orvane.dataDir() / "logs");
    const size_t cancelled = log.find("http error. Connection handling canceled");
    const size_t over = log.find("| over");
    ASSERT_NE(cancelled, std::string::npos) << log;
    ASSERT_NE(over, std::string::npos) << log;
    EXPECT_LT(cancelled, over);
    EXPECT_EQ(log.find("user register success"), std::string::npos) << "the quit waited for the service:\n" << log;
}

// An emulator that ends with an error right after its start: the window says which
// game could not start and why, and the button offers "启动" again.
TEST_F(FirstStart, AGameWhoseEmulatorEndsAtOnceWithAnErrorSaysSo)
{
    e2e::OrvaneProgram orvane(dir / "home", service, screenshotFolder());
    QProcessEnvironment failing;
    failing.insert("ORVANE_STANDIN_EXIT_CODE", "5");
    ASSERT_TRUE(orvane.start(failing));
    ASSERT_TRUE(reachHomeWithoutOffer(orvane));
    ASSERT_TRUE(getFirstGame(orvane));
    const auto playable = [](const QJsonObject& w) { return w["text"].toString() == QString::fromUtf8("启动"); };
    ASSERT_TRUE(playable(orvane.waitFor("widget btnDownload", playable)));

    ASSERT_TRUE(orvane.request("click btnDownload")["ok"].toBool());
    const QJsonObject toast = orvane.waitFor("widget QtToast", [](const QJsonObject& w) {
        return isVisible(w) && w["text"].toString().contains(QString::fromUtf8("无法启动“"));
    });
    orvane.screenshot("ended-at-once");
    EXPECT_TRUE(toast["text"].toString().contains(QString::fromUtf8("退出代码 5"))) << toast["text"].toString().toStdString();
    EXPECT_TRUE(playable(orvane.widget("btnDownload")));
}

// An arcade game plays in its stand-in emulator, which writes what it was given and
// ends at once with exit code 0: the start is not told as a failure, and a second
// start right after the first is not refused.
TEST_F(FirstStart, AnArcadeGameWhoseEmulatorEndsAtOnceWithZeroPlaysAgainAtOnce)
{
    e2e::OrvaneProgram orvane(dir / "home", service, screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(reachHomeWithoutOffer(orvane));
    ASSERT_TRUE(orvane.request("click btnClassify")["ok"].toBool());
    const auto listed = [](const QJsonObject& list) { return isVisible(list) && list["count"].toInt() > 0; };
    const int all = orvane.waitFor("widget lstClassfy", listed)["count"].toInt();
    ASSERT_GT(all, 0) << "the search page listed no games";
    ASSERT_TRUE(orvane.request("set cbEmulator ARCADE")["ok"].toBool());
    const auto arcade = [all](const QJsonObject& list) { return list["count"].toInt() > 0 && list["count"].toInt() < all; };
    ASSERT_TRUE(arcade(orvane.waitFor("widget lstClassfy", arcade))) << "no arcade games listed";
    ASSERT_TRUE(orvane.request("click lstClassfy/btnDownload")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget SourceDialog", isVisible))) << "no source confirmation";
    ASSERT_TRUE(orvane.request("click SourceDialog/btnOk")["ok"].toBool());
    const auto playable = [](const QJsonObject& w) { return w["text"].toString() == QString::fromUtf8("启动"); };
    ASSERT_TRUE(playable(orvane.waitFor("widget lstClassfy/btnDownload", playable))) << "the game did not arrive";

    const fs::path record = orvane.dataDir() / "Emulator/ARCADE";
    const auto runs = [&record] {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(record, ec)) {
            if (entry.path().filename() == "standin-run.json")
                return nlohmann::json::parse(testsupport::readFile(entry.path()), nullptr, false).size();
        }
        return size_t{0};
    };
    const auto told = [](const QJsonObject& toast) {
        const QString text = toast["text"].toString();
        return isVisible(toast)
            && (text.contains(QString::fromUtf8("无法启动")) || text.contains(QString::fromUtf8("请先关闭上个游戏")));
    };
    for (const size_t played : {size_t{1}, size_t{2}}) {
        ASSERT_TRUE(orvane.request("click lstClassfy/btnDownload")["ok"].toBool());
        ASSERT_TRUE(testsupport::waitFor([&] { return runs() >= played; })) << "start " << played << " did not run";
        EXPECT_EQ(runs(), played);
        // A failure or a refusal would be told within moments.
        const QJsonObject toast = orvane.waitFor("widget QtToast", told, std::chrono::milliseconds(1500));
        orvane.screenshot(QString("arcade-played-%1").arg(played));
        EXPECT_FALSE(told(toast)) << toast["text"].toString().toStdString();
    }
}

} // namespace
