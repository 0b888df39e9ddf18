/*
 * Tests ModuleUtil's module detection, dependency checks and installers inside an isolated HOME
 * that holds a Wine prefix. Whether a module counts as installed is judged from its reg_name
 * pattern matched against uninstall entries in the prefix's system.reg, or, for the DirectX 9
 * name, from d3dx9 DLLs in SysWOW64. getMissingModules and hasMissingModules read the dependencies
 * of an emulator stored in the library database and look each id up in ModuleUtil::modules.
 * installModule runs a shell script from a temporary folder, records progress in the module's
 * status, and reports a ModuleInstallFailure; stopInstallers ends a running installer.
 */
#include "utils/moduleutil.h"

#include "db/DbUtil.h"
#include "support/isolated_home.h"
#include "support/log_capture.h"
#include "support/wait.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using testsupport::readFile;

namespace {

// storeEmulator writes this as emu_type and the tests pass the same value as the platform, so the
// stored emulator is the one looked up.
constexpr int kModulePlatform = 125;

// A 64-bit prefix with one 32-bit program installed.
const char* const kSystemHive = R"reg(WINE REGISTRY Version 2

#arch=win64

[Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{0D1A2B3C}] 1700000000
"DisplayName"="Example Runtime 2015 (x86)"
)reg";
// This is a regular expression; it matches the hive's DisplayName "Example Runtime 2015 (x86)"
// through the \d\d.
const char* const kInstalledPattern = R"(Example Runtime 20\d\d \(x86\))";

// A nullopt regName gives a module with no installed test.
apifox::Module makeModule(int64_t id, std::optional<std::string> regName)
{
    apifox::Module module;
    module.id = id;
    module.name = "module " + std::to_string(id);
    module.reg_name = std::move(regName);
    return module;
}

// Its own HOME and Wine prefix, a library database and an empty module registry.
class ModuleTest : public testsupport::IsolatedHome {
protected:
    // IsolatedHome::SetUp must run first, because home() is only valid after it; each test then
    // gets a prefix that holds the one-entry hive, its own database file and an empty registry.
    void SetUp() override
    {
        IsolatedHome::SetUp();
        fs::create_directories(prefix());
        std::ofstream(prefix() / "system.reg") << kSystemHive;
        DbUtil::init(helmkit::utf8ToWide((home() / "orvane.db").string()));
        setRegistry({});
    }

    void TearDown() override
    {
        setRegistry({});
        IsolatedHome::TearDown();
    }

    fs::path prefix() const { return home() / ".wine"; }

    // The registry is replaced under ModuleUtil::mutex, the same lock that the code under test
    // uses.
    static void setRegistry(const QList<apifox::Module>& modules)
    {
        std::lock_guard lock(ModuleUtil::mutex);
        ModuleUtil::modules = modules;
    }

    // The id is fixed at 1 and replace is used, so a later call overwrites the same row. Each
    // dependency string is one entry whose alternatives are separated by '|'.
    static void storeEmulator(std::vector<std::string> dependencies)
    {
        db::Emulator emulator;
        emulator.id = 1;
        emulator.name = "emu";
        emulator.emu_type = kModulePlatform;
        emulator.dependencies = std::move(dependencies);
        DbUtil::storage()->replace(emulator);
    }
};

// ---- installed tests ----

TEST_F(ModuleTest, RegNameMatchesUninstallEntriesWhole)
{
    EXPECT_TRUE(ModuleUtil::isRegNameInstalled(kInstalledPattern));
    EXPECT_FALSE(ModuleUtil::isRegNameInstalled("Other Runtime"));
    // An empty pattern must not match, even though every DisplayName would contain it.
    EXPECT_FALSE(ModuleUtil::isRegNameInstalled(""));
    EXPECT_FALSE(ModuleUtil::isInstalled(makeModule(1, std::nullopt)));
    EXPECT_TRUE(ModuleUtil::isInstalled(makeModule(1, kInstalledPattern)));
}

