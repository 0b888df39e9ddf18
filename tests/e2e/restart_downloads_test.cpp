// Downloads that outlive the program's run, fail, are removed or must be fetched
// again: a game download paused or cut off by the program's end resumes from the
// bytes it has after a restart; a failure shows its cause on the download page opened
// afterwards and stays retryable through a rescan of the game folders and a restart;
// a download whose addresses were being checked when the program ended resumes; a
// game removed while it unpacks is not installed; a get after the download folder
// changed lands in the new folder; a system module removed while the program runs is
// fetched and installed again before the game starts; a quit while the module check
// waits for a stuck Wine server ends within seconds. Screenshots of each step land in
// the build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include "support/fake_wine_server.h"
#include "support/raw_zip.h"

#include <helmkit/own_folder.h>

#include <QJsonDocument>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2e::getFoundGame;
using e2e::getGame;
using e2e::isVisible;
using e2e::searchGame;

// The demo catalogue's large arcade game: one ROM set of 12 MiB, downloaded as it is
// (not unpacked) under the name the catalogue gives it.
constexpr const char* kLargeGameName = "机甲突击队";
constexpr const char* kLargeGameFolder = "Games/ARCADE/1000008";
constexpr const char* kLargeGameFile = "mecha-commando.zip";
constexpr const char* kLargeGamePath = "/games/mecha-commando.zip";
constexpr int kLargeGameMiB = 12;
// The demo service's pace where a download is to be stopped part way: the large game
// takes about 48 s, long after the steps that stop it, however busy the machine is.
constexpr int kSlowBytesPerSecond = 256 << 10;
// The archive of its emulator, the arcade stand-in, which its download fetches too.
constexpr const char* kLargeGameEmulatorPath = "/files/emulators/1260001.zip";

// A Dreamcast game: its emulator needs the system module 3, whose installer leaves an
// uninstall entry in the Wine prefix.
constexpr const char* kModuleGameName = "深海突击队";
constexpr const char* kModulePath = "/modules/module-3.zip";
// A PS2 game: its emulator needs the system module 2 (Visual C++ 2010).
constexpr const char* kPs2GameName = "黄金猎人";

// A PlayStation game, whose download is an archive that the program unpacks.
constexpr const char* kUnpackedGameName = "古堡猎人";
constexpr const char* kUnpackedGameFolder = "Games/PS/1000019";
constexpr const char* kUnpackedGameFile = "games/1000019.zip";

// A Game Boy Advance game of one small ROM file.
constexpr const char* kSmallGameName = "龙之大冒险";
constexpr const char* kSmallGameFolder = "GBA/1000002";

// Bytes that do not compress.
std::string randomBytes(size_t size)
{
    std::mt19937_64 engine(11);
    std::string bytes(size, '\0');
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const uint64_t word = engine();
        std::copy_n(reinterpret_cast<const char*>(&word), 8, bytes.begin() + static_cast<long>(i));
    }
    return bytes;
}

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

bool hasText(const QJsonObject& widget, const QString& text)
{
    return widget["text"].toString() == text;
}

uint64_t sizeOf(const fs::path& file)
{
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

// Ranges of the download requests whose path ends with `tail`, in order; "" for a
// request of the whole file.
QStringList rangesOf(const nlohmann::json& downloads, const QString& tail)
{
    QStringList ranges;
    for (const nlohmann::json& request : downloads) {
        if (QString::fromStdString(request.value("path", "")).endsWith(tail))
            ranges << QString::fromStdString(request.value("range", ""));
    }
    return ranges;
}

// The names of the files below the folder, relative to it ("" when there is none),
// but the mark of a folder the program made, which is no file of the game's.
std::vector<std::string> namesBelow(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename() != helmkit::kFolderMarkName)
            names.push_back(it->path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Downloads : public e2e::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A user who has switched off the update check: no offer comes in between.
        writeSettings("");
        // ... and has a Wine prefix, where module installers leave their uninstall entries.
        fs::create_directories(home() / "wine");
    }

    void writeSettings(const std::string& more)
    {
        dir.write(dataDir().lexically_relative(dir.path()) / "orvane.cfg", "[Set]\nCheckUpdate=0\n" + more);
    }

    fs::path home() const { return dir / "home"; }
    fs::path dataDir() const { return home() / ".local/share/Orvane"; }

    std::unique_ptr<e2e::OrvaneProgram> startProgram(const QProcessEnvironment& extra = {})
    {
        auto orvane = std::make_unique<e2e::OrvaneProgram>(home(), service, e2e::screenshotFolder());
        EXPECT_TRUE(orvane->start(extra)) << "the program did not offer its automation socket";
        EXPECT_TRUE(isVisible(orvane->waitFor("widget pageFeatured", isVisible)));
        return orvane;
    }

    // Sets 下载路径 in the settings to that folder.
    static void changeDownloadFolder(e2e::OrvaneProgram& orvane, const fs::path& folder)
    {
        ASSERT_TRUE(orvane.request("click tbAvatar")["ok"].toBool());
        ASSERT_TRUE(isVisible(orvane.waitFor("widget btnSetting", isVisible)));
        ASSERT_TRUE(orvane.request("click btnSetting")["ok"].toBool());
        ASSERT_TRUE(isVisible(orvane.waitFor("widget SettingDialog/edtPath", isVisible)));
        ASSERT_TRUE(orvane.request("set SettingDialog/edtPath " + QString::fromStdString(folder.string()))["ok"].toBool());
        ASSERT_TRUE(orvane.request("click SettingDialog/btnClose")["ok"].toBool());
        EXPECT_FALSE(isVisible(orvane.waitFor("widget SettingDialog", [](const QJsonObject& d) { return !isVisible(d); })));
        ASSERT_TRUE(fs::is_directory(folder)) << "the new download folder was not taken";
    }

    static void openDownloadPage(e2e::OrvaneProgram& orvane)
    {
        ASSERT_TRUE(orvane.request("click btnDownloadMgr")["ok"].toBool());
        ASSERT_TRUE(isVisible(orvane.waitFor("widget lstDownload/lblSpeed", isVisible)))
            << "the download page shows no row";
    }

    // The number of games "我的游戏" lists, once it has had a few seconds to fill. No
    // more than that: while a download runs, a longer look would see it finish.
    static int myGames(e2e::OrvaneProgram& orvane)
    {
        EXPECT_TRUE(orvane.request("click btnMyGame")["ok"].toBool());
        return orvane.waitFor("widget lstMyGame", [](const QJsonObject& list) {
            return isVisible(list) && list["count"].toInt() > 0;
        }, std::chrono::seconds(3))["count"].toInt();
    }
};

// Clearing the download list while a download is paused keeps that download, the only
// way left to resume it or to delete its partial file; across a restart too. Its
// removal then takes the partial file.
TEST_F(Downloads, ClearingTheListKeepsAPausedDownloadUntilItIsRemoved)
{
    const fs::path partial = home() / kLargeGameFolder / (std::string(kLargeGameFile) + ".cache");
    ASSERT_TRUE(service.misbehave({{"bytes_per_s", kSlowBytesPerSecond}}));
    {
        auto orvane = startProgram();
        ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kLargeGameName));
        orvane->waitFor("windows", [&](const QJsonObject&) { return sizeOf(partial) >= 1u << 20; });
        ASSERT_GE(sizeOf(partial), 1u << 20) << "no 1 MiB arrived";
        ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
        ASSERT_TRUE(orvane->request("click lstDownload/btnPause")["ok"].toBool());
        const auto paused = [](const QJsonObject& label) { return hasText(label, utf8("已暂停")); };
        ASSERT_TRUE(paused(orvane->waitFor("widget lstDownload/lblSpeed", paused))) << "the download did not pause";

        ASSERT_TRUE(orvane->request("click btnClear")["ok"].toBool());
        const auto asked = [](const QJsonObject& w) { return e2e::hasWindowTitled(w, utf8("提示")); };
        ASSERT_TRUE(asked(orvane->waitFor("windows", asked))) << "no question";
        orvane->waitFor("widget qt_msgbox_label", isVisible);
        orvane->screenshot("clear-question-with-a-paused-download");
        ASSERT_TRUE(orvane->request("click btnOk")["ok"].toBool());
        orvane->waitFor("windows", [](const QJsonObject& w) { return !e2e::hasWindowTitled(w, utf8("提示")); });
        orvane->screenshot("cleared-with-a-paused-download");
        ASSERT_TRUE(orvane->request("quit")["ok"].toBool());
        ASSERT_TRUE(orvane->process().waitForFinished(e2e::waitMs()));
    }
    ASSERT_TRUE(fs::exists(partial));

    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane)) << "the paused download left the list";
    EXPECT_EQ(orvane->widget("lstDownload")["count"].toInt(), 1) << "the paused download left the list";
    ASSERT_TRUE(orvane->request("click lstDownload/btnRemove")["ok"].toBool());
    const auto gone = [&](const QJsonObject&) { return !fs::exists(partial); };
    EXPECT_TRUE(gone(orvane->waitFor("windows", gone))) << "the partial file stayed";
}

