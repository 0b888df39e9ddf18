// A Wine prefix whose registry file is no file the program can read: a folder, a FIFO
// nobody writes to, a file the user may not read, a link to an endless device, or one
// line of 100 MiB; or one that lies on a mount that never answers (a stopped network
// share); or a registry file within the size bound whose lines are longer than any a
// registry holds. On a first start the program looks for the previous version in it,
// the settings dialog checks the system modules in it, and the quit comes after both:
// the window shows as it does with an ordinary prefix, the log names the file and why
// it cannot be read, the program holds little more memory than with an ordinary
// prefix, and the quit ends the program within seconds as a quit does.

#include "e2e_fixture.h"

#include "support/hostile_files.h"

#include <QCoreApplication>

#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

namespace fs = std::filesystem;

namespace {

using e2e::isVisible;

struct HostileRegistryCase {
    const char* name;
    std::optional<testsupport::HostileFile> shape; // none: one line of 100 MiB
    const char* why;                               // what the log says of it
};

void PrintTo(const HostileRegistryCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostileRegistry : public e2e::ProgramTest, public ::testing::WithParamInterface<HostileRegistryCase> {
protected:
    fs::path home() const { return dir / "home"; }
    fs::path registryFile() const { return home() / "wine/system.reg"; }

    void putRegistryFile() const
    {
        if (const auto shape = GetParam().shape) {
            std::string why;
            ASSERT_TRUE(testsupport::putHostileFile(*shape, registryFile(), &why)) << why;
            return;
        }
        fs::create_directories(registryFile().parent_path());
        std::ofstream hive(registryFile(), std::ios::binary);
        hive << "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n\"";
        const std::string block(1 << 20, 'x');
        for (int n = 0; n < 100; ++n)
            hive << block;
        hive << "\"\n";
    }
};

TEST_P(HostileRegistry, StartSettingsAndQuitGoOnAndTellWhy)
{
    ASSERT_NO_FATAL_FAILURE(putRegistryFile());
    // A first start (the settings hold no FirstRun), without the update offer in front.
    dir.write("home/.local/share/Orvane/orvane.cfg", "[Set]\nCheckUpdate=0\n");
    e2e::OrvaneProgram orvane(home(), service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start()) << "the program did not offer its automation socket";
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible))) << "the home page did not show";
    const std::string told = "cannot read the registry file " + registryFile().string() + ": " + GetParam().why;
    const auto logSays = [&orvane](const std::string& line) {
        return testsupport::waitFor([&] {
            return testsupport::readFilesInOrder(orvane.dataDir() / "logs").find(line) != std::string::npos;
        });
    };
    EXPECT_TRUE(logSays("compatibility. " + told)) << "the previous version's lookup did not say why";

    ASSERT_TRUE(e2e::openFromAvatarMenu(orvane, "btnSetting", "SettingDialog"));
    EXPECT_TRUE(logSays("the installed system modules cannot be read: " + told))
        << "the module check did not say why";
    orvane.screenshot(QString("settings-with-a-registry-file-%1").arg(GetParam().name));
    ASSERT_NO_FATAL_FAILURE(e2e::quitWithinSeconds(orvane, e2e::quitWays().front(), false));

    const std::string log = testsupport::readFilesInOrder(orvane.dataDir() / "logs");
    EXPECT_NE(e2e::lastLineOf(log).find("| over"), std::string::npos) << e2e::lastLineOf(log);
    EXPECT_FALSE(fs::exists(orvane.dataDir() / "Orvane.dmp"));
    EXPECT_TRUE(fs::exists(registryFile()) || fs::is_symlink(registryFile())) << "the registry file was removed";
}

