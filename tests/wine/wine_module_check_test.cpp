// The installed test of a system module while Windows programs keep the prefix's
// Wine server running: the server writes the registry to the prefix's files only
// when it shuts down or now and then, so the entry an installer has just written
// must be asked of the server.

#include "wine_prefix.h"

#include "utils/moduleutil.h"
#include "utils/web/apifox/Module.h"

#include <helmkit/registry.h>
#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

constexpr const char* kEntryKey = "OrvaneStandinKept";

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
}

INSTANTIATE_TEST_SUITE_P(Cases, WineServerKeptRunning,
                         ::testing::Values(KeptRunningCase{"ProgramLeftRunning", "32", "奥凡运行库 1.0 (x86)",
                                                           "奥凡运行库 1\\.0 \\(x86\\)", true, false},
                                           KeptRunningCase{"InstallerLeavesAChild", "64", "Orvane Runtime 2.0 (x64)",
                                                           ".*Runtime 2\\.0.*", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