enum class RunEnd { PausedThenQuit, PausedThenKilled, KilledWhileDownloading };

struct RestartCase {
    const char* label;
    RunEnd end;
};

class ResumeAfterRestart : public Downloads, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(ResumeAfterRestart, ContinuesFromThePartialFileAndFinishesOnlyWhenComplete)
{
    const RestartCase& c = GetParam();
    const bool paused = c.end != RunEnd::KilledWhileDownloading;
    const fs::path folder = home() / kLargeGameFolder;
    const fs::path partial = folder / (std::string(kLargeGameFile) + ".cache");
    ASSERT_TRUE(service.misbehave({{"bytes_per_s", kSlowBytesPerSecond}}));

    uint64_t kept = 0;
    {
        auto orvane = startProgram();
        ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kLargeGameName));
        orvane->waitFor("windows", [&](const QJsonObject&) { return sizeOf(partial) >= 2u << 20; });
        ASSERT_GE(sizeOf(partial), 2u << 20) << "no 2 MiB arrived";
        ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
        if (paused) {
            ASSERT_TRUE(orvane->request("click lstDownload/btnPause")["ok"].toBool());
            const QJsonObject state = orvane->waitFor("widget lstDownload/lblSpeed", [](const QJsonObject& label) {
                return hasText(label, utf8("已暂停"));
            });
            ASSERT_TRUE(hasText(state, utf8("已暂停"))) << state["text"].toString().toStdString();
            orvane->screenshot(QStringLiteral("restart-%1-paused").arg(c.label));
        }
        EXPECT_EQ(myGames(*orvane), 0) << "a game being downloaded is offered to play";

        if (c.end == RunEnd::PausedThenQuit) {
            ASSERT_TRUE(orvane->request("quit")["ok"].toBool());
            ASSERT_TRUE(orvane->process().waitForFinished(e2e::waitMs()));
            EXPECT_EQ(orvane->process().exitCode(), 0);
        } else {
            orvane->process().kill();
            ASSERT_TRUE(orvane->process().waitForFinished(e2e::waitMs()));
        }
        kept = sizeOf(partial);
    }
    ASSERT_GE(kept, 2u << 20);
    ASSERT_LT(kept, static_cast<uint64_t>(kLargeGameMiB) << 20);
    ASSERT_TRUE(service.misbehave({}));
    const int requestsBefore = rangesOf(service.downloads(), kLargeGamePath).size();

    auto orvane = startProgram();
    EXPECT_EQ(myGames(*orvane), 0) << "a game never downloaded is offered to play after the restart";
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
    EXPECT_TRUE(hasText(orvane->widget("lstDownload/lblSpeed"), utf8("已暂停")));
    EXPECT_TRUE(hasText(orvane->widget("lstDownload/btnPause"), utf8("恢复")));
    // As far as the partial file got; the total counts the game's emulator too, whose
    // stand-in is larger in a sanitizer build.
    const uint64_t total = sizeOf(dir / "demo/files/games" / kLargeGameFile);
    httplib::Client client(service.base);
    testsupport::waitAsLongAsTheTests(client);
    const auto emulator = client.Get(kLargeGameEmulatorPath);
    ASSERT_TRUE(emulator && emulator->status == 200) << kLargeGameEmulatorPath;
    const int shown = orvane->widget("lstDownload/pb")["text"].toString().chopped(1).toInt();
    EXPECT_GE(shown, static_cast<int>(kept * 100 / (total + emulator->body.size())));
    EXPECT_LE(shown, static_cast<int>(kept * 100 / total));
    orvane->screenshot(QStringLiteral("restart-%1-restored").arg(c.label));

    ASSERT_TRUE(orvane->request("click lstDownload/btnPause")["ok"].toBool());
    const QJsonObject done = orvane->waitFor("widget lstDownload/lblSpeed", [](const QJsonObject& label) {
        return hasText(label, utf8("下载成功"));
    });
    // Reported finished only with the whole file in place under its own name.
    const std::string arrived = testsupport::readFile(folder / kLargeGameFile);
    orvane->screenshot(QStringLiteral("restart-%1-resumed").arg(c.label));
    ASSERT_TRUE(hasText(done, utf8("下载成功"))) << done["text"].toString().toStdString();

    const QStringList ranges = rangesOf(service.downloads(), kLargeGamePath).mid(requestsBefore);
    EXPECT_EQ(ranges, QStringList{QStringLiteral("bytes=%1-").arg(kept)}) << "not resumed from the partial file";
    const auto whole = client.Get(std::string("/files") + kLargeGamePath);
    ASSERT_TRUE(whole && whole->status == 200);
    EXPECT_TRUE(arrived == whole->body) << arrived.size() << " of " << whole->body.size() << " bytes";
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_EQ(namesBelow(folder), std::vector<std::string>{kLargeGameFile}) << "a part was left behind";
    EXPECT_EQ(myGames(*orvane), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ResumeAfterRestart,
    ::testing::Values(RestartCase{"paused-quit", RunEnd::PausedThenQuit},
                      RestartCase{"paused-killed", RunEnd::PausedThenKilled},
                      RestartCase{"downloading-killed", RunEnd::KilledWhileDownloading}),
    [](const auto& info) {
        std::string name = info.param.label;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The program is asked to end while its worker checks a download's addresses with a
// service whose answers come a byte a second: it ends within seconds, and after a
// restart the download waits, paused, where it was (not failed for addresses that did
// not answer in time) and resumes to its end.
class QuitWhileCheckingAddresses : public Downloads, public ::testing::WithParamInterface<e2e::QuitWay> {};

TEST_P(QuitWhileCheckingAddresses, EndsWithinSecondsAndTheDownloadResumesAfterARestart)
{
    ASSERT_TRUE(service.misbehave({{"drip_paths", {{"/files/", 1000}}}}));
    {
        auto orvane = startProgram();
        ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kLargeGameName));
        ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
        const auto checking = [](const QJsonObject& label) { return hasText(label, utf8("准备下载")); };
        ASSERT_TRUE(checking(orvane->waitFor("widget lstDownload/lblSpeed", checking)));
        // The check's request is out; its answer takes minutes.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        orvane->screenshot(QStringLiteral("quit-while-checking-%1").arg(GetParam().name));

        ASSERT_NO_FATAL_FAILURE(e2e::quitWithinSeconds(*orvane, GetParam(), true));
    }
    EXPECT_TRUE(service.downloads().empty()) << "a transfer began: " << service.downloads().dump();
    ASSERT_TRUE(service.misbehave({}));

    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
    orvane->screenshot(QStringLiteral("quit-while-checking-%1-restored").arg(GetParam().name));
    EXPECT_EQ(orvane->widget("lstDownload/lblSpeed")["text"].toString(), utf8("已暂停"));
    ASSERT_EQ(orvane->widget("lstDownload/btnPause")["text"].toString(), utf8("恢复"));
    ASSERT_TRUE(orvane->request("click lstDownload/btnPause")["ok"].toBool());
    const QJsonObject done = orvane->waitFor("widget lstDownload/lblSpeed", [](const QJsonObject& label) {
        return hasText(label, utf8("下载成功"));
    });
    ASSERT_TRUE(hasText(done, utf8("下载成功"))) << done["text"].toString().toStdString();
    EXPECT_EQ(testsupport::readFile(home() / kLargeGameFolder / kLargeGameFile),
              service.fetch(std::string("/files") + kLargeGamePath));
}