INSTANTIATE_TEST_SUITE_P(Files, HostileRegistry, ::testing::Values(
    HostileRegistryCase{"Folder", testsupport::HostileFile::Folder, "Is a directory"},
    HostileRegistryCase{"Fifo", testsupport::HostileFile::Fifo, "not a regular file"},
    HostileRegistryCase{"Unreadable", testsupport::HostileFile::Unreadable, "Permission denied"},
    HostileRegistryCase{"Endless", testsupport::HostileFile::Endless, "not a regular file"},
    HostileRegistryCase{"OneHugeLine", std::nullopt, "larger than 67108864 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the mount that never answers comes in: a link into it in the prefix folder
// (the registry file, the Windows drive whose files the module check looks at) or in
// its place.
struct StuckRegistryCase {
    const char* name;
    const char* linked;  // below the prefix folder; "" for the prefix folder itself
};

void PrintTo(const StuckRegistryCase& c, std::ostream* out)
{
    *out << c.name;
}

class StuckRegistry : public e2e::ProgramTest, public ::testing::WithParamInterface<StuckRegistryCase> {
protected:
    fs::path home() const { return dir / "home"; }
    // The share: every lookup at or below it waits in the kernel for good
    // (tests/support/stuck_paths_preload.cpp), as on a network share gone away.
    fs::path share() const { return dir / "share"; }

    // The program's environment: the share stuck.
    QProcessEnvironment stuckShare() const
    {
        QProcessEnvironment extra;
        extra.insert("LD_PRELOAD", QCoreApplication::applicationDirPath() + "/orvane_test_stuck_paths.so");
        extra.insert("ORVANE_TEST_STUCK_PATHS", QString::fromStdString(share().string()));
        return extra;
    }
};

TEST_P(StuckRegistry, StartSettingsAndQuitDoNotWaitForIt)
{
    const std::string below = GetParam().linked;
    const fs::path linked = below.empty() ? home() / "wine" : home() / "wine" / below;
    fs::create_directories(linked.parent_path());
    fs::create_symlink(below.empty() ? share() / "wine" : share() / "wine" / below, linked);
    // A first start (the settings hold no FirstRun), without the update offer in front.
    dir.write("home/.local/share/Orvane/orvane.cfg", "[Set]\nCheckUpdate=0\n");
    e2e::OrvaneProgram orvane(home(), service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start(stuckShare())) << "the program did not offer its automation socket";
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible))) << "the home page did not show";
    ASSERT_TRUE(e2e::openFromAvatarMenu(orvane, "btnSetting", "SettingDialog"));
    orvane.screenshot(QString("settings-with-a-stuck-registry-%1").arg(GetParam().name));
    ASSERT_NO_FATAL_FAILURE(e2e::quitWithinSeconds(orvane, e2e::quitWays().front(), false));

    const std::string log = testsupport::readFilesInOrder(orvane.dataDir() / "logs");
    EXPECT_NE(e2e::lastLineOf(log).find("| over"), std::string::npos) << e2e::lastLineOf(log);
}

