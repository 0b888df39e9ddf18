// What the start meets where it expects its own files and folders: a FIFO in the place
// of the data folder's lock file, of today's log file or of the session's lock file; a
// runtime folder ($XDG_RUNTIME_DIR) that does not exist; a download folder that is a
// link to a disk that is not mounted. The start never waits on any of them, goes on
// where that is safe and says what it cannot use, in the window's language.
// Screenshots land in the build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <sys/stat.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

using e2e::isVisible;

struct StartLook {
    const char* name;
    const char* settings;
    const char* told; // a part of what the user is told
};

void PrintTo(const StartLook& look, std::ostream* out)
{
    *out << look.name;
}

// A FIFO nobody writes to at the path, its folder made.
void makeFifo(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

class StartFiles : public e2e::ProgramTest {
protected:
    fs::path home() const { return dir / "home"; }

    void writeSettings(const std::string& more) const
    {
        fs::create_directories(orvane.dataDir());
        std::ofstream(orvane.dataDir() / "orvane.cfg") << "[Set]\nCheckUpdate=0\n" << more;
    }

    e2e::OrvaneProgram orvane{home(), service, e2e::screenshotFolder()};
};

class LockFileThatIsNoFile : public StartFiles, public ::testing::WithParamInterface<StartLook> {};

// A FIFO in the place of the data folder's lock file: the lock cannot be taken, so
// another copy may be using the library. The program says so, naming the file, and
// ends, instead of waiting on the FIFO before any window shows; the FIFO stays.
TEST_P(LockFileThatIsNoFile, IsToldAndTheProgramEnds)
{
    writeSettings(GetParam().settings);
    const fs::path lock = orvane.dataDir() / "Orvane.lock";
    makeFifo(lock);

    ASSERT_TRUE(orvane.start()) << "the program did not get as far as telling why it cannot start";
    const QJsonObject message = orvane.waitFor("widget qt_msgbox_label", isVisible);
    // The window manager shows the box a moment after Qt does.
    orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(500));
    orvane.screenshot(QString("lock-file-that-is-no-file-%1").arg(GetParam().name));
    ASSERT_TRUE(isVisible(message)) << "nothing was told";
    const QString text = message["text"].toString();
    EXPECT_TRUE(text.contains(QString::fromStdString(lock.string()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().told))) << text.toStdString();

    ASSERT_TRUE(orvane.request("key Return")["ok"].toBool());
    ASSERT_TRUE(orvane.process().waitForFinished(e2e::waitMs())) << "the program did not end";
    EXPECT_EQ(orvane.process().exitCode(), 1);
    struct stat info {};
    EXPECT_TRUE(::lstat(lock.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
}

INSTANTIATE_TEST_SUITE_P(
    Looks, LockFileThatIsNoFile,
    ::testing::Values(StartLook{"light", "Theme=1\nNextLang=1\n", "它不是普通文件"},
                      StartLook{"dark", "Theme=2\nNextLang=1\n", "它不是普通文件"},
                      StartLook{"english", "Theme=1\nNextLang=2\n", "it is not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

struct GoesOnCase {
    const char* name;
    // Puts what the start meets below the home folder; the runtime folder the program
    // runs with (relative to the home folder).
    void (*prepare)(const fs::path& home, const fs::path& dataDir);
    const char* runtime;
};

void PrintTo(const GoesOnCase& c, std::ostream* out)
{
    *out << c.name;
}

class StartGoesOn : public StartFiles, public ::testing::WithParamInterface<GoesOnCase> {};

// What the start cannot use where nothing depends on it: the window shows as it does
// without it, and a second start of the same session still brings that window forward
// (the data folder's lock alone keeps a second copy off the library).
TEST_P(StartGoesOn, AndASecondStartFindsTheFirst)
{
    writeSettings("");
    GetParam().prepare(home(), orvane.dataDir());
    QProcessEnvironment runtime;
    runtime.insert("XDG_RUNTIME_DIR", QString::fromStdString((home() / GetParam().runtime).string()));

    ASSERT_TRUE(orvane.start(runtime)) << "the program did not start";
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible))) << "the home page did not show";
    orvane.screenshot(QString("start-goes-on-%1").arg(GetParam().name));

    QProcess second;
    second.setProcessEnvironment(orvane.process().processEnvironment());
    second.start(orvane.process().program(), {});
    ASSERT_TRUE(second.waitForFinished(e2e::waitMs())) << "the second copy did not end";
    EXPECT_EQ(second.exitCode(), 0);
    // On the console too, which holds the whole log where no log file can be written.
    EXPECT_TRUE(testsupport::waitFor([this] {
        return orvane.output().find("another copy asked for the window") != std::string::npos;
    })) << "the first copy heard nothing of the second";
    ASSERT_NO_FATAL_FAILURE(e2e::quitWithinSeconds(orvane, e2e::quitWays().front(), false));
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartGoesOn,
    ::testing::Values(
        GoesOnCase{"runtime_folder_missing", [](const fs::path&, const fs::path&) {}, "gone/run"},
        GoesOnCase{"runtime_folder_under_a_file",
                   [](const fs::path& home, const fs::path&) { std::ofstream(home / "occupied") << "a file"; },
                   "occupied/run"},
        GoesOnCase{"session_lock_a_fifo",
                   [](const fs::path& home, const fs::path&) { makeFifo(home / "run/Orvane.lock"); },
                   "run"},
        GoesOnCase{"log_file_a_fifo",
                   [](const fs::path&, const fs::path& data) { makeFifo(data / "logs" / testsupport::todaysLogName()); },
                   "run"}),
    [](const auto& info) { return std::string(info.param.name); });

class DownloadFolderOnAGoneDisk : public StartFiles, public ::testing::WithParamInterface<StartLook> {};

// The download folder is a link to a disk that is not mounted: the settings open before
// the window, as for any folder that cannot be used, and say why below the folder.
TEST_P(DownloadFolderOnAGoneDisk, OpensTheSettingsSayingWhy)
{
    const fs::path folder = home() / "Games";
    fs::create_directories(home());
    fs::create_symlink(home() / "media/usb-disk/Games", folder);
    writeSettings(std::string(GetParam().settings) + "RomPath=" + folder.string() + "\n");

    ASSERT_TRUE(orvane.start()) << "the program did not start";
    const QJsonObject problem = orvane.waitFor("widget SettingDialog/lblPathProblem", isVisible);
    orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(500));
    orvane.screenshot(QString("download-folder-on-a-gone-disk-%1").arg(GetParam().name));
    ASSERT_TRUE(isVisible(problem)) << "the settings say nothing of the folder: "
                                    << QJsonDocument(orvane.request("windows")).toJson().toStdString();
    const QString text = problem["text"].toString();
    EXPECT_TRUE(text.contains(QString::fromStdString(folder.string()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().told))) << text.toStdString();
    EXPECT_TRUE(fs::is_symlink(folder)) << "the link was replaced";
    EXPECT_FALSE(fs::exists(home() / "media")) << "the missing disk's folder was made";
}

INSTANTIATE_TEST_SUITE_P(
    Looks, DownloadFolderOnAGoneDisk,
    ::testing::Values(StartLook{"light", "Theme=1\nNextLang=1\n", "所在的磁盘或网络位置可能未连接"},
                      StartLook{"dark", "Theme=2\nNextLang=1\n", "所在的磁盘或网络位置可能未连接"},
                      StartLook{"english", "Theme=1\nNextLang=2\n", "may not be connected"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
