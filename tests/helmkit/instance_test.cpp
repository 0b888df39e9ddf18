#include "helmkit/instance.h"
#include "helmkit/process.h"

#include "support/isolated_home.h"
#include "test_child.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The running copy's side of the activation, as the main window has it: a local
// server on the instance socket.
class SocketServer {
public:
    explicit SocketServer(const std::string& path)
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        listening_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 4) == 0;
    }
    ~SocketServer() { close(fd_); }

    bool listening() const { return listening_; }

    // What one client sent, read until it closed; empty when none is waiting. The
    // callers ask after the client has ended, so its connection is already queued.
    std::string receive() const
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 200) != 1)
            return {};
        const int client = accept(fd_, nullptr, nullptr);
        std::string message;
        char block[256];
        for (ssize_t n; (n = read(client, block, sizeof block)) > 0;)
            message.append(block, static_cast<std::size_t>(n));
        close(client);
        return message;
    }

private:
    int fd_ = -1;
    bool listening_ = false;
};

class SingleInstance : public testsupport::IsolatedHome {
protected:
    void TearDown() override
    {
        helmkit::releaseInstanceMutex();
        IsolatedHome::TearDown();
    }

    // Runs the helper's single-instance check in a process of its own.
    int secondCopy() const
    {
        helmkit::Process copy;
        if (!copy.start(testChildProgram(), {L"instance", kName}) || !copy.waitFor(10000))
            return -1;
        return copy.exitCode().value_or(-1);
    }

    static constexpr const wchar_t* kName = L"Orvane";
    static constexpr int kGotTheLock = 3;
    static constexpr int kFoundACopyOfAnotherSession = 4;
};

using helmkit::RunningCopy;

TEST_F(SingleInstance, SecondCopyActivatesTheFirstAndEnds)
{
    EXPECT_EQ(helmkit::isAlreadyRunning(kName), RunningCopy::None);
    const std::string socketPath = helmkit::wideToUtf8(helmkit::instanceSocketPath(kName));
    EXPECT_EQ(socketPath, (runtimeDir() / "Orvane.sock").string());
    SocketServer server(socketPath);
    ASSERT_TRUE(server.listening());

    EXPECT_EQ(secondCopy(), 0);
    EXPECT_EQ(server.receive(), helmkit::kActivateMessage);

    helmkit::releaseInstanceMutex();
    EXPECT_EQ(secondCopy(), kGotTheLock);
    EXPECT_EQ(server.receive(), "");
}

TEST_F(SingleInstance, ProgramStartedByTheFirstCopyDoesNotKeepTheLock)
{
    ASSERT_EQ(helmkit::isAlreadyRunning(kName), RunningCopy::None);
    helmkit::Process started;
    ASSERT_TRUE(started.start(testChildProgram(), {L"sleep", L"30000"}));
    helmkit::releaseInstanceMutex();
    EXPECT_EQ(secondCopy(), kGotTheLock);
    started.terminate();
}

// A second session of the same user (another runtime folder) on the same data
// folder: its copy cannot reach the first one, and must not use its library. A copy
// of the first session on another data folder still finds the session's copy.
TEST_F(SingleInstance, ACopyOfAnotherSessionFindsTheDataFolderTaken)
{
    ASSERT_EQ(helmkit::isAlreadyRunning(kName), RunningCopy::None);
    SocketServer server(helmkit::wideToUtf8(helmkit::instanceSocketPath(kName)));
    ASSERT_TRUE(server.listening());
    {
        const testsupport::ScopedEnv otherSession("XDG_RUNTIME_DIR", (home() / "run2").string());
        std::filesystem::create_directories(home() / "run2");
        EXPECT_EQ(secondCopy(), kFoundACopyOfAnotherSession);
        // Without a runtime folder it finds the data folder taken too, and nobody
        // listening beside it.
        const testsupport::ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(secondCopy(), 1);
    }
    EXPECT_EQ(server.receive(), "");
    {
        const testsupport::ScopedEnv otherData("XDG_DATA_HOME", (home() / "other-data").string());
        EXPECT_EQ(secondCopy(), 0);
        EXPECT_EQ(server.receive(), helmkit::kActivateMessage);
    }

    helmkit::releaseInstanceMutex();
    const testsupport::ScopedEnv otherSession("XDG_RUNTIME_DIR", (home() / "run2").string());
    EXPECT_EQ(secondCopy(), kGotTheLock);
}

TEST_F(SingleInstance, NobodyListeningMeansNothingIsActivated)
{
    EXPECT_FALSE(helmkit::activateRunningInstance(kName));
}

TEST_F(SingleInstance, WithoutARuntimeFolderTheDataFolderIsUsed)
{
    testsupport::ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(helmkit::wideToUtf8(helmkit::instanceSocketPath(kName)), (dataHome() / "Orvane" / "Orvane.sock").string());
    EXPECT_EQ(helmkit::isAlreadyRunning(kName), RunningCopy::None);
    EXPECT_EQ(secondCopy(), 1); // the lock is taken, but nobody listens
}