INSTANTIATE_TEST_SUITE_P(Quits, QuitWhileCheckingAddresses, ::testing::ValuesIn(e2e::quitWays()),
                         [](const auto& info) { return std::string(info.param.name); });

// The question is on the screen, active, for a screenshot.
bool questionOnScreen(const QJsonObject& windows)
{
    return e2e::hasActiveWindowNamed(windows, "MessageBox");
}

// One way the user ends or restarts the program; `again`: the question was declined
// once, and the way is taken a second time.
struct EndWay {
    const char* name;
    std::function<void(e2e::OrvaneProgram&, bool again)> ask;
    bool restarts;
};

void PrintTo(const EndWay& way, std::ostream* out)
{
    *out << way.name;
}

class EndWhileDownloading : public Downloads, public ::testing::WithParamInterface<EndWay> {};

// Every way the user ends or restarts the program while a download runs asks first,
// saying that the download pauses and where it goes on. Enter (Cancel) keeps the
// program and the download running; OK ends it, and in the next run the download
// waits, paused, and resumes to its end.
TEST_P(EndWhileDownloading, AsksFirstAndTheDownloadWaitsPausedInTheNextRun)
{
    const EndWay& way = GetParam();
    const fs::path partial = home() / kLargeGameFolder / (std::string(kLargeGameFile) + ".cache");
    ASSERT_TRUE(service.misbehave({{"bytes_per_s", kSlowBytesPerSecond}}));
    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kLargeGameName));
    orvane->waitFor("windows", [&](const QJsonObject&) { return sizeOf(partial) >= 1u << 20; });
    ASSERT_GE(sizeOf(partial), 1u << 20) << "the download does not run";

    const auto asked = [](const QJsonObject& label) { return isVisible(label); };
    way.ask(*orvane, false);
    const QJsonObject question = orvane->waitFor("widget MessageBox/qt_msgbox_label", asked);
    orvane->waitFor("windows", questionOnScreen);
    orvane->screenshot(QStringLiteral("end-while-downloading-%1").arg(way.name));
    ASSERT_TRUE(asked(question)) << "nothing was asked";
    EXPECT_TRUE(question["text"].toString().contains(utf8("下载任务还未完成"))) << question["text"].toString().toStdString();
    ASSERT_TRUE(orvane->request("key Return")["ok"].toBool());
    EXPECT_FALSE(asked(orvane->waitFor("widget MessageBox/qt_msgbox_label", [](const QJsonObject& l) { return !isVisible(l); })));
    const uint64_t before = sizeOf(partial);
    EXPECT_FALSE(orvane->process().waitForFinished(2000)) << "Enter ended the program";
    EXPECT_GT(sizeOf(partial), before) << "the download stopped";

    way.ask(*orvane, true);
    ASSERT_TRUE(asked(orvane->waitFor("widget MessageBox/qt_msgbox_label", asked))) << "nothing was asked again";
    ASSERT_TRUE(orvane->request("click MessageBox/btnOk")["ok"].toBool());
    ASSERT_TRUE(orvane->process().waitForFinished(e2e::waitMs())) << "the program did not end";
    EXPECT_EQ(orvane->process().exitCode(), 0);
    ASSERT_TRUE(service.misbehave({}));
    if (way.restarts) {
        ASSERT_TRUE(orvane->attachToRestartedCopy()) << "no restarted copy answered";
        ASSERT_TRUE(isVisible(orvane->waitFor("widget pageFeatured", isVisible)));
    } else {
        orvane.reset();
        orvane = startProgram();
    }

    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
    orvane->screenshot(QStringLiteral("end-while-downloading-%1-next-run").arg(way.name));
    EXPECT_EQ(orvane->widget("lstDownload/lblSpeed")["text"].toString(), utf8("已暂停"));
    ASSERT_TRUE(orvane->request("click lstDownload/btnPause")["ok"].toBool());
    const QJsonObject done = orvane->waitFor("widget lstDownload/lblSpeed", [](const QJsonObject& label) {
        return hasText(label, utf8("下载成功"));
    });
    EXPECT_TRUE(hasText(done, utf8("下载成功"))) << done["text"].toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndWhileDownloading,
    ::testing::Values(
        EndWay{"close_button", [](e2e::OrvaneProgram& orvane, bool) { orvane.request("click tbCtrl/btnClose"); },
               false},
        EndWay{"tray_menu", [](e2e::OrvaneProgram& orvane, bool) { orvane.request(utf8("tray 退出")); }, false},
        EndWay{"theme_change",
               [](e2e::OrvaneProgram& orvane, bool again) {
                   if (!again)
                       ASSERT_TRUE(e2e::openFromAvatarMenu(orvane, "btnSetting", "rbThemeDark"));
                   orvane.request("click rbThemeDark");
               },
               true}),
    [](const auto& info) { return std::string(info.param.name); });

// A quit while the installer of a system module a game needs runs asks first, saying
// so. The stopped install is no failure: nothing says the download or the install
// failed, and in the next run the download waits, paused, and resumes to its end.
TEST_F(Downloads, AQuitWhileAModuleInstallsAsksAndIsNoFailure)
{
    QProcessEnvironment slowInstaller;
    slowInstaller.insert("ORVANE_STANDIN_INSTALL_SECONDS", "20");
    {
        auto orvane = startProgram(slowInstaller);
        ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kModuleGameName));
        const fs::path installs = dataDir() / "tmp/standin-installs.log";
        orvane->waitFor("windows", [&](const QJsonObject&) { return fs::exists(installs); });
        ASSERT_TRUE(fs::exists(installs)) << "the module's installer did not start";

        ASSERT_TRUE(orvane->request(utf8("tray 退出"))["ok"].toBool());
        const QJsonObject question = orvane->waitFor("widget MessageBox/qt_msgbox_label", isVisible);
        orvane->waitFor("windows", questionOnScreen);
        orvane->screenshot("quit-while-a-module-installs");
        ASSERT_TRUE(isVisible(question)) << "nothing was asked";
        EXPECT_TRUE(question["text"].toString().contains(utf8("所需的组件正在安装")))
            << question["text"].toString().toStdString();
        ASSERT_TRUE(orvane->request("click MessageBox/btnOk")["ok"].toBool());
        EXPECT_TRUE(orvane->process().waitForFinished(10000)) << "the program still ran 10 s after the quit";
        ASSERT_TRUE(orvane->process().state() == QProcess::NotRunning || orvane->process().waitForFinished(e2e::waitMs()));
        EXPECT_EQ(orvane->process().exitCode(), 0);
    }
    const std::string log = testsupport::readFilesInOrder(dataDir() / "logs");
    EXPECT_EQ(log.find("download fail."), std::string::npos) << log;
    EXPECT_EQ(log.find("install module"), std::string::npos) << log;

    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
    orvane->screenshot("quit-while-a-module-installs-next-run");
    EXPECT_EQ(orvane->widget("lstDownload/lblSpeed")["text"].toString(), utf8("已暂停"));
    ASSERT_TRUE(orvane->request("click lstDownload/btnPause")["ok"].toBool());
    const QJsonObject done = orvane->waitFor("widget lstDownload/lblSpeed", [](const QJsonObject& label) {
        return hasText(label, utf8("下载成功"));
    });
    EXPECT_TRUE(hasText(done, utf8("下载成功"))) << done["text"].toString().toStdString();
}

// A Windows program keeps the prefix's Wine server running, and the server is stuck:
// the get of a game waits for the check of its emulator's system module, which asked
// that server for the registry, and the quit (asked about the get under way) does not.
TEST_F(Downloads, QuitWhileTheModuleCheckWaitsForAStuckWineServerEndsWithinSeconds)
{
    const testsupport::FakeWineServer wine(home() / "wine", testsupport::FakeWineServer::kStuckScript);
    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kModuleGameName));
    ASSERT_TRUE(testsupport::waitFor([&wine] { return !wine.runs().empty(); })) << "no module check asked Wine";
    orvane->screenshot("quit-while-the-module-check-waits");
    ASSERT_NO_FATAL_FAILURE(e2e::quitWithinSeconds(*orvane, e2e::quitWays().front(), true));
}