TEST_F(ModuleTest, DirectX9NeedsEveryD3dx9DllFrom24To43)
{
    const fs::path sysWow64 = prefix() / "drive_c/windows/SysWOW64";
    fs::create_directories(sysWow64);
    EXPECT_FALSE(ModuleUtil::isDirectX9Installed());
    for (int n = 24; n <= 43; ++n)
        std::ofstream(sysWow64 / ("d3dx9_" + std::to_string(n) + ".dll"));
    EXPECT_TRUE(ModuleUtil::isDirectX9Installed());
    // The hive has no such entry, so this result comes from the DLLs alone.
    EXPECT_TRUE(ModuleUtil::isRegNameInstalled("DirectX9c x86"));

    // The two ends of the range are removed one at a time and put back after each check, so
    // exactly one DLL is missing when each check runs.
    for (const int missing : {24, 43}) {
        const fs::path dll = sysWow64 / ("d3dx9_" + std::to_string(missing) + ".dll");
        fs::remove(dll);
        EXPECT_FALSE(ModuleUtil::isRegNameInstalled("DirectX9c x86")) << missing;
        std::ofstream{dll};
    }
}

// ---- missing modules ----

struct MissingModuleCase {
    const char* label;
    std::vector<std::string> dependencies;
    std::vector<int64_t> missing;
};

class MissingModules : public ModuleTest, public ::testing::WithParamInterface<MissingModuleCase> {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        // 12 installed, 15 and 30 not, 20 without an installed test.
        setRegistry({makeModule(12, kInstalledPattern), makeModule(15, "Not There"),
                     makeModule(20, std::nullopt), makeModule(30, "Also Missing")});
    }
};

// Both functions are called on the same data and must agree with the list. The "%v" pattern
// captures the bare message text.
TEST_P(MissingModules, ListsTheLastAlternativeOfEachUnsatisfiedEntry)
{
    storeEmulator(GetParam().dependencies);
    std::vector<apifox::Module> out;
    bool any = false;
    bool has = false;
    std::string log;
    {
        testsupport::LogCapture capture("%v");
        EXPECT_NO_THROW(any = ModuleUtil::getMissingModules(kModulePlatform, out));
        EXPECT_NO_THROW(has = ModuleUtil::hasMissingModules(kModulePlatform));
        log = capture.text();
    }

    std::vector<int64_t> ids;
    for (const auto& module : out)
        ids.push_back(module.id);
    EXPECT_EQ(ids, GetParam().missing);
    EXPECT_EQ(any, !ids.empty());
    EXPECT_EQ(has, !ids.empty());
    // A case whose label contains "Bad" must log "invalid module id"; every other case must not
    // log it.
    const bool badText = std::string(GetParam().label).find("Bad") != std::string::npos;
    EXPECT_EQ(log.find("invalid module id") != std::string::npos, badText) << log;
}

