#include "helmkit/process.h"

#include "support/isolated_home.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "test_child.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Waits until the process ignores SIGTERM (its SigIgn mask in /proc shows it).
bool waitUntilIgnoresTerm(int pid)
{
    return testsupport::waitFor([pid] {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigIgn:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1)
                return true;
        }
        return false;
    });
}

struct EndCase {
    const char* name;
    std::vector<std::wstring> arguments;
    int exitCode;
};

class ProcessEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProcessEnd, GivesTheExitCodeAfterTheWait)
{
    helmkit::Process process;
    ASSERT_TRUE(process.start(testChildProgram(), GetParam().arguments));
    EXPECT_GT(process.pid(), 0);
    EXPECT_TRUE(process.wait());
    EXPECT_EQ(process.exitCode(), GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcessEnd, ::testing::Values(
    EndCase{"success", {}, 0},
    EndCase{"exit_code", {L"exit", L"7"}, 7},
    EndCase{"after_a_pause", {L"sleep", L"50", L"exit", L"42"}, 42},
    EndCase{"crash", {L"crash"}, 128 + SIGSEGV}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Process, TimedWaitEndsWhileTheProgramRuns)
{
    helmkit::Process process;
    ASSERT_TRUE(process.start(testChildProgram(), {L"sleep", L"30000"}));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(process.waitFor(100));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_FALSE(process.exitCode().has_value());
    EXPECT_TRUE(process.terminate());
    EXPECT_TRUE(process.waitFor(5000));
    EXPECT_EQ(process.exitCode(), 128 + SIGTERM);
}

TEST(Process, TerminateReachesAWaitOnAnotherThread)
{
    helmkit::Process process;
    ASSERT_TRUE(process.start(testChildProgram(), {L"sleep", L"30000"}));
    auto waiting = std::async(std::launch::async, [&process] { return process.wait(); });
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
    EXPECT_TRUE(process.terminate());
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(waiting.get());
    EXPECT_EQ(process.exitCode(), 128 + SIGTERM);
}

TEST(Process, TerminateKillsAProgramThatIgnoresTheRequest)
{
    helmkit::Process process;
    ASSERT_TRUE(process.start(testChildProgram(), {L"ignore-term", L"sleep", L"30000"}));
    ASSERT_TRUE(waitUntilIgnoresTerm(process.pid()));
    EXPECT_TRUE(process.terminate(200));
    EXPECT_TRUE(process.wait());
    EXPECT_EQ(process.exitCode(), 128 + SIGKILL);
}

// The pid a program wrote into the file, once it is there.
int pidIn(const std::filesystem::path& file)
{
    int pid = 0;
    testsupport::waitFor([&] { return (std::ifstream(file) >> pid) && pid > 0; });
    return pid;
}

// Ending a program ends what it started for its work, whether or not that heeds the
// request to end, while the program runs or after it has ended (an installer that
// leaves a helper running): at its end, or at the quit.
TEST(ProcessGroup, EndingAProgramEndsWhatItStarted)
{
    testsupport::TempDir dir;
    const struct {
        const char* name;
        std::vector<std::wstring> childActions;
        bool leaderRuns; // the program still runs when it is ended
    } cases[] = {
        {"child", {L"sleep", L"60000"}, true},
        {"child that ignores the request", {L"ignore-term", L"sleep", L"60000"}, true},
        {"child of a program that ended", {L"sleep", L"60000"}, false},
        {"child of a program that ended, ignoring the request", {L"ignore-term", L"sleep", L"60000"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path pidFile = dir / c.name;
        std::vector<std::wstring> actions{L"spawn", std::to_wstring(c.childActions.size() + 2), L"pid",
                                          widePath(pidFile)};
        actions.insert(actions.end(), c.childActions.begin(), c.childActions.end());
        if (c.leaderRuns)
            actions.insert(actions.end(), {L"sleep", L"60000"});
        helmkit::Process process;
        ASSERT_TRUE(process.start(testChildProgram(), actions));
        const int child = pidIn(pidFile);
        ASSERT_GT(child, 0);
        if (c.childActions.front() == L"ignore-term")
            ASSERT_TRUE(waitUntilIgnoresTerm(child));
        if (c.leaderRuns) {
            EXPECT_TRUE(process.terminate(200));
            process.wait();
        } else {
            ASSERT_TRUE(process.wait());
            EXPECT_FALSE(processEnded(child)) << "the program's end ended its helper";
            const helmkit::ChildWaitsEnded quit;
        }
        EXPECT_TRUE(testsupport::waitFor([child] { return processEnded(child); })) << "it runs on";
    }
}

TEST(Process, ProgramWithoutFolderIsTakenFromTheWorkingFolder)
{
    testsupport::TempDir dir;
    std::filesystem::copy_file(testChildPath(), dir / "tool");
    helmkit::Process process;
    ASSERT_TRUE(process.start(L"tool", {L"exit", L"5"}, widePath(dir.path())));
    process.wait();
    EXPECT_EQ(process.exitCode(), 5);
}

TEST(Process, MissingProgramDoesNotStart)
{
    helmkit::Process process;
    EXPECT_FALSE(process.start(L"/nonexistent/helmkit-no-such-program"));
    EXPECT_FALSE(process.start(L"helmkit-no-such-program"));
    EXPECT_FALSE(process.isStarted());
    EXPECT_FALSE(process.wait());
    EXPECT_FALSE(process.terminate());
    EXPECT_FALSE(process.exitCode().has_value());
}

// While the waits on child programs are ended (the quit): a wait on another thread
// returns at once, its program ended; a program that ignores the request to end is
// killed within seconds; nothing starts; a program started on its own goes on. Afterwards programs
// start again. In a child process of the test, which shows what the program started
// on its own writes.
TEST(ProcessDeathTest, EndedChildWaitsEndEveryWaitAndStartNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto quitWhileWaiting = [] {
        helmkit::Process waited;
        helmkit::Process stubborn;
        if (!waited.start(testChildProgram(), {L"sleep", L"60000"})
            || !stubborn.start(testChildProgram(), {L"ignore-term", L"sleep", L"60000"})
            || !helmkit::startDetached(testChildProgram(), {L"sleep", L"300", L"err", L"went on by itself\\n"})
            || !waitUntilIgnoresTerm(stubborn.pid()))
            std::_Exit(2);
        auto waiting = std::async(std::launch::async, [&waited] { return waited.wait(); });
        std::this_thread::sleep_for(100ms);
        bool waitEnded = false;
        bool stubbornEnded = false;
        bool nothingStarts = false;
        {
            const helmkit::ChildWaitsEnded ended;
            waitEnded = waiting.wait_for(10s) == std::future_status::ready && waiting.get()
                     && waited.exitCode() == 128 + SIGTERM;
            // Killed after a short grace, far within what any quit may take; the bound
            // leaves a loaded machine room many times over.
            const auto before = std::chrono::steady_clock::now();
            stubbornEnded = stubborn.waitFor(60000) && stubborn.exitCode() == 128 + SIGKILL
                         && std::chrono::steady_clock::now() - before < 10s;
            helmkit::Process later;
            nothingStarts = !later.start(testChildProgram(), {L"exit", L"0"})
                         && !helmkit::startDetached(testChildProgram(), {L"err", L"started\\n"});
            std::this_thread::sleep_for(1s);  // the program started on its own says it went on
        }
        helmkit::Process afterwards;
        const bool startsAgain = afterwards.start(testChildProgram(), {L"exit", L"4"}) && afterwards.wait()
                              && afterwards.exitCode() == 4;
        std::fprintf(stderr, "wait ended %d, stubborn ended %d, nothing starts %d, starts again %d\n", waitEnded,
                     stubbornEnded, nothingStarts, startsAgain);
        std::_Exit(waitEnded && stubbornEnded && nothingStarts && startsAgain ? 0 : 1);
    };
    EXPECT_EXIT(quitWhileWaiting(), ::testing::ExitedWithCode(0), "went on by itself");
}

// Every way a start fails says why: the program (or Wine for a Windows program) is
// not there, may not be run, or the working folder is gone.
TEST(Process, FailedStartSaysWhy)
{
    using Error = helmkit::Process::StartError;
    testsupport::TempDir dir;
    dir.write("data.txt", "not a program\n");
    dir.write("game.exe", "MZ");
    const std::wstring folder = widePath(dir.path());
    const struct {
        const char* name;
        std::wstring program;
        std::wstring workDir;
        std::optional<std::string> wine;
        std::optional<std::string> path;
        Error error;
    } cases[] = {
        {"absent program", L"/nonexistent/helmkit-no-such-program", {}, std::nullopt, std::nullopt, Error::NotFound},
        {"absent on PATH", L"helmkit-no-such-program", {}, std::nullopt, std::nullopt, Error::NotFound},
        {"absent working folder", testChildProgram(), folder + L"/gone", std::nullopt, std::nullopt, Error::NotFound},
        {"file without execute permission", folder + L"/data.txt", {}, std::nullopt, std::nullopt, Error::NotPermitted},
        {"folder", folder, {}, std::nullopt, std::nullopt, Error::NotPermitted},
        {"Windows program, $WINE absent", folder + L"/game.exe", {}, "/nonexistent/wine", std::nullopt,
         Error::WineMissing},
        {"Windows program, $WINE a folder", folder + L"/game.exe", {}, dir.path().string(), std::nullopt,
         Error::WineMissing},
        {"Windows program, no wine on PATH", folder + L"/game.exe", {}, std::nullopt, dir.path().string(),
         Error::WineMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedEnv wine("WINE", c.wine);
        std::optional<testsupport::ScopedEnv> path;
        if (c.path)
            path.emplace("PATH", *c.path);
        helmkit::Process process;
        EXPECT_FALSE(process.start(c.program, {}, c.workDir));
        EXPECT_EQ(process.startError(), c.error);
    }
    helmkit::Process started;
    ASSERT_TRUE(started.start(testChildProgram(), {L"exit", L"0"}));
    EXPECT_EQ(started.startError(), Error::None);
    started.wait();
}

TEST(Process, MovedHandleKeepsTheProgram)
{
    helmkit::Process first;
    ASSERT_TRUE(first.start(testChildProgram(), {L"exit", L"9"}));
    helmkit::Process second = std::move(first);
    EXPECT_FALSE(first.isStarted());
    EXPECT_TRUE(second.wait());
    EXPECT_EQ(second.exitCode(), 9);
}

TEST(Process, WindowsProgramsAreKnownByTheirExtension)
{
    EXPECT_TRUE(helmkit::isWindowsProgram(L"/pc/game.EXE"));
    EXPECT_TRUE(helmkit::isWindowsProgram(L"/pc/Quest: Part II.exe"));
    EXPECT_TRUE(helmkit::isWindowsProgram(L"/pc/setup.msi"));
    EXPECT_FALSE(helmkit::isWindowsProgram(L"/usr/bin/fceux"));
    EXPECT_FALSE(helmkit::isWindowsProgram(L"/pc/launcher.exe:sh"));
}

} // namespace
