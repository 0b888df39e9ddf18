#include "support/temp_dir.h"
#include "support/wait.h"

#include <helmkit/process.h>
#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// A listening socket whose queue is full: a connection to it waits in connect()
// until one is taken off the queue, which never happens.
class FullSocket {
public:
    explicit FullSocket(const std::filesystem::path& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 0) != 0)
            return;
        for (;;) {
            const int waiting = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            waiting_.push_back(waiting);
            if (connect(waiting, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                full_ = errno == EAGAIN;
                return;
            }
        }
    }
    ~FullSocket()
    {
        for (const int fd : waiting_)
            close(fd);
        close(listener_);
    }
    FullSocket(const FullSocket&) = delete;
    FullSocket& operator=(const FullSocket&) = delete;

    bool full() const { return full_; }

private:
    int listener_ = -1;
    std::vector<int> waiting_;
    bool full_ = false;
};

// The controller library joins the session bus as it starts, and a bus that never
// answers holds that start for ever: the pads then go unseen, and neither a look
// at them nor the program's end waits for the start.
TEST(HubStart, AControllerLibraryStuckOnTheSessionBusHoldsNeitherALookNorTheEnd)
{
    testsupport::TempDir dir;
    const std::filesystem::path socketPath = dir.path() / "bus";
    FullSocket bus(socketPath);
    ASSERT_TRUE(bus.full());

    const auto child = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pad_query_child";
    helmkit::Process process;
    ASSERT_TRUE(process.start(child.wstring(), {L"unix:path=" + socketPath.wstring()}));
    const bool ended = process.waitFor(testsupport::stretched().count());
    if (!ended)
        process.terminate(0);
    EXPECT_TRUE(ended) << "the look or the end waited for the stuck start";
    EXPECT_EQ(process.exitCode(), std::optional<int>(0));
}

} // namespace