// The service is found at other addresses in the next run (the demo service on other
// ports): the download stopped by SIGTERM resumes from the service where it is now and
// finishes with the game's emulator, instead of going to the addresses of the last run.
TEST_F(Downloads, ResumesFromTheServiceAtItsNewAddress)
{
    const fs::path folder = home() / kLargeGameFolder;
    const fs::path partial = folder / (std::string(kLargeGameFile) + ".cache");
    uint64_t kept = 0;
    {
        testsupport::DemoService earlier(dir / "demo-earlier");
        ASSERT_TRUE(earlier.misbehave({{"bytes_per_s", kSlowBytesPerSecond}}));
        e2e::OrvaneProgram orvane(home(), earlier, e2e::screenshotFolder());
        ASSERT_TRUE(orvane.start()) << "the program did not offer its automation socket";
        ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
        ASSERT_NO_FATAL_FAILURE(getGame(orvane, kLargeGameName));
        orvane.waitFor("windows", [&](const QJsonObject&) { return sizeOf(partial) >= 2u << 20; });
        ASSERT_GE(sizeOf(partial), 2u << 20) << "no 2 MiB arrived";
        orvane.process().terminate();
        ASSERT_TRUE(orvane.process().waitForFinished(e2e::waitMs()));
        EXPECT_EQ(orvane.process().exitCode(), 0);
        kept = sizeOf(partial);
    }
    ASSERT_LT(kept, static_cast<uint64_t>(kLargeGameMiB) << 20);

    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
    ASSERT_TRUE(hasText(orvane->widget("lstDownload/btnPause"), utf8("恢复")));
    ASSERT_TRUE(orvane->request("click lstDownload/btnPause")["ok"].toBool());
    const QJsonObject done = orvane->waitFor("widget lstDownload/lblSpeed", [](const QJsonObject& label) {
        return hasText(label, utf8("下载成功"));
    });
    orvane->screenshot("resumed-from-the-moved-service");
    ASSERT_TRUE(hasText(done, utf8("下载成功"))) << done["text"].toString().toStdString();
    EXPECT_EQ(rangesOf(service.downloads(), kLargeGamePath), QStringList{QStringLiteral("bytes=%1-").arg(kept)})
        << "not resumed from the partial file";
    EXPECT_EQ(testsupport::readFile(folder / kLargeGameFile), service.fetch(std::string("/files") + kLargeGamePath));
    EXPECT_EQ(myGames(*orvane), 1);
}

enum class Failure {
    DiskFull,           // where the large game's partial file goes
    ModuleNotInstalled, // the installer of a PS2 game's system module leaves no entry
};

// Whether the service was asked for the picture.
bool pictureAsked(const testsupport::DemoService& service, const std::string& path)
{
    const nlohmann::json asked = service.pictures();
    return std::any_of(asked.begin(), asked.end(),
                       [&path](const nlohmann::json& request) { return request.value("path", "") == path; });
}

// The catalogue of the last run gave its covers as whole addresses, which the library
// keeps (the game's cover, the download list's picture); the service is found at other
// addresses in this run, and the picture cache was emptied meanwhile (as it is when
// due). The download list's picture and the cover in "我的游戏" come from the service
// where it is now: no picture fails, none is asked of the addresses of the last run,
// which no longer answer.
TEST_F(Downloads, ShowsThePicturesFromTheServiceAtItsNewAddress)
{
    const std::string cover = "/images/cover/1000002.png"; // of kSmallGameName
    {
        testsupport::DemoService earlier(dir / "demo-earlier");
        ASSERT_TRUE(earlier.misbehave({{"replace", {{"icon", earlier.base + cover}}}}));
        e2e::OrvaneProgram orvane(home(), earlier, e2e::screenshotFolder());
        ASSERT_TRUE(orvane.start()) << "the program did not offer its automation socket";
        ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
        ASSERT_NO_FATAL_FAILURE(getGame(orvane, kSmallGameName));
        ASSERT_NO_FATAL_FAILURE(openDownloadPage(orvane));
        const QJsonObject done = orvane.waitFor("widget lstDownload/lblSpeed", [](const QJsonObject& label) {
            return hasText(label, utf8("下载成功"));
        });
        ASSERT_TRUE(hasText(done, utf8("下载成功"))) << done["text"].toString().toStdString();
        ASSERT_TRUE(orvane.request("quit")["ok"].toBool());
        ASSERT_TRUE(orvane.process().waitForFinished(e2e::waitMs()));
    }
    fs::remove_all(home() / ".cache/QtPixmillCaches");
    const auto failedPictures = [this] {
        const std::string log = testsupport::readFilesInOrder(dataDir() / "logs");
        std::vector<std::string> failed;
        for (size_t at = log.find("pixmill http request error"); at != std::string::npos;
             at = log.find("pixmill http request error", at + 1))
            failed.push_back(log.substr(at, log.find('\n', at) - at));
        return failed;
    };
    const auto settle = [](e2e::OrvaneProgram& program) {
        program.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(1000));
    };
    const size_t failedInTheLastRun = failedPictures().size();

    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
    orvane->waitFor("windows", [&](const QJsonObject&) { return pictureAsked(service, cover); });
    settle(*orvane);
    orvane->screenshot("download-picture-from-the-moved-service");
    EXPECT_TRUE(pictureAsked(service, cover)) << "the download list's picture was not asked of the service";
    EXPECT_EQ(failedPictures().size(), failedInTheLastRun) << failedPictures().back();

    EXPECT_EQ(myGames(*orvane), 1);
    settle(*orvane);
    orvane->screenshot("cover-from-the-moved-service");
    EXPECT_EQ(failedPictures().size(), failedInTheLastRun) << failedPictures().back();
}

struct LookCase {
    const char* label;
    Failure failure;
    const char* settings;
    const char* cause;  // the row's state text; "<prefix>" stands for the Wine prefix
    const char* retry;  // its button
};

class FailureSeenLater : public Downloads, public ::testing::WithParamInterface<LookCase> {};

// A download fails (the disk is full where its partial file goes, or the installer of a
// system module ends without installing it) before the user has opened the download
// page, as is usual: the page opened afterwards shows the failure with its cause (for
// a module, which one) and offers to retry, in either theme and language.
TEST_P(FailureSeenLater, ShowsItsCauseOnTheDownloadPage)
{
    const LookCase& c = GetParam();
    writeSettings(c.settings);
    const char* game = kPs2GameName;
    if (c.failure == Failure::DiskFull) {
        game = kLargeGameName;
        const fs::path folder = home() / kLargeGameFolder;
        fs::create_directories(folder);
        fs::create_symlink("/dev/full", folder / (std::string(kLargeGameFile) + ".cache"));
    } else {
        ASSERT_TRUE(service.misbehave({{"replace", {{"reg_name", "Never Installed Runtime"}}}}));
    }

    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(getGame(*orvane, game));
    const auto failed = [this](const QJsonObject&) {
        return testsupport::readFilesInOrder(dataDir() / "logs").find("download fail. task id") != std::string::npos;
    };
    ASSERT_TRUE(failed(orvane->waitFor("windows", failed))) << "the download did not fail";
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));

    const QJsonObject state = orvane->widget("lstDownload/lblSpeed");
    const QJsonObject retry = orvane->widget("lstDownload/btnPause");
    orvane->waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::seconds(1)); // the page repaints
    orvane->screenshot(QStringLiteral("failure-seen-later-%1").arg(c.label));
    QString cause = utf8(c.cause);
    cause.replace("<prefix>", QString::fromStdString((home() / "wine").string()));
    cause.replace("<partial>", QString::fromStdString((home() / kLargeGameFolder / kLargeGameFile).string() + ".cache"));
    EXPECT_EQ(state["text"].toString(), cause);
    EXPECT_EQ(retry["text"].toString(), utf8(c.retry));
    EXPECT_TRUE(retry["enabled"].toBool());
}

