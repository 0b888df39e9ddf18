#include "support/hostile_files.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the crash helper (built beside this test) and returns its wait status; a helper
// that has not ended within the wait limit is killed (SIGKILL).
int runCrashHelper(const std::filesystem::path& dump, const std::string& how)
{
    const std::string helper =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "crash_helper").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(helper.c_str(), helper.c_str(), dump.c_str(), how.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (!testsupport::waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    return status;
}

struct CrashCase {
    const char* how;
    int signal;
    const char* report; // what the dump must contain besides the backtrace
};

class CrashDump : public ::testing::TestWithParam<CrashCase> {
protected:
    testsupport::TempDir dir_;
};

TEST_P(CrashDump, ReplacesTheDumpAndDiesOfTheSameSignal)
{
    const std::filesystem::path dump = dir_.write("Orvane.dmp", "dump of an earlier crash");

    const int status = runCrashHelper(dump, GetParam().how);

    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), GetParam().signal);
    const std::string text = testsupport::readFile(dump);
    EXPECT_EQ(text.find("earlier crash"), std::string::npos);
    EXPECT_NE(text.find(GetParam().report), std::string::npos) << text;
    EXPECT_NE(text.find("backtrace:\n"), std::string::npos) << text;
    EXPECT_GT(text.size(), text.find("backtrace:\n") + 11) << "no frames written";
}

INSTANTIATE_TEST_SUITE_P(Cases, CrashDump, ::testing::Values(
    CrashCase{"segv", SIGSEGV, "signal 11 (SIGSEGV)\nfault address: 0x0\n"},
    CrashCase{"stack_overflow", SIGSEGV, "signal 11 (SIGSEGV)\nfault address: 0x"},
    CrashCase{"thread_stack_overflow", SIGSEGV, "signal 11 (SIGSEGV)\nfault address: 0x"},
    CrashCase{"abort", SIGABRT, "signal 6 (SIGABRT)\nbacktrace:"},
    CrashCase{"fpe", SIGFPE, "signal 8 (SIGFPE)\nfault address: 0x"},
    CrashCase{"ill", SIGILL, "signal 4 (SIGILL)\nfault address: 0x"},
    CrashCase{"bus", SIGBUS, "signal 7 (SIGBUS)\n"}),
    [](const auto& info) { return std::string(info.param.how); });

// No dump can be written where it goes (a file on the way), or something that is no
// file stands there: a FIFO, which an open for writing would wait on for ever, or a
// folder. The crash takes its course at once all the same.
TEST(CrashDumpUnwritable, CrashStillTakesItsCourse)
{
    testsupport::TempDir dir;
    const std::filesystem::path blocker = dir.write("data", "a file, not a folder");
    std::vector<std::filesystem::path> dumps{blocker / "Orvane.dmp"};
    for (const testsupport::HostileFile shape : {testsupport::HostileFile::Fifo, testsupport::HostileFile::Folder}) {
        dumps.push_back(dir / testsupport::nameOf(shape) / "Orvane.dmp");
        std::string why;
        ASSERT_TRUE(testsupport::putHostileFile(shape, dumps.back(), &why)) << why;
    }
    for (const std::filesystem::path& dump : dumps) {
        SCOPED_TRACE(dump.string());
        const int status = runCrashHelper(dump, "segv");

        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    }
}

} // namespace
