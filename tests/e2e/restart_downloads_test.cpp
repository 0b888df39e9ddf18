// Downloads that outlive the program's run, fail, or must be fetched again: a game
// download paused or cut off by the program's end resumes from the bytes it has after
// a restart; a failure shows its cause on the download page opened afterwards; a
// system module removed while the program runs is fetched and installed again before
// the game starts. Screenshots of each step land in the build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include <QJsonDocument>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

using e2e::isVisible;

// The demo catalogue's large arcade game: one ROM set of 12 MiB, downloaded as it is
// (not unpacked) under the name the catalogue gives it.
constexpr const char* kLargeGameName = "机甲突击队";
constexpr const char* kLargeGameFolder = "Games/ARCADE/1000008";
constexpr const char* kLargeGameFile = "mecha-commando.zip";
constexpr const char* kLargeGamePath = "/games/mecha-commando.zip";
constexpr int kLargeGameMiB = 12;

// A Dreamcast game: its emulator needs the system module 3, whose installer leaves an
// uninstall entry in the Wine prefix.
constexpr const char* kModuleGameName = "深海突击队";
constexpr const char* kModulePath = "/modules/module-3.zip";
// A PS2 game: its emulator needs the system module 2 (Visual C++ 2010).
constexpr const char* kPs2GameName = "黄金猎人";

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

    // Finds the game on the search page and gets it, confirming its source.
    static void getGame(e2e::OrvaneProgram& orvane, const char* name)
    {
        ASSERT_TRUE(orvane.request("click btnClassify")["ok"].toBool());
        // The page's first search fills it; a search of our own goes after it.
        const auto listed = [](const QJsonObject& list) { return isVisible(list) && list["count"].toInt() > 1; };
        ASSERT_TRUE(listed(orvane.waitFor("widget lstClassfy", listed))) << "the search page listed no games";
        ASSERT_TRUE(orvane.request("set edtKeyword " + utf8(name))["ok"].toBool());
        // The search is made again when its answer does not come: on a machine loaded
        // far beyond its cores the answer can take longer than the program's 5 s.
        const auto found = [](const QJsonObject& list) { return list["count"].toInt() == 1; };
        QJsonObject list;
        for (int attempt = 0; attempt < 3 && !found(list); ++attempt) {
            ASSERT_TRUE(orvane.request("click btnSearch")["ok"].toBool());
            list = orvane.waitFor("widget lstClassfy", found, std::chrono::seconds(20));
        }
        ASSERT_TRUE(found(list)) << "the search did not find " << name << ": " << list["count"].toInt()
                                 << " games listed for \"" << orvane.widget("edtKeyword")["text"].toString().toStdString()
                                 << "\"";
        ASSERT_TRUE(orvane.request("click lstClassfy/btnDownload")["ok"].toBool());
        ASSERT_TRUE(isVisible(orvane.waitFor("widget SourceDialog", isVisible))) << "no source confirmation";
        ASSERT_TRUE(orvane.request("click btnOk")["ok"].toBool());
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
    // About 1 MiB a second: the download runs long enough to be stopped part way.
    ASSERT_TRUE(service.misbehave({{"bytes_per_s", 1 << 20}}));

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
            ASSERT_TRUE(orvane->process().waitForFinished(e2e::kWaitMs));
            EXPECT_EQ(orvane->process().exitCode(), 0);
        } else {
            orvane->process().kill();
            ASSERT_TRUE(orvane->process().waitForFinished(e2e::kWaitMs));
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
    // As far as the partial file got; the total counts the game's emulator too.
    const uint64_t total = sizeOf(dir / "demo/files/games" / kLargeGameFile);
    const int shown = orvane->widget("lstDownload/pb")["text"].toString().chopped(1).toInt();
    EXPECT_GE(shown, static_cast<int>(kept * 100 / (total + (total / 50))));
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
    httplib::Client client(service.base);
    const auto whole = client.Get(std::string("/files") + kLargeGamePath);
    ASSERT_TRUE(whole && whole->status == 200);
    EXPECT_TRUE(arrived == whole->body) << arrived.size() << " of " << whole->body.size() << " bytes";
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "a part was left behind";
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
        ASSERT_TRUE(earlier.misbehave({{"bytes_per_s", 1 << 20}}));
        e2e::OrvaneProgram orvane(home(), earlier, e2e::screenshotFolder());
        ASSERT_TRUE(orvane.start()) << "the program did not offer its automation socket";
        ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
        ASSERT_NO_FATAL_FAILURE(getGame(orvane, kLargeGameName));
        orvane.waitFor("windows", [&](const QJsonObject&) { return sizeOf(partial) >= 2u << 20; });
        ASSERT_GE(sizeOf(partial), 2u << 20) << "no 2 MiB arrived";
        orvane.process().terminate();
        ASSERT_TRUE(orvane.process().waitForFinished(e2e::kWaitMs));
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
    EXPECT_EQ(state["text"].toString(), cause);
    EXPECT_EQ(retry["text"].toString(), utf8(c.retry));
    EXPECT_TRUE(retry["enabled"].toBool());
}

constexpr const char* kModuleNotInstalled =
    "安装组件失败(2)：【Visual C++ 2010】的安装程序已结束，但 Wine 前缀 <prefix> 中没有该组件";

INSTANTIATE_TEST_SUITE_P(
    Looks, FailureSeenLater,
    ::testing::Values(
        LookCase{"light", Failure::DiskFull, "Theme=1\nNextLang=1\n", "磁盘空间不足", "重试"},
        LookCase{"dark", Failure::DiskFull, "Theme=2\nNextLang=1\n", "磁盘空间不足", "重试"},
        LookCase{"english", Failure::DiskFull, "Theme=1\nNextLang=2\n", "No space left on the disk", "Retry"},
        LookCase{"module_light", Failure::ModuleNotInstalled, "Theme=1\nNextLang=1\n", kModuleNotInstalled, "重试"},
        LookCase{"module_dark", Failure::ModuleNotInstalled, "Theme=2\nNextLang=1\n", kModuleNotInstalled, "重试"},
        LookCase{"module_english", Failure::ModuleNotInstalled, "Theme=1\nNextLang=2\n",
                 "Component installation failed (2): the installer of “Visual C++ 2010” ended, but the component is "
                 "not in the Wine prefix <prefix>",
                 "Retry"}),
    [](const auto& info) { return std::string(info.param.label); });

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