constexpr const char* kModuleNotInstalled = "组件【Visual C++ 2010】的安装程序已结束，但 Wine 前缀 <prefix> 中没有该组件";

INSTANTIATE_TEST_SUITE_P(
    Looks, FailureSeenLater,
    ::testing::Values(
        LookCase{"light", Failure::DiskFull, "Theme=1\nNextLang=1\n", "磁盘空间不足：<partial>", "重试"},
        LookCase{"dark", Failure::DiskFull, "Theme=2\nNextLang=1\n", "磁盘空间不足：<partial>", "重试"},
        LookCase{"english", Failure::DiskFull, "Theme=1\nNextLang=2\n", "No space left on the disk: <partial>", "Retry"},
        LookCase{"module_light", Failure::ModuleNotInstalled, "Theme=1\nNextLang=1\n", kModuleNotInstalled, "重试"},
        LookCase{"module_dark", Failure::ModuleNotInstalled, "Theme=2\nNextLang=1\n", kModuleNotInstalled, "重试"},
        LookCase{"module_english", Failure::ModuleNotInstalled, "Theme=1\nNextLang=2\n",
                 "The installer of the component “Visual C++ 2010” ended, but the component is not in the Wine "
                 "prefix <prefix>",
                 "Retry"}),
    [](const auto& info) { return std::string(info.param.label); });

// The catalogue gives a digest that is no MD5 (a checksum of another kind): the
// download is not checked against it and arrives, rather than failing its check at
// every retry.
TEST_F(Downloads, ADigestThatIsNoMd5DoesNotFailTheDownload)
{
    ASSERT_TRUE(service.misbehave({{"replace", {{"filemd5", "crc32:1c291ca3"}}}}));
    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kSmallGameName));
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
    const auto ended = [](const QJsonObject& label) {
        return hasText(label, utf8("下载成功")) || hasText(label, utf8("文件校验失败"));
    };
    const QJsonObject state = orvane->waitFor("widget lstDownload/lblSpeed", ended);
    EXPECT_EQ(state["text"].toString(), utf8("下载成功"));
}

// A failure keeps its cause, not the words it was told in: a download that failed while
// the window spoke English is told in Chinese once the window speaks Chinese, on its
// row and on the retry's toast.
TEST_F(Downloads, AFailureIsToldInTheLanguageOfTheWindowThatShowsIt)
{
    const fs::path folder = home() / kLargeGameFolder;
    fs::create_directories(folder);
    const fs::path partial = folder / (std::string(kLargeGameFile) + ".cache");
    fs::create_symlink("/dev/full", partial);
    const QString where = QString::fromStdString(partial.string());
    const auto failed = [this](const QJsonObject&) {
        return testsupport::readFilesInOrder(dataDir() / "logs").find("download fail. task id") != std::string::npos;
    };
    writeSettings("NextLang=2\n");
    {
        auto orvane = startProgram();
        ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kLargeGameName));
        ASSERT_TRUE(failed(orvane->waitFor("windows", failed))) << "the download did not fail";
        ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
        EXPECT_EQ(orvane->widget("lstDownload/lblSpeed")["text"].toString(), "No space left on the disk: " + where);
        ASSERT_TRUE(orvane->request("quit")["ok"].toBool());
        ASSERT_TRUE(orvane->process().waitForFinished(e2e::waitMs()));
    }

    writeSettings("NextLang=1\n");
    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
    orvane->screenshot("failure-told-in-the-next-language");
    EXPECT_EQ(orvane->widget("lstDownload/lblSpeed")["text"].toString(), utf8("磁盘空间不足：") + where);
    // The toast of the retry's failure, away from its row, names the game as well, as
    // its row does (by the name it was got under, here the English one).
    const QString game = orvane->widget("lstDownload/lblName")["text"].toString();
    EXPECT_EQ(game, "Mecha Commando");
    ASSERT_TRUE(orvane->request("click lstDownload/btnPause")["ok"].toBool());
    const QJsonObject toast = orvane->waitFor("widget QtToast", isVisible);
    orvane->waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(800)); // it slides in
    orvane->screenshot("failure-toast-names-the-game");
    EXPECT_EQ(toast["text"].toString(), utf8("“%1”下载失败。磁盘空间不足：%2").arg(game, where));
}

// A download folder in which the download cannot make its file (here a folder stands
// where the partial file goes): the row and the toast name the file and the system's
// reason, the toast the game too.
TEST_F(Downloads, AFileTheDownloadCannotMakeIsNamedWithTheReason)
{
    const fs::path partial = home() / "Games" / kSmallGameFolder / "1000002.zip.cache";
    fs::create_directories(partial / "notes");
    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kSmallGameName));
    const auto told = [](const QJsonObject& toast) { return isVisible(toast) && toast["text"].toString().contains(utf8("下载失败")); };
    const QJsonObject toast = orvane->waitFor("widget QtToast", told);
    orvane->waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(800)); // it slides in
    orvane->screenshot("download-cannot-make-its-file");
    const QString reason = utf8("无法创建下载文件（同一位置有一个同名的文件夹）：%1").arg(QString::fromStdString(partial.string()));
    EXPECT_EQ(toast["text"].toString(), utf8("“%1”下载失败。%2").arg(utf8(kSmallGameName), reason));
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
    EXPECT_EQ(orvane->widget("lstDownload/lblSpeed")["text"].toString(), reason);
    orvane->screenshot("download-cannot-make-its-file-row");
}

// The user removes a game on the download page while it unpacks (a large game takes
// a while): the unpacking stops, nothing of the game is left, and the game is not
// among the user's games, then or after a restart.
TEST_F(Downloads, GameRemovedWhileItUnpacksIsNotInstalled)
{
    // The game's archive as the service serves it: a disc image that takes seconds
    // to unpack.
    dir.write(fs::path("demo/files") / kUnpackedGameFile,
              makeRawZip({{"game.cue", "FILE \"game.bin\" BINARY\n"},
                          {"game.bin", randomBytes(24u << 20), 0100644, true, false, true}}));
    const fs::path folder = home() / kUnpackedGameFolder;
    {
        auto orvane = startProgram();
        ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kUnpackedGameName));
        ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
        const auto unpacking = [](const QJsonObject& label) { return hasText(label, utf8("解压中")); };
        ASSERT_TRUE(unpacking(orvane->waitFor("widget lstDownload/lblSpeed", unpacking)))
            << "the game did not unpack: " << orvane->widget("lstDownload/lblSpeed")["text"].toString().toStdString();
        orvane->screenshot("removed-while-unpacking-before");

        ASSERT_TRUE(orvane->request("click lstDownload/btnRemove")["ok"].toBool());
        const auto ended = [this](const QJsonObject&) {
            return testsupport::readFilesInOrder(dataDir() / "logs").find("status:REMOVED") != std::string::npos;
        };
        ASSERT_TRUE(ended(orvane->waitFor("windows", ended))) << "the removed task did not end";
        EXPECT_EQ(orvane->widget("lstDownload")["count"].toInt(), 0);
        orvane->screenshot("removed-while-unpacking-after");
        EXPECT_EQ(myGames(*orvane), 0) << "the removed game is offered to play";
        // What the task wrote goes on the removal thread, after the row.
        const auto emptied = [&folder](const QJsonObject&) { return namesBelow(folder).empty(); };
        EXPECT_TRUE(emptied(orvane->waitFor("windows", emptied))) << "files of the removed game were left";
        ASSERT_TRUE(orvane->request("quit")["ok"].toBool());
        ASSERT_TRUE(orvane->process().waitForFinished(e2e::waitMs()));
    }
    auto orvane = startProgram();
    EXPECT_EQ(myGames(*orvane), 0) << "the removed game is offered to play after a restart";
}

bool isUnpackTemporary(const std::string& name)
{
    return fs::path(name).filename().string().rfind(".orvane-unpack-", 0) == 0;
}

// 90 Chinese characters: a legal name on Windows, too long for a Linux file system.
std::string nameTooLongForLinux()
{
    std::string name;
    for (int i = 0; i < 90; ++i)
        name += "长";
    return name;
}

struct UnpackedCase {
    const char* label;
    std::vector<RawZipEntry> entries;
};

