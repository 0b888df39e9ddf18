/*
 * Checks that killProcess ends every running process whose program name matches the given name,
 * whatever the letter case and any folder part in front of it. A process started through a Wine
 * preloader is matched by the Windows program it names. A name no process has ends nothing and
 * returns false. Each test copies the helper into its own temporary folder under a name made
 * unique by the test process's id, so a kill by name reaches only these tests' processes.
 */
#include "helmkit/process.h"

#include "support/temp_dir.h"
#include "support/wait.h"
#include "test_child.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

// Each test runs copies of the helper under names no other test uses, so that
// ending "every process of that name" touches only its own.
class KillProcess : public ::testing::Test {
protected:
    // Gives the helper a program name of the test's choosing. copy_file with default options
    // throws if the target exists, so each file name can be used once per fixture.
    std::filesystem::path copyOfChild(const std::string& fileName)
    {
        const auto path = dir_ / fileName;
        std::filesystem::copy_file(testChildPath(), path);
        return path;
    }

    // Adds this process's id, so "Emulator" becomes something like "Emulator-1234" and concurrent
    // test runs never share a name.
    std::string unique(const std::string& stem) const { return stem + "-" + std::to_string(getpid()); }

    testsupport::TempDir dir_;
};

TEST_F(KillProcess, EndsProcessesNamedInAnyLetterCase)
{
    const std::string name = unique("Emulator");
    const auto program = widePath(copyOfChild(name));
    helmkit::Process polite;
    helmkit::Process stubborn;
    ASSERT_TRUE(polite.start(program, {L"sleep", L"30000"}));
    // The second copy runs with the helper's ignore-term option, yet both copies are expected to
    // end within ten seconds.
    ASSERT_TRUE(stubborn.start(program, {L"ignore-term", L"sleep", L"30000"}));
    helmkit::Process other;
    ASSERT_TRUE(other.start(testChildProgram(), {L"sleep", L"30000"}));

    // The lower-cased name behind a made-up folder must still match. The unrenamed helper in other
    // must survive.
    EXPECT_TRUE(helmkit::killProcess(L"some/folder/" + helmkit::utf8ToWide(helmkit::toLower(name))));
    EXPECT_TRUE(polite.waitFor(10000));
    EXPECT_TRUE(stubborn.waitFor(10000));
    // A zero timeout only polls, so false means other is still running. It is ended by hand
    // because it would otherwise sleep thirty seconds.
    EXPECT_FALSE(other.waitFor(0));
    other.terminate();
}

TEST_F(KillProcess, MatchesTheWindowsProgramOfAWineProcess)
{
    const auto preloader = widePath(copyOfChild("wine64-preloader"));
    const std::string windowsName = unique("FakeEmu") + ".exe";
    helmkit::Process process;
    ASSERT_TRUE(process.start(preloader, {L"as", helmkit::utf8ToWide("C:\\Games\\" + windowsName), L"sleep", L"30000"}));
    // Retried until the helper has taken its Windows name.
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return helmkit::killProcess(helmkit::utf8ToWide(helmkit::toLower(windowsName))); }));
    EXPECT_TRUE(process.waitFor(10000));
}

TEST_F(KillProcess, NameThatNoProcessHasEndsNothing)
{
    EXPECT_FALSE(helmkit::killProcess(helmkit::utf8ToWide(unique("no-such-program") + ".exe")));
    EXPECT_FALSE(helmkit::killProcess(L""));
}

} // namespace