// Without $XDG_RUNTIME_DIR the lock lives in the data folder, which a very first
// start may not have, nor its parents.
struct LockFolderCase {
    const char* name;
    void (*prepare)(const std::filesystem::path& dataHome);
    bool reportsFailure;
};

class LockFolder : public SingleInstance, public ::testing::WithParamInterface<LockFolderCase> {};

TEST_P(LockFolder, TakesTheLockOrReportsWhyNot)
{
    testsupport::ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    GetParam().prepare(dataHome());
    helmkit::InstanceCheck check{helmkit::LockFailure{"stale", 0}, helmkit::LockFailure{"stale", 0}};

    EXPECT_EQ(helmkit::isAlreadyRunning(kName, &check), RunningCopy::None);

    EXPECT_FALSE(check.sessionLock);
    if (GetParam().reportsFailure) {
        ASSERT_TRUE(check.dataLock);
        EXPECT_NE(check.dataLock->path, "");
        return;
    }
    EXPECT_FALSE(check.dataLock);
    struct stat info {};
    ASSERT_EQ(stat((dataHome() / "Orvane").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(secondCopy(), 1); // the lock is held, so the second copy only tries to activate
}

INSTANTIATE_TEST_SUITE_P(
    SingleInstance, LockFolder,
    ::testing::Values(
        LockFolderCase{"NoDataFolderYet", [](const std::filesystem::path& data) {
                           std::filesystem::remove_all(data.parent_path());
                       }, false},
        LockFolderCase{"FileInPlaceOfTheFolder", [](const std::filesystem::path& data) {
                           std::filesystem::create_directories(data);
                           std::ofstream(data / "Orvane") << "not a folder";
                       }, true},
        LockFolderCase{"FolderInPlaceOfTheLockFile", [](const std::filesystem::path& data) {
                           std::filesystem::create_directories(data / "Orvane" / "Orvane.lock");
                       }, true},
        // An open of a FIFO waits for a writer: the lock is refused at once instead.
        LockFolderCase{"FifoInPlaceOfTheLockFile", [](const std::filesystem::path& data) {
                           std::filesystem::create_directories(data / "Orvane");
                           mkfifo((data / "Orvane" / "Orvane.lock").c_str(), 0600);
                       }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// $XDG_RUNTIME_DIR names a folder that is missing, or one that cannot hold the
// session's lock: the first copy starts, with the data folder's lock deciding alone
// where the session's cannot be taken, and a later copy of the same session still
// finds it and brings it forward.
struct RuntimeFolderCase {
    const char* name;
    void (*prepare)(const std::filesystem::path& runtime);
    bool sessionLock;     // the session's lock is taken
    bool socketInRuntime; // the runtime folder holds the socket
};

void PrintTo(const RuntimeFolderCase& c, std::ostream* out)
{
    *out << c.name;
}

class OddRuntimeFolder : public SingleInstance, public ::testing::WithParamInterface<RuntimeFolderCase> {};

TEST_P(OddRuntimeFolder, StartsTheFirstCopyAndLetsTheSecondFindIt)
{
    const std::filesystem::path runtime = home() / "odd" / "run";
    const testsupport::ScopedEnv odd("XDG_RUNTIME_DIR", runtime.string());
    GetParam().prepare(runtime);
    helmkit::InstanceCheck check;

    ASSERT_EQ(helmkit::isAlreadyRunning(kName, &check), RunningCopy::None);

    EXPECT_FALSE(check.dataLock);
    EXPECT_EQ(!check.sessionLock, GetParam().sessionLock);
    const std::string socketPath = helmkit::wideToUtf8(helmkit::instanceSocketPath(kName));
    EXPECT_EQ(socketPath, ((GetParam().socketInRuntime ? runtime : dataHome() / "Orvane") / "Orvane.sock").string());
    SocketServer server(socketPath);
    ASSERT_TRUE(server.listening());
    EXPECT_EQ(secondCopy(), 0);
    EXPECT_EQ(server.receive(), helmkit::kActivateMessage);
}

INSTANTIATE_TEST_SUITE_P(
    SingleInstance, OddRuntimeFolder,
    ::testing::Values(
        RuntimeFolderCase{"Missing", [](const std::filesystem::path&) {}, true, true},
        RuntimeFolderCase{"UnderAFile", [](const std::filesystem::path& runtime) {
                              std::ofstream(runtime.parent_path()) << "not a folder";
                          }, false, false},
        RuntimeFolderCase{"AFile", [](const std::filesystem::path& runtime) {
                              std::filesystem::create_directories(runtime.parent_path());
                              std::ofstream(runtime) << "not a folder";
                          }, false, false},
        RuntimeFolderCase{"FifoInPlaceOfTheLockFile", [](const std::filesystem::path& runtime) {
                              std::filesystem::create_directories(runtime);
                              mkfifo((runtime / "Orvane.lock").c_str(), 0600);
                          }, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