class UnpackedGame : public Downloads, public ::testing::WithParamInterface<UnpackedCase> {};

// A game archive whose files Windows takes as they are: every file arrives, also one
// named like the archive itself (it takes the archive's place) and one whose name is
// too long for the file system (cut to fit, its extension kept).
TEST_P(UnpackedGame, ArrivesWithEveryFile)
{
    const UnpackedCase& c = GetParam();
    dir.write(fs::path("demo/files") / kUnpackedGameFile, makeRawZip(c.entries));
    const fs::path folder = home() / kUnpackedGameFolder;
    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kUnpackedGameName));
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
    const QJsonObject done = orvane->waitFor("widget lstDownload/lblSpeed", [](const QJsonObject& label) {
        return hasText(label, utf8("下载成功")) || label["text"].toString().contains(utf8("失败"));
    });
    orvane->screenshot(QStringLiteral("unpacked-game-%1").arg(c.label));
    ASSERT_TRUE(hasText(done, utf8("下载成功"))) << done["text"].toString().toStdString();

    const std::vector<std::string> names = namesBelow(folder);
    ASSERT_EQ(names.size(), c.entries.size()) << ::testing::PrintToString(names);
    for (const RawZipEntry& entry : c.entries) {
        const std::string stem = fs::path(entry.name).stem().string().substr(0, 60);
        const auto arrived = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
            return name.rfind(stem, 0) == 0 && fs::path(name).extension() == fs::path(entry.name).extension();
        });
        ASSERT_NE(arrived, names.end()) << entry.name << " is missing";
        EXPECT_LE(arrived->size(), 255u);
        EXPECT_EQ(testsupport::readFile(folder / *arrived), entry.data) << entry.name;
    }
    EXPECT_EQ(myGames(*orvane), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Archives, UnpackedGame,
    ::testing::Values(UnpackedCase{"entry_named_like_the_archive",
                                   {{"game.cue", "FILE \"1000019.zip\" BINARY\n"}, {"1000019.zip", "the disc"}}},
                      UnpackedCase{"name_too_long_for_linux",
                                   {{"game.cue", "cue"}, {nameTooLongForLinux() + ".bin", "the disc"}}}),
    [](const auto& info) { return std::string(info.param.label); });

// The end record of an archive without a comment, counting that many entries.
std::string countingEntries(std::string zip, uint16_t count)
{
    for (const size_t at : {zip.size() - 14, zip.size() - 12}) {
        zip[at] = static_cast<char>(count & 0xFF);
        zip[at + 1] = static_cast<char>(count >> 8);
    }
    return zip;
}

struct DamagedCase {
    const char* label;
    std::string archive;
    const char* told;
    const char* settings = ""; // the window's language
};

class DamagedGameArchive : public Downloads, public ::testing::WithParamInterface<DamagedCase> {};

// The service serves a game whose archive would unpack to nothing, to part of the game,
// or to two files of one name: the download fails with the damage in words, in the
// window's language, nothing of the archive is placed, and the game is not among the
// user's games.
TEST_P(DamagedGameArchive, IsToldAndNotInstalled)
{
    const DamagedCase& c = GetParam();
    writeSettings(c.settings);
    dir.write(fs::path("demo/files") / kUnpackedGameFile, c.archive);
    const fs::path folder = home() / kUnpackedGameFolder;
    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kUnpackedGameName));
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
    const QJsonObject done = orvane->waitFor("widget lstDownload/lblSpeed", [](const QJsonObject& label) {
        return hasText(label, utf8("下载成功")) || hasText(label, "Downloaded") || label["text"].toString().contains(utf8("失败"))
            || label["text"].toString().contains("failed");
    });
    orvane->screenshot(QStringLiteral("damaged-game-archive-%1").arg(c.label));
    EXPECT_EQ(done["text"].toString(), utf8(c.told));
    EXPECT_EQ(namesBelow(folder), std::vector<std::string>{"1000019.zip"}) << "the archive's entries were placed";
    EXPECT_EQ(myGames(*orvane), 0) << "the damaged game is offered to play";
}

INSTANTIATE_TEST_SUITE_P(
    Archives, DamagedGameArchive,
    ::testing::Values(
        DamagedCase{"no_entries", makeRawZip({}), "解压缩失败：压缩包已损坏，其中没有任何文件"},
        DamagedCase{"no_entries_english", makeRawZip({}), "Unpacking failed: the archive is damaged: it holds no file",
                    "NextLang=2\n"},
        DamagedCase{"end_record_counting_more",
                    countingEntries(makeRawZip({{"game.cue", "cue"}, {"game.bin", "the disc"}}), 3),
                    "解压缩失败：压缩包已损坏或不完整"},
        DamagedCase{"nul_in_a_name",
                    makeRawZip({{"game.cue", "cue"}, {std::string("ok\0../../game.bin", 18), "the disc"}}),
                    "解压缩失败：压缩包中有无法识别的文件名"},
        DamagedCase{"names_differing_in_case",
                    makeRawZip({{"game.cue", "cue"}, {"GAME.BIN", "one disc"}, {"game.bin", "another disc"}}),
                    "解压缩失败：压缩包已损坏，其中不止一项名为“game.bin”"}),
    [](const auto& info) { return std::string(info.param.label); });

enum class AfterRestart { Removed, Resumed };

struct CutOffCase {
    const char* label;
    AfterRestart then;
    // Killed once the unpacking gives its files their names (some of thousands already
    // have theirs); else while it writes the disc image under a temporary name.
    bool whileNaming = false;
};

class UnpackingCutOff : public Downloads, public ::testing::WithParamInterface<CutOffCase> {};

// The program is ended (killed) while it unpacks a game and started again: the row
// waits, paused. Removed then, it takes every file the download made, the archive and
// the half-unpacked temporary files included; resumed, the game arrives whole with
// nothing of the cut-off unpacking left.
TEST_P(UnpackingCutOff, LeavesNothingBehindAfterARestart)
{
    const CutOffCase& c = GetParam();
    const std::string disc = randomBytes(24u << 20);
    std::vector<RawZipEntry> entries{{"game.cue", "FILE \"game.bin\" BINARY\n"},
                                     {"game.bin", disc, 0100644, true, false, !c.whileNaming}};
    for (int i = 0; c.whileNaming && i < 30000; ++i)
        entries.push_back({"tracks/" + std::to_string(i % 30) + "/" + std::to_string(i) + ".dat", "t"});
    dir.write(fs::path("demo/files") / kUnpackedGameFile, makeRawZip(entries));
    const fs::path folder = home() / kUnpackedGameFolder;
    const auto halfUnpacked = [&](const QJsonObject&) {
        std::error_code error;
        if (c.whileNaming)
            return fs::exists(folder / "game.cue", error);
        for (const std::string& name : namesBelow(folder)) {
            if (isUnpackTemporary(name) && sizeOf(folder / name) > (1u << 20))
                return true;
        }
        return false;
    };
    {
        auto orvane = startProgram();
        ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kUnpackedGameName));
        ASSERT_TRUE(halfUnpacked(orvane->waitFor("windows", halfUnpacked))) << ::testing::PrintToString(namesBelow(folder));
        orvane->process().kill();
        ASSERT_TRUE(orvane->process().waitForFinished(e2e::waitMs()));
    }
    ASSERT_TRUE(fs::exists(folder / "1000019.zip"));
    if (c.whileNaming)
        ASSERT_FALSE(fs::exists(folder / "tracks/29/29999.dat")) << "the kill came after the unpacking had ended";

    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
    EXPECT_TRUE(hasText(orvane->widget("lstDownload/lblSpeed"), utf8("已暂停")));
    if (c.then == AfterRestart::Removed) {
        ASSERT_TRUE(orvane->request("click lstDownload/btnRemove")["ok"].toBool());
        const auto gone = [](const QJsonObject& list) { return list["count"].toInt() == 0; };
        ASSERT_TRUE(gone(orvane->waitFor("widget lstDownload", gone))) << "the row stayed";
        orvane->screenshot(QStringLiteral("cut-off-unpacking-%1").arg(c.label));
        // The files go on the removal thread, after the row.
        const auto emptied = [&](const QJsonObject&) { return namesBelow(folder).empty(); };
        orvane->waitFor("windows", emptied);
        EXPECT_EQ(namesBelow(folder), std::vector<std::string>{}) << "files of the removed download were left";
        EXPECT_EQ(myGames(*orvane), 0);
        return;
    }
    ASSERT_TRUE(orvane->request("click lstDownload/btnPause")["ok"].toBool());
    const QJsonObject done = orvane->waitFor("widget lstDownload/lblSpeed", [](const QJsonObject& label) {
        return hasText(label, utf8("下载成功"));
    });
    orvane->screenshot("cut-off-unpacking-resumed");
    ASSERT_TRUE(hasText(done, utf8("下载成功"))) << done["text"].toString().toStdString();
    EXPECT_EQ(namesBelow(folder), (std::vector<std::string>{"game.bin", "game.cue"}));
    EXPECT_TRUE(testsupport::readFile(folder / "game.bin") == disc);
    EXPECT_EQ(myGames(*orvane), 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, UnpackingCutOff,
                         ::testing::Values(CutOffCase{"removed", AfterRestart::Removed},
                                           CutOffCase{"removed_while_naming", AfterRestart::Removed, true},
                                           CutOffCase{"resumed", AfterRestart::Resumed}),
                         [](const auto& info) { return std::string(info.param.label); });

