// The installed test of a system module while Windows programs keep the prefix's
// Wine server running: the server writes the registry to the prefix's files only
// when it shuts down or now and then, so the entry an installer has just written
// must be asked of the server.

#include "wine_prefix.h"

#include "support/wait.h"

#include "utils/moduleutil.h"
#include "utils/web/apifox/Module.h"

#include <helmkit/process.h>
#include <helmkit/registry.h>
#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

constexpr const char* kEntryKey = "OrvaneStandinKept";

// The copies of the stand-in installer in the folder (named on their command lines)
// left running: they start with a switch of their own. Those ended but not reaped
// yet are left out.
std::vector<int> leftChildren(const fs::path& folder)
{
    std::vector<int> pids;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = readFile(entry.path() / "stat");
        const std::size_t close = stat.rfind(')');
        const bool ended = close == std::string::npos || stat.compare(close + 1, 3, " Z ") == 0;
        const std::string commandLine = readFile(entry.path() / "cmdline");
        if (!ended && commandLine.find("/standin-child") != std::string::npos
            && commandLine.find(folder.filename().string()) != std::string::npos)
            pids.push_back(std::stoi(name));
    }
    return pids;
}

struct KeptRunningCase {
    const char* name;
    const char* view;        // the registry view the installer writes to
    const char* displayName;
    const char* regName;     // the module's pattern
    bool programLeftRunning; // another Windows program runs through the install
    bool installerLeavesChild;
};

class WineServerKeptRunning : public ::testing::TestWithParam<KeptRunningCase> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_WINE();
        prefix = std::make_unique<winetest::WinePrefix>();
    }

    void TearDown() override { prefix.reset(); }

    testsupport::TempDir folder;
    std::unique_ptr<winetest::WinePrefix> prefix;
};

TEST_P(WineServerKeptRunning, InstalledModuleIsFoundRightAfterItsInstaller)
{
    const KeptRunningCase& c = GetParam();
    const fs::path installers = folder / "installers";
    fs::create_directories(installers);
    fs::copy_file(winetest::windowsPrograms() / "standin-installer.exe", installers / "runtime-setup.exe");
    std::string settings = std::string("module=9\nkey=") + kEntryKey + "\ndisplay=" + c.displayName +
                           "\nview=" + c.view + "\n";
    if (c.installerLeavesChild)
        settings += "child=60000\n";
    folder.write("installers/standin-module.txt", settings);
    if (c.programLeftRunning) {
        ASSERT_TRUE(prefix->keepServerRunning());
    }

    apifox::Module module;
    module.id = 9;
    module.name = "Runtime";
    module.exe_name = "runtime-setup.exe";
    module.reg_name = c.regName;
    ASSERT_FALSE(ModuleUtil::isInstalled(module));

    EXPECT_TRUE(ModuleUtil::installModule(module, helmkit::utf8ToWide(installers.string())));
    EXPECT_EQ(module.status, static_cast<int64_t>(ModuleStatus::Installed));
    EXPECT_NE(readFile(installers / "standin-installs.log").find("module=9"), std::string::npos);

    const std::wstring entry = std::wstring(std::string(c.view) == "32" ? L"Software\\Wow6432Node" : L"Software") +
                               L"\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                               helmkit::utf8ToWide(kEntryKey);
    std::wstring displayName;
    EXPECT_EQ(helmkit::regReadString(helmkit::RegistryRoot::LocalMachine, entry, L"DisplayName", displayName), 0);
    EXPECT_EQ(helmkit::wideToUtf8(displayName), c.displayName);

    if (c.installerLeavesChild) {
        // Its Windows child runs on in the installer's group, Wine's server and services
        // in sessions of their own: the quit ends the child and leaves them.
        ASSERT_FALSE(leftChildren(folder.path()).empty()) << "the installer left no child";
        const int servers = prefix->runningServers();
        { const helmkit::ChildWaitsEnded quit; }
        EXPECT_TRUE(testsupport::waitFor([this] { return leftChildren(folder.path()).empty(); }))
            << "the installer's child runs on";
        EXPECT_EQ(prefix->runningServers(), servers);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WineServerKeptRunning,
                         ::testing::Values(KeptRunningCase{"ProgramLeftRunning", "32", "奥凡运行库 1.0 (x86)",
                                                           "奥凡运行库 1\\.0 \\(x86\\)", true, false},
                                           KeptRunningCase{"InstallerLeavesAChild", "64", "Orvane Runtime 2.0 (x64)",
                                                           ".*Runtime 2\\.0.*", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