INSTANTIATE_TEST_SUITE_P(Mounts, StuckRegistry, ::testing::Values(
    StuckRegistryCase{"RegistryFileLinked", "system.reg"},
    StuckRegistryCase{"WindowsDriveLinked", "drive_c"},
    StuckRegistryCase{"PrefixLinked", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A registry file within the size bound (64 MiB) whose lines are longer than any a
// registry holds: each line is written to the file as it is made.
struct LongLinesCase {
    const char* name;
    std::function<void(std::ofstream&)> write;
};

void PrintTo(const LongLinesCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::string kHiveHead = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
const std::string kUninstall = "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall";
// The key under which the previous version registered itself.
const std::string kPreviousVersion = kUninstall + "\\\\{7C2E5B1A-3D4F-4A8B-9E61-0F2D8C7B5A93}_is1] 1\n";

void writeTimes(std::ofstream& file, const std::string& piece, size_t bytes)
{
    for (size_t written = 0; written < bytes; written += piece.size())
        file << piece;
}

class LongHiveLines : public e2e::ProgramTest, public ::testing::WithParamInterface<LongLinesCase> {
protected:
    // The program's peak with the prefix's registry file as `write` makes it, after a
    // first start and the settings dialog's check of the system modules; `bytes` takes
    // the file's size.
    qint64 peakWith(const std::function<void(std::ofstream&)>& write, const std::string& run, qint64& bytes)
    {
        const fs::path home = dir / ("home-" + run);
        fs::create_directories(home / "wine");
        {
            std::ofstream hive(home / "wine/system.reg", std::ios::binary);
            hive << kHiveHead;
            write(hive);
        }
        bytes = static_cast<qint64>(fs::file_size(home / "wine/system.reg"));
        dir.write("home-" + run + "/.local/share/Orvane/orvane.cfg", "[Set]\nCheckUpdate=0\n");
        e2e::OrvaneProgram orvane(home, service, e2e::screenshotFolder());
        if (!orvane.start()) {
            ADD_FAILURE() << "the program did not offer its automation socket";
            return -1;
        }
        EXPECT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible))) << "the home page did not show";
        EXPECT_TRUE(e2e::openFromAvatarMenu(orvane, "btnSetting", "SettingDialog"));
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the module check reads the registry
        orvane.screenshot(QString("settings-with-long-registry-lines-%1").arg(QString::fromStdString(run)));
        const qint64 peak = e2e::residentPeak(orvane);
        e2e::quitWithinSeconds(orvane, e2e::quitWays().front(), false);
        return peak;
    }
};

TEST_P(LongHiveLines, HoldLittleAndTheQuitIsQuick)
{
    qint64 bytes = 0;
    const qint64 reference = peakWith([](std::ofstream&) {}, "reference", bytes);
    const qint64 peak = peakWith(GetParam().write, GetParam().name, bytes);
    std::printf("peak %lld MiB, with an ordinary registry file %lld MiB\n", static_cast<long long>(peak / e2e::kMiB),
                static_cast<long long>(reference / e2e::kMiB));
    // Room for the file itself, which the lookup and the module check may each hold at
    // the same time.
    EXPECT_LT(peak, reference + 2 * bytes);
}

constexpr size_t kSixtyMiB = size_t(60) << 20;

INSTANTIATE_TEST_SUITE_P(Files, LongHiveLines, ::testing::Values(
    LongLinesCase{"PreviousInstallLocationOf60MiB",
                  [](std::ofstream& hive) {
                      hive << kPreviousVersion << "\"InstallLocation\"=\"";
                      writeTimes(hive, std::string(1 << 20, 'x'), kSixtyMiB);
                      hive << "\"\n";
                  }},
    LongLinesCase{"DisplayNameOf60MiB",
                  [](std::ofstream& hive) {
                      hive << kUninstall << "\\\\Big] 1\n\"DisplayName\"=\"";
                      writeTimes(hive, std::string(1 << 20, 'x'), kSixtyMiB);
                      hive << "\"\n";
                  }},
    LongLinesCase{"DisplayNamesOf16KBIn3900Entries",
                  [](std::ofstream& hive) {
                      const std::string name = "\"DisplayName\"=\"" + std::string(16000, 'x') + "\"\n";
                      for (int entry = 0; entry < 3900; ++entry)
                          hive << kUninstall << "\\\\Entry" << entry << "] 1\n" << name;
                  }},
    LongLinesCase{"ManySmallEntries",
                  [](std::ofstream& hive) {
                      const std::string name = "\"DisplayName\"=\"" + std::string(200, 'x') + "\"\n";
                      for (int entry = 0; entry < 200000; ++entry)
                          hive << kUninstall << "\\\\Entry" << entry << "] 1\n" << name;
                  }},
    LongLinesCase{"DisplayNameOver3900HexLinesOf16KB",
                  [](std::ofstream& hive) {
                      hive << kUninstall << "\\\\Hex] 1\n\"DisplayName\"=hex(2):41,00,\\\n";
                      std::string line = "  ";
                      while (line.size() < 16000)
                          line += "41,00,";
                      writeTimes(hive, line + "\\\n", 3900 * line.size());
                      hive << "  00,00\n";
                  }},
    LongLinesCase{"KeyLineOf60MiB",
                  [](std::ofstream& hive) {
                      hive << kUninstall << "\\\\";
                      writeTimes(hive, std::string(1 << 20, 'k'), kSixtyMiB);
                      hive << "] 1\n\"DisplayName\"=\"Long key\"\n";
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