enum class Writing { Transfer, Unpacking };

struct SizeLimitCase {
    const char* label;
    Writing writing;
};

class FileSizeLimit : public Downloads, public ::testing::WithParamInterface<SizeLimitCase> {};

// The program runs under a limit on the size of the files it writes (ulimit -f), and
// a download goes past it: in its transfer (a 12 MiB game) or in its unpacking (a
// disc image of 64 MiB). The download fails with the cause in words, the program
// goes on, and nothing half-written of the unpacking is left.
TEST_P(FileSizeLimit, FailsTheDownloadInWordsAndTheProgramGoesOn)
{
    const SizeLimitCase& c = GetParam();
    constexpr int kLimitBlocks = 16384;  // 8 MiB in the shell's 512-byte blocks
    const char* game = kLargeGameName;
    fs::path folder = home() / kLargeGameFolder;
    if (c.writing == Writing::Unpacking) {
        game = kUnpackedGameName;
        folder = home() / kUnpackedGameFolder;
        dir.write(fs::path("demo/files") / kUnpackedGameFile,
                  makeRawZip({{"game.cue", "cue"}, {"game.bin", std::string(64u << 20, '\0'), 0100644, true, false,
                                                    true}}));
    }
    const fs::path launcher = dir.write("limited-orvane.sh", "#!/bin/sh\nulimit -f " + std::to_string(kLimitBlocks)
                                                                  + "\nexec '" + QCoreApplication::applicationDirPath().toStdString()
                                                                  + "/orvane'\n");
    fs::permissions(launcher, fs::perms::owner_all);
    e2e::OrvaneProgram orvane(home(), service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start({}, QString::fromStdString(launcher.string())));
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));

    ASSERT_NO_FATAL_FAILURE(getGame(orvane, game));
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(orvane));
    // The cause, then the file it met, below the game's folder.
    const QString words = utf8("文件超过了系统允许的大小：") + QString::fromStdString(folder.string()) + '/';
    const QJsonObject failed = orvane.waitFor("widget lstDownload/lblSpeed", [&words](const QJsonObject& label) {
        return label["text"].toString().startsWith(words);
    });
    orvane.screenshot(QStringLiteral("file-size-limit-%1").arg(c.label));
    EXPECT_EQ(orvane.process().state(), QProcess::Running) << "the program ended";
    EXPECT_TRUE(failed["text"].toString().startsWith(words)) << failed["text"].toString().toStdString();
    for (const std::string& name : namesBelow(folder))
        EXPECT_FALSE(isUnpackTemporary(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Writes, FileSizeLimit,
                         ::testing::Values(SizeLimitCase{"transfer", Writing::Transfer},
                                           SizeLimitCase{"unpacking", Writing::Unpacking}),
                         [](const auto& info) { return std::string(info.param.label); });

// The service's transfers send a gibibyte more than the size its answers to the size
// checks state, without a length: each stops at the announced size and says why, and
// no partial file is left larger than that (none is left at all).
TEST_F(Downloads, ATransferPastItsAnnouncedSizeStopsThereAndSaysWhy)
{
    ASSERT_TRUE(service.misbehave({{"oversized_files", size_t(1) << 30}}));
    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kSmallGameName));
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
    const auto stopped = [](const QJsonObject& label) {
        return label["text"].toString().contains(utf8("超出了它告知的文件大小"));
    };
    const QJsonObject failed = orvane->waitFor("widget lstDownload/lblSpeed", stopped);
    orvane->screenshot("transfer-past-its-size");
    EXPECT_TRUE(stopped(failed)) << failed["text"].toString().toStdString();
    for (const auto& entry : fs::recursive_directory_iterator(home()))
        EXPECT_NE(entry.path().extension(), ".cache") << entry.path();
}

// The download folder changes while the search page shows a game: the game got from
// that page afterwards lands in the new folder and plays from there.
TEST_F(Downloads, GetAfterTheDownloadFolderChangedGoesToTheNewFolder)
{
    const fs::path moved = home() / "New Games";
    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(searchGame(*orvane, kSmallGameName));
    ASSERT_NO_FATAL_FAILURE(changeDownloadFolder(*orvane, moved));

    ASSERT_NO_FATAL_FAILURE(getFoundGame(*orvane));
    const auto playable = [](const QJsonObject& button) { return hasText(button, utf8("启动")); };
    ASSERT_TRUE(playable(orvane->waitFor("widget lstClassfy/btnDownload", playable))) << "the game did not arrive";
    orvane->screenshot("get-after-folder-change");
    EXPECT_TRUE(fs::is_directory(moved / kSmallGameFolder)) << "the game is not in the new download folder";
    EXPECT_FALSE(fs::exists(home() / "Games" / kSmallGameFolder)) << "the game went to the old download folder";
    EXPECT_EQ(myGames(*orvane), 1);
}

// The download's row is removed and the download folder changes after a game was got:
// removing the game from "我的游戏" deletes what the program fetched into the earlier
// folder, and says so once.
TEST_F(Downloads, RemovalAfterTheDownloadFolderChangedDeletesTheProgramsOwnDownload)
{
    const fs::path folder = home() / "Games" / kSmallGameFolder;
    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kSmallGameName));
    const auto playable = [](const QJsonObject& button) { return hasText(button, utf8("启动")); };
    ASSERT_TRUE(playable(orvane->waitFor("widget lstClassfy/btnDownload", playable))) << "the game did not arrive";
    ASSERT_TRUE(fs::is_directory(folder));
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
    ASSERT_TRUE(orvane->request("click lstDownload/btnRemove")["ok"].toBool());
    const auto noRow = [](const QJsonObject& list) { return list["count"].toInt() == 0; };
    ASSERT_TRUE(noRow(orvane->waitFor("widget lstDownload", noRow))) << "the download's row stayed";
    ASSERT_NO_FATAL_FAILURE(changeDownloadFolder(*orvane, home() / "New Games"));
    ASSERT_EQ(myGames(*orvane), 1);

    ASSERT_TRUE(e2e::removeFirstLibraryTile(*orvane));
    const auto told = [](const QJsonObject& toast) {
        const QString text = toast["text"].toString();
        return isVisible(toast) && (text == utf8("删除成功") || text.contains(utf8("已保留")));
    };
    const QJsonObject toast = orvane->waitFor("widget QtToast", told);
    orvane->screenshot("removed-after-folder-change");
    EXPECT_EQ(toast["text"].toString().toStdString(), "删除成功");
    EXPECT_FALSE(fs::exists(folder)) << "the game's own download stayed";
    EXPECT_TRUE(fs::is_directory(home() / "Games")) << "the earlier download folder went too";
    const std::string log = testsupport::readFilesInOrder(dataDir() / "logs");
    EXPECT_EQ(log.find("已保留"), std::string::npos) << log;
}

