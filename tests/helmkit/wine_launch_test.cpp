/*
 * Tests that helmkit::Process hands Windows program names (.EXE, .Msi, .bat, .COM in any letter
 * case) to the Wine launcher named by WINE or found on PATH, that native programs start directly,
 * and that the registry helpers run regedit through it. The fixture writes a shell script to use
 * as Wine. The script prints its working folder and arguments to a temporary file and then renames
 * it to "record". record() waits for that file and returns its lines. Some tests put their own
 * scripts in place through ScopedEnv.
 */
#include "helmkit/process.h"
#include "helmkit/registry.h"

#include "support/isolated_home.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "test_child.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Wine is replaced by a script that records its working folder and arguments,
// one per line, in the file "record" beside it.
class WineLaunch : public testsupport::IsolatedHome {
protected:
    void SetUp() override
    {
        IsolatedHome::SetUp();
        // The script must exist before WINE points at it.
        writeFakeWine(bin_ / "fake-wine");
        // Kept in a unique_ptr so a test can reset it to drop this setting.
        wine_ = std::make_unique<testsupport::ScopedEnv>("WINE", (bin_ / "fake-wine").string());
    }

    void writeFakeWine(const std::filesystem::path& path) const
    {
        const auto record = (bin_ / "record").string();
        // The script writes record.tmp and then renames it, so "record" only appears once it is
        // complete and record() never reads half a file.
        bin_.write(path.filename(), "#!/bin/sh\n"
                                    "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                                        record + ".tmp' && /bin/mv '" + record + ".tmp' '" + record + "'\n");
        // owner_all includes the execute bit; without it the script could not be launched.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    // The recorded lines, once the script has written them.
    std::vector<std::string> record() const
    {
        const auto path = bin_ / "record";
        // Polls until the script has renamed its file; the caller may return before the launched
        // script finishes.
        testsupport::waitFor([&path] { return std::filesystem::exists(path); });
        std::vector<std::string> lines = helmkit::split(testsupport::readFile(path), "\n");
        // Every printed line ends in a newline, so the split leaves one empty last element:
        // "a\nb\n" gives {"a","b",""}, trimmed to {"a","b"}.
        if (!lines.empty() && lines.back().empty())
            lines.pop_back();
        return lines;
    }

    testsupport::TempDir bin_;
    std::unique_ptr<testsupport::ScopedEnv> wine_;
};

struct LaunchCase {
    const char* name;
    std::wstring program;
    std::vector<std::wstring> arguments;
    std::vector<std::string> recorded; // after the working folder
};

class WineLaunchCases : public WineLaunch, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(WineLaunchCases, StartsWindowsProgramsThroughWine)
{
    testsupport::TempDir work;
    // The file makes the bare name resolve in the working folder, which is why this case records
    // "./Emu.EXE" while the absent run.bat stays bare.
    work.write("Emu.EXE", "MZ");
    helmkit::Process process;
    ASSERT_TRUE(process.start(GetParam().program, GetParam().arguments, widePath(work.path())));
    ASSERT_TRUE(process.wait());
    // Canonical, so a symlinked temp folder still matches the resolved folder that pwd prints.
    std::vector<std::string> expected{std::filesystem::canonical(work.path()).string()};
    expected.insert(expected.end(), GetParam().recorded.begin(), GetParam().recorded.end());
    EXPECT_EQ(record(), expected);
}

// The last argument names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(Cases, WineLaunchCases, ::testing::Values(
    LaunchCase{"exe_in_working_folder", L"Emu.EXE", {L"-rom", L"My Game.zip"}, {"./Emu.EXE", "-rom", "My Game.zip"}},
    LaunchCase{"installer", L"/tmp/setup.Msi", {L"/quiet"}, {"/tmp/setup.Msi", "/quiet"}},
    LaunchCase{"batch_file", L"run.bat", {}, {"run.bat"}},
    LaunchCase{"com_file", L"tool.COM", {}, {"tool.COM"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WineLaunch, NativeProgramStartsDirectly)
{
    helmkit::Process process;
    ASSERT_TRUE(process.start(testChildProgram(), {L"exit", L"4"}));
    process.wait();
    EXPECT_EQ(process.exitCode(), 4);
    // No record file means the Wine script never ran.
    EXPECT_FALSE(std::filesystem::exists(bin_ / "record"));
}

TEST_F(WineLaunch, WineIsTakenFromPathWithoutTheVariable)
{
    wine_.reset();
    // The fixture's WINE is dropped and the variable is explicitly unset, so only the PATH lookup
    // can find a launcher.
    testsupport::ScopedEnv noWine("WINE", std::nullopt);
    writeFakeWine(bin_ / "wine");
    {
        // PATH holds only bin_, where the script is named "wine"; the inner block ends this
        // setting before record() is read.
        testsupport::ScopedEnv path("PATH", bin_.path().string());
        helmkit::Process process;
        ASSERT_TRUE(process.start(L"game.exe"));
        process.wait();
    }
    // Element 0 is the working folder, so the program name is at index 1.
    EXPECT_EQ(record().at(1), "game.exe");
    std::filesystem::remove(bin_ / "wine");
    testsupport::ScopedEnv path("PATH", bin_.path().string());
    helmkit::Process process;
    // With no launcher on PATH, start fails instead of running the Windows program some other way.
    EXPECT_FALSE(process.start(L"game.exe"));
}

struct PrefixCase {
    const char* name;
    bool windowsProgram;
    bool variableSet;
};

class PrefixHandedOver : public WineLaunch, public ::testing::WithParamInterface<PrefixCase> {};

// Installers write into the prefix whose registry the application then reads: a
// Windows one through Wine, the demo's native stand-ins themselves. Without
// WINEPREFIX both must still find the prefix the application uses (~/.wine).
TEST_P(PrefixHandedOver, StartedProgramsRunInThePrefixTheApplicationReads)
{
    const PrefixCase& c = GetParam();
    const std::filesystem::path seen = bin_ / "prefix-seen";
    // ${WINEPREFIX-unset} prints "unset" only when the variable is absent, so seeing ~/.wine
    // proves the launcher set it.
    const std::string recordPrefix = "printf '%s' \"${WINEPREFIX-unset}\" > '" + seen.string() + "'";
    bin_.write("prefix-wine", "#!/bin/sh\n" + recordPrefix + "\n");
    std::filesystem::permissions(bin_ / "prefix-wine", std::filesystem::perms::owner_all);
    testsupport::ScopedEnv wine("WINE", (bin_ / "prefix-wine").string());
    const std::filesystem::path prefix = c.variableSet ? home() / "prefixes/games" : home() / ".wine";
    testsupport::ScopedEnv variable("WINEPREFIX", c.variableSet ? std::optional(prefix.string()) : std::nullopt);

    helmkit::Process process;
    // Both branches run the same printf. One goes through the Wine script and the other through
    // /bin/sh directly, so each reports the WINEPREFIX it received.
    ASSERT_TRUE(c.windowsProgram ? process.start(L"setup.exe")
                                 : process.start(L"/bin/sh", {L"-c", helmkit::utf8ToWide(recordPrefix)}));
    ASSERT_TRUE(process.wait());
    EXPECT_EQ(testsupport::readFile(seen), prefix.string());
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefixHandedOver, ::testing::Values(
    PrefixCase{"native_without_variable", false, false},
    PrefixCase{"native_with_variable", false, true},
    PrefixCase{"windows_without_variable", true, false},
    PrefixCase{"windows_with_variable", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WineLaunch, RegistryFilesMoveThroughRegedit)
{
    // The export goes to a file beside the target first; this regedit writes none.
    EXPECT_FALSE(helmkit::exportRegistry("HKEY_CURRENT_USER\\Software\\Emu", "/tmp/store/emu settings.reg"));
    const auto exported = record();
    // Five lines: the folder, regedit.exe, /e, the file and the key.
    ASSERT_EQ(exported.size(), 5u);
    // The target is written as a Z: drive path with backslashes and a ".partial" suffix.
    EXPECT_EQ(std::vector<std::string>(exported.begin() + 1, exported.end()),
              (std::vector<std::string>{"regedit.exe", "/e", "Z:\\tmp\\store\\emu settings.reg.partial",
                                        "HKEY_CURRENT_USER\\Software\\Emu"}));

    // Removed so that the next record() waits for the import's own file.
    std::filesystem::remove(bin_ / "record");
    EXPECT_TRUE(helmkit::importRegistry("relative/emu.reg"));
    const auto imported = record();
    ASSERT_EQ(imported.size(), 4u);
    // Import passes a relative path unchanged, with /s and no Z: drive mapping.
    EXPECT_EQ(std::vector<std::string>(imported.begin() + 1, imported.end()),
              (std::vector<std::string>{"regedit.exe", "/s", "relative/emu.reg"}));
}

} // namespace