// Traces: "15|30" has no installed alternative, so only the last one, 30, is listed. In "15|99"
// the last alternative is not in the registry, so nothing is listed. In "30","12","20","15" the
// installed 12 drops out and the order of the rest is kept. An entry whose last alternative is
// invalid, such as "15|x", lists nothing.
INSTANTIATE_TEST_SUITE_P(
    Dependencies, MissingModules,
    ::testing::Values(
        MissingModuleCase{"FirstAlternativeInstalled", {"12|15"}, {}},
        MissingModuleCase{"LaterAlternativeInstalled", {"30|12"}, {}},
        MissingModuleCase{"NoneInstalledListsTheLast", {"15|30"}, {30}},
        MissingModuleCase{"LastNotInRegistryListsNothing", {"15|99"}, {}},
        MissingModuleCase{"NoInstalledTestIsAlwaysMissing", {"20"}, {20}},
        MissingModuleCase{"EntriesInOrder", {"30", "12", "20", "15"}, {30, 20, 15}},
        MissingModuleCase{"BadTextIsSkipped", {"abc", "15|x", "", "99999999999", "30"}, {30}},
        MissingModuleCase{"BadAlternativeBeforeAnInstalledOne", {"x|12"}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// Without a stored emulator, out is neither cleared nor added to, and the return value follows
// out's size: true while it still holds module 7, false once it is emptied.
TEST_F(ModuleTest, PlatformWithoutEmulatorHasNoMissingModules)
{
    setRegistry({makeModule(20, std::nullopt)});
    std::vector<apifox::Module> out{makeModule(7, std::nullopt)};
    EXPECT_TRUE(ModuleUtil::getMissingModules(kModulePlatform, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(ModuleUtil::hasMissingModules(kModulePlatform));

    out.clear();
    EXPECT_FALSE(ModuleUtil::getMissingModules(kModulePlatform, out));
    EXPECT_TRUE(out.empty());
}

// ---- installers ----

// A stand-in installer that records its arguments and, when asked to, leaves
// the uninstall entry of "Example Tool" in the prefix.
std::string installerScript(bool registers)
{
    // The script writes its arguments one per line to ran.log in its working directory. When
    // registers is true, it also appends an uninstall entry to $WINEPREFIX/system.reg. Each eight
    // backslashes in the C++ source become four in the script, and printf turns those into the two
    // that the hive format uses.
    std::string script = "#!/bin/sh\n"
                         "printf '%s\\n' \"$@\" > \"$(pwd)/ran.log\"\n";
    if (registers)
        script += "printf '\\n[Software\\\\\\\\Wow6432Node\\\\\\\\Microsoft\\\\\\\\Windows\\\\\\\\CurrentVersion"
                  "\\\\\\\\Uninstall\\\\\\\\Tool] 1\\n\"DisplayName\"=\"Example Tool\"\\n' >> \"$WINEPREFIX/system.reg\"\n";
    return script;
}

struct ModuleInstallCase {
    const char* label;
    std::optional<std::string> exeName;
    std::optional<std::string> regName;
    // The status the module starts with; 2 is treated as installed earlier but no longer present.
    std::optional<int64_t> status;
    bool result;
    ModuleStatus statusAfter;
    // Whether ran.log should exist afterwards, which shows whether the installer ran.
    bool runs;
    std::optional<ModuleInstallFailure> why;  // the cause given on failure
};

class InstallerTest : public ModuleTest {
protected:
    // outside.sh sits one level above tmp() and does exist, so "../outside.sh" can only fail
    // because the name leaves the folder.
    void SetUp() override
    {
        ModuleTest::SetUp();
        fs::create_directories(tmp());
        writeScript(tmp() / "setup.sh", installerScript(true));
        writeScript(tmp() / "noop.sh", installerScript(false));
        writeScript(home() / "outside.sh", installerScript(true));
    }

    fs::path tmp() const { return home() / "tmp"; }
    std::wstring tmpDir() const { return helmkit::utf8ToWide(tmp().string()); }

    static void writeScript(const fs::path& path, const std::string& text)
    {
        std::ofstream(path) << text;
        // 0755 makes each script executable.
        fs::permissions(path, fs::perms(0755));
    }
};

class InstallModule : public InstallerTest, public ::testing::WithParamInterface<ModuleInstallCase> {};

TEST_P(InstallModule, RunsTheInstallerAndChecksTheResult)
{
    const ModuleInstallCase& c = GetParam();
    apifox::Module module = makeModule(5, c.regName);
    module.exe_name = c.exeName;
    // "two words" checks that an argument containing a space reaches the installer as a single
    // argument, giving one line in ran.log.
    module.params = std::vector<std::string>{"/quiet", "two words"};
    module.status = c.status;

    std::optional<ModuleInstallFailure> why;
    // why is set only when installModule returns false, so a successful call is expected to leave
    // no failure.
    ModuleInstallFailure given = ModuleInstallFailure::NotStarted;
    if (!ModuleUtil::installModule(module, tmpDir(), &given))
        why = given;
    EXPECT_EQ(why.has_value(), !c.result);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(module.status, static_cast<int64_t>(c.statusAfter));
    EXPECT_EQ(fs::exists(tmp() / "ran.log"), c.runs);
    if (c.runs) {
        EXPECT_EQ(readFile(tmp() / "ran.log"), "/quiet\ntwo words\n");
    }
}

// AlreadyInstalled returns true without running the installer, because the pattern already
// matches. InstallerLeavesNothing and WithoutInstalledTest do run it, but no match follows, so
// they fail with NotFound. The rest fail with NotStarted before anything runs.
INSTANTIATE_TEST_SUITE_P(
    Installers, InstallModule,
    ::testing::Values(
        ModuleInstallCase{"Installs", "setup.sh", "Example Tool", std::nullopt, true, ModuleStatus::Installed, true,
                          std::nullopt},
        ModuleInstallCase{"InstallerLeavesNothing", "noop.sh", "Example Tool", 0, false, ModuleStatus::NotInstalled, true,
                          ModuleInstallFailure::NotFound},
        ModuleInstallCase{"WithoutInstalledTest", "setup.sh", std::nullopt, 0, false, ModuleStatus::NotInstalled, true,
                          ModuleInstallFailure::NotFound},
        // Installed earlier in this run, removed since: installed again.
        ModuleInstallCase{"MarkedInstalledButGone", "setup.sh", "Example Tool", 2, true, ModuleStatus::Installed, true,
                          std::nullopt},
        ModuleInstallCase{"AlreadyInstalled", "setup.sh", kInstalledPattern, 0, true, ModuleStatus::Installed, false,
                          std::nullopt},
        ModuleInstallCase{"InstallerMissing", "gone.sh", "Example Tool", 0, false, ModuleStatus::NotInstalled, false,
                          ModuleInstallFailure::NotStarted},
        ModuleInstallCase{"NoInstallerName", std::nullopt, "Example Tool", 0, false, ModuleStatus::NotInstalled, false,
                          ModuleInstallFailure::NotStarted},
        ModuleInstallCase{"NameLeavesTheFolder", "../outside.sh", "Example Tool", 0, false, ModuleStatus::NotInstalled,
                          false, ModuleInstallFailure::NotStarted}),
    [](const auto& info) { return std::string(info.param.label); });

// installModule is handed a copy, yet the registry entry with the same id must also be marked
// Installed.
TEST_F(InstallerTest, RecordsTheStateInTheRegistryWhenGivenACopy)
{
    apifox::Module module = makeModule(5, "Example Tool");
    module.exe_name = "setup.sh";
    setRegistry({module});

    ASSERT_TRUE(ModuleUtil::installModule(module, tmpDir()));
    std::lock_guard lock(ModuleUtil::mutex);
    EXPECT_EQ(ModuleUtil::findModule(5)->status, static_cast<int64_t>(ModuleStatus::Installed));
}

TEST_F(InstallerTest, StopEndsARunningInstaller)
{
    // exec replaces the shell with sleep, so stopping the process ends the sleep itself; the 15 s
    // bound is well below its 30 s.
    writeScript(tmp() / "slow.sh", "#!/bin/sh\n: > \"$(pwd)/ran.log\"\nexec sleep 30\n");
    apifox::Module module = makeModule(5, "Example Tool");
    module.exe_name = "slow.sh";

    bool result = true;
    ModuleInstallFailure why = ModuleInstallFailure::NotFound;
    std::thread worker([&] { result = ModuleUtil::installModule(module, tmpDir(), &why); });
    const auto start = std::chrono::steady_clock::now();
    // ran.log appears only once the script is running, and by then the status must read
    // Installing.
    testsupport::waitFor([this] { return fs::exists(tmp() / "ran.log"); });
    {
        std::lock_guard lock(ModuleUtil::mutex);
        EXPECT_EQ(module.status, static_cast<int64_t>(ModuleStatus::Installing));
    }
    ModuleUtil::stopInstallers();
    worker.join();

    EXPECT_FALSE(result);
    EXPECT_EQ(why, ModuleInstallFailure::Stopped);
    EXPECT_EQ(module.status, static_cast<int64_t>(ModuleStatus::NotInstalled));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

} // namespace