// A download fails (no room for its partial file): a rescan of the game folders does
// not take it for a playable game, and after a restart its row still offers the
// retry, which finishes it once there is room.
TEST_F(Downloads, AFailedDownloadStaysRetryableThroughARescanAndARestart)
{
    const fs::path folder = home() / kLargeGameFolder;
    const fs::path partial = folder / (std::string(kLargeGameFile) + ".cache");
    fs::create_directories(folder);
    fs::create_symlink("/dev/full", partial);
    const auto logged = [this](const std::string& text) {
        return [this, text](const QJsonObject&) {
            return testsupport::readFilesInOrder(dataDir() / "logs").find(text) != std::string::npos;
        };
    };
    {
        auto orvane = startProgram();
        ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kLargeGameName, true));
        ASSERT_TRUE(logged("download fail. task id")(orvane->waitFor("windows", logged("download fail. task id"))))
            << "the download did not fail";
        ASSERT_TRUE(orvane->request("click btnMyGame")["ok"].toBool());
        // The page's first showing renames its games before the scan may start.
        const auto ready = [](const QJsonObject& button) { return isVisible(button) && button["enabled"].toBool(); };
        ASSERT_TRUE(ready(orvane->waitFor("widget btnScan", ready)));
        ASSERT_TRUE(orvane->request("click btnScan")["ok"].toBool());
        ASSERT_TRUE(logged("rescan done")(orvane->waitFor("windows", logged("rescan done")))) << "the rescan did not end";
        EXPECT_EQ(myGames(*orvane), 0) << "the rescan offers a game whose download failed to play";
        orvane->screenshot("failed-download-after-rescan");
        ASSERT_TRUE(orvane->request("quit")["ok"].toBool());
        ASSERT_TRUE(orvane->process().waitForFinished(e2e::waitMs()));
    }
    // The user made room.
    fs::remove(partial);

    auto orvane = startProgram();
    EXPECT_EQ(myGames(*orvane), 0);
    ASSERT_NO_FATAL_FAILURE(openDownloadPage(*orvane));
    const QJsonObject retry = orvane->widget("lstDownload/btnPause");
    orvane->screenshot("failed-download-after-restart");
    EXPECT_EQ(retry["text"].toString(), utf8("重试")) << "the failed download cannot be retried";
    ASSERT_TRUE(orvane->request("click lstDownload/btnPause")["ok"].toBool());
    const QJsonObject done = orvane->waitFor("widget lstDownload/lblSpeed", [](const QJsonObject& label) {
        return hasText(label, utf8("下载成功"));
    });
    EXPECT_TRUE(hasText(done, utf8("下载成功"))) << done["text"].toString().toStdString();
    EXPECT_EQ(myGames(*orvane), 1);
}

// A system module whose uninstall entry went while the program runs (the user removed
// it): the next start of the game fetches and installs it again, then the game runs.
TEST_F(Downloads, SystemModuleRemovedMeanwhileIsFetchedAgainBeforeTheGameStarts)
{
    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kModuleGameName));
    const auto launchable = [](const QJsonObject& button) { return hasText(button, utf8("启动")); };
    ASSERT_TRUE(launchable(orvane->waitFor("widget lstClassfy/btnDownload", launchable)))
        << "the game, its emulator and its module did not arrive";
    const fs::path runs = dataDir() / "Emulator/DC/StandinDC/standin-run.json";
    const auto played = [&](size_t times) {
        return [&runs, times](const QJsonObject&) {
            return QJsonDocument::fromJson(QByteArray::fromStdString(testsupport::readFile(runs))).array().size() ==
                   static_cast<qsizetype>(times);
        };
    };
    ASSERT_TRUE(orvane->request("click lstClassfy/btnDownload")["ok"].toBool());
    ASSERT_TRUE(played(1)(orvane->waitFor("windows", played(1)))) << "the game did not start";

    const fs::path registry = home() / "wine/system.reg";
    ASSERT_TRUE(fs::exists(registry)) << "the module's installer left no uninstall entry";
    fs::remove(registry);
    ASSERT_TRUE(orvane->request("click lstClassfy/btnDownload")["ok"].toBool());
    const auto repaired = [&](const QJsonObject& button) { return fs::exists(registry) && launchable(button); };
    ASSERT_TRUE(repaired(orvane->waitFor("widget lstClassfy/btnDownload", repaired)))
        << "the module was not installed again";
    orvane->screenshot("module-installed-again");
    EXPECT_EQ(rangesOf(service.downloads(), kModulePath).size(), 2) << "the module was not fetched again";
    const std::string installs = testsupport::readFile(dataDir() / "tmp/standin-installs.log");
    EXPECT_EQ(std::count(installs.begin(), installs.end(), '\n'), 2) << installs;

    ASSERT_TRUE(orvane->request("click lstClassfy/btnDownload")["ok"].toBool());
    EXPECT_TRUE(played(2)(orvane->waitFor("windows", played(2)))) << "the game did not start again";
}

// Wine does not keep the module that its installer registered (a prefix whose registry
// files Wine cannot save loses it when its server ends; here its entry goes before the
// game starts): each start says so in words instead of installing the module again.
TEST_F(Downloads, SystemModuleLostAfterItsInstallIsNotInstalledAgainAtEveryStart)
{
    auto orvane = startProgram();
    ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kModuleGameName));
    const auto launchable = [](const QJsonObject& button) { return hasText(button, utf8("启动")); };
    ASSERT_TRUE(launchable(orvane->waitFor("widget lstClassfy/btnDownload", launchable)))
        << "the game, its emulator and its module did not arrive";
    fs::remove(home() / "wine/system.reg");

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        orvane->waitFor("widget QtToast", [](const QJsonObject& toast) { return !isVisible(toast); });
        ASSERT_TRUE(orvane->request("click lstClassfy/btnDownload")["ok"].toBool());
        const QJsonObject toast = orvane->waitFor("widget QtToast", isVisible);
        orvane->screenshot(QStringLiteral("module-lost-after-its-install-%1").arg(start));
        EXPECT_TRUE(toast["text"].toString().contains(utf8("安装成功后又不见了"))) << toast["text"].toString().toStdString();
        EXPECT_TRUE(launchable(orvane->widget("lstClassfy/btnDownload")));
    }
    EXPECT_EQ(rangesOf(service.downloads(), kModulePath).size(), 1) << "the module was fetched again";
    const std::string installs = testsupport::readFile(dataDir() / "tmp/standin-installs.log");
    EXPECT_EQ(std::count(installs.begin(), installs.end(), '\n'), 1) << installs;
    EXPECT_FALSE(fs::exists(dataDir() / "Emulator/DC/StandinDC/standin-run.json")) << "the game started without its module";
}

// A user who never set WINEPREFIX (the README's set-up) gets a PS2 game: the installer
// of its emulator's system module registers in the prefix the program reads, ~/.wine,
// and the game starts.
TEST_F(Downloads, SystemModuleInstallsIntoThePrefixOfTheHomeFolder)
{
    QProcessEnvironment noPrefix;
    noPrefix.insert("WINEPREFIX", ""); // an empty one counts as none, for the program as for Wine
    auto orvane = startProgram(noPrefix);
    ASSERT_NO_FATAL_FAILURE(getGame(*orvane, kPs2GameName));
    const auto launchable = [](const QJsonObject& button) { return hasText(button, utf8("启动")); };
    const QJsonObject button = orvane->waitFor("widget lstClassfy/btnDownload", launchable);
    orvane->screenshot("ps2-game-with-its-module");
    ASSERT_TRUE(launchable(button)) << button["text"].toString().toStdString();
    EXPECT_NE(testsupport::readFile(home() / ".wine/system.reg").find("OrvaneStandinModule2"), std::string::npos);

    const fs::path runs = dataDir() / "Emulator/PS2/StandinPS2/standin-run.json";
    ASSERT_TRUE(orvane->request("click lstClassfy/btnDownload")["ok"].toBool());
    const auto played = [&runs](const QJsonObject&) { return fs::exists(runs); };
    EXPECT_TRUE(played(orvane->waitFor("windows", played))) << "the game did not start";
}

} // namespace
