// One transfer at the socket: it takes all that has arrived with each read from the
// socket (the HTTP library's own stream reads 4 KiB per system call), writes the body
// whole, counts every byte of the answer, and a cancel of its request group ends it at
// once, even while it still connects.

#include "support/raw_answers.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include "utils/FileTransfer.h"
#include "utils/web/TransportErrors.h"

#include <helmkit/request_watch.h>
#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A loopback listener on a free port, closed with the object.
class Listener {
public:
    explicit Listener(int backlog)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, backlog) == 0
            && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(); }

    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int fd() const { return fd_; }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A 200 answer with the body and its length.
std::string okAnswer(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n"
        + body;
}

// Answers the first connection with the whole answer at once, before it has read the
// request, so that all of it waits in the client's socket when the client reads.
class EagerServer {
public:
    explicit EagerServer(std::string answer) : answer_(std::move(answer)), thread_([this] { serve(); }) {}
    ~EagerServer()
    {
        listener_.close();
        thread_.join();
    }

    std::string base() const { return listener_.base(); }
    int port() const { return listener_.port(); }

private:
    void serve()
    {
        const int connection = ::accept(listener_.fd(), nullptr, nullptr);
        if (connection < 0)
            return;
        // Room for the whole answer, so that one send hands all of it to the client's
        // side at once, however long a busy machine leaves this thread waiting.
        const int room = 4 << 20;
        ::setsockopt(connection, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
        for (size_t sent = 0; sent < answer_.size();) {
            const ssize_t n = ::send(connection, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        // Reads the request and waits for the client to close.
        char sink[4096];
        while (::recv(connection, sink, sizeof sink, 0) > 0) {
        }
        ::close(connection);
    }

    Listener listener_{8};
    const std::string answer_;
    std::thread thread_;
};

// The bytes waiting, unread, in this process's connection to the port; none when
// there is no such connection.
std::optional<int> unreadBytesFrom(int port)
{
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return std::nullopt;
    std::optional<int> unread;
    while (const dirent* entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        struct stat info {};
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int waiting = 0;
        if (fd > 2 && ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode)
            && ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET
            && ntohs(peer.sin_port) == port && ::ioctl(fd, FIONREAD, &waiting) == 0)
            unread = waiting;
    }
    ::closedir(fds);
    return unread;
}

// True while a connect of this machine to the port waits for its answer (SYN_SENT).
bool connectingTo(int port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "02" && remote.size() > 5 && std::stoi(remote.substr(remote.size() - 4), nullptr, 16) == port)
            return true;
    }
    return false;
}

std::string patterned(size_t bytes)
{
    std::string body(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        body[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    return body;
}

class FileTransferTest : public ::testing::Test {
protected:
    FileTransfer::Request requestFor(const std::string& base, int64_t total)
    {
        FileTransfer::Request request;
        request.base = base;
        request.path = "/file";
        request.partialPath = helmkit::utf8ToWide((dir / "file.cache").string());
        request.total = total;
        return request;
    }

    std::string partialContents() const
    {
        std::ifstream in(dir / "file.cache", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    testsupport::TempDir dir;
    FileTransfer transfer;
};

TEST_F(FileTransferTest, OneReadTakesAllThatHasArrived)
{
    // Less than a loopback connection's first receive window, so all of it arrives
    // before the client reads.
    const std::string body = patterned(48 * 1024);
    EagerServer server(okAnswer(body));
    std::optional<int> unreadAtFirstPiece;
    const auto result = transfer.run(
        requestFor(server.base(), static_cast<int64_t>(body.size())),
        [&](uint64_t, uint64_t) {
            if (!unreadAtFirstPiece)
                unreadAtFirstPiece = unreadBytesFrom(server.port());
            return true;
        },
        [] {});

    ASSERT_EQ(result.outcome, FileTransfer::Outcome::Complete) << result.text;
    ASSERT_TRUE(unreadAtFirstPiece.has_value()) << "the connection was not found";
    EXPECT_EQ(*unreadAtFirstPiece, 0) << "the body was read from the socket in small pieces";
    EXPECT_EQ(partialContents(), body);
}

TEST_F(FileTransferTest, BodyLargerThanTheBlocksArrivesWhole)
{
    const std::string body = patterned(3 * 1024 * 1024 + 4321);
    EagerServer server(okAnswer(body));
    const auto result = transfer.run(requestFor(server.base(), static_cast<int64_t>(body.size())),
                                     [](uint64_t, uint64_t) { return true; }, [] {});
    ASSERT_EQ(result.outcome, FileTransfer::Outcome::Complete) << result.text;
    EXPECT_TRUE(partialContents() == body) << "the partial file differs from the body";
}

// The file was announced with kAnnounced bytes (its HEAD answer); the transfer sends
// more. Nothing past the announced size is written, and the transfer says why it stopped.
constexpr int64_t kAnnounced = 16583;

struct PastTotalCase {
    const char* name;
    int64_t offset;      // bytes of the file already in the partial file
    std::string answer;  // sent whole, the connection closed after it
};

void PrintTo(const PastTotalCase& c, std::ostream* out)
{
    *out << c.name;
}

class TransferPastItsSize : public FileTransferTest, public ::testing::WithParamInterface<PastTotalCase> {};

TEST_P(TransferPastItsSize, StopsAtTheAnnouncedSize)
{
    const PastTotalCase& c = GetParam();
    dir.write("file.cache", patterned(static_cast<size_t>(c.offset)));
    EagerServer server(c.answer);
    FileTransfer::Request request = requestFor(server.base(), kAnnounced);
    request.offset = c.offset;
    const auto result = transfer.run(request, [](uint64_t, uint64_t) { return true; }, [] {});
    EXPECT_EQ(result.outcome, FileTransfer::Outcome::PastTotal) << result.text;
    EXPECT_LE(fs::file_size(dir / "file.cache"), static_cast<uintmax_t>(kAnnounced));
}

const std::string kMiBMore = patterned(size_t(1) << 20);

INSTANTIATE_TEST_SUITE_P(
    Answers, TransferPastItsSize,
    ::testing::Values(
        PastTotalCase{"without_a_length", 0, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + kMiBMore},
        PastTotalCase{"with_a_larger_length", 0, okAnswer(kMiBMore)},
        PastTotalCase{"resumed_without_a_length", 4096,
                      "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 4096-16582/16583\r\n"
                      "Connection: close\r\n\r\n" + kMiBMore}),
    [](const auto& info) { return std::string(info.param.name); });

// Answers whose head, or whose bytes between two pieces of the file, go on far longer
// than any real one, written straight to the socket: `start`, then `repeated` until
// 64 MiB went out (the library kept all of it in memory, and would have gone on).
struct EndlessPartCase {
    const char* name;
    std::string start;
    std::string repeated;
};

void PrintTo(const EndlessPartCase& c, std::ostream* out)
{
    *out << c.name;
}

class EndlessAnswerParts : public FileTransferTest, public ::testing::WithParamInterface<EndlessPartCase> {};

TEST_P(EndlessAnswerParts, EndTheTransferAsTooLarge)
{
    testsupport::RawAnswerServer server(GetParam().start, GetParam().repeated, std::uint64_t(64) << 20);
    const auto result = transfer.run(requestFor(server.base(), int64_t(1) << 30),
                                     [](uint64_t, uint64_t) { return true; }, [] {});
    EXPECT_EQ(result.outcome, FileTransfer::Outcome::NetworkError) << result.text;
    EXPECT_EQ(result.errorCode, static_cast<int>(kAnswerTooLarge)) << result.text;
    EXPECT_LT(server.lastSent(), std::uint64_t(64) << 20) << "the transfer read the whole answer";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, EndlessAnswerParts,
    ::testing::Values(
        EndlessPartCase{"header_line_without_end", "HTTP/1.1 200 OK\r\nX-Long: ", "abcdefgh"},
        EndlessPartCase{"header_lines_without_end", "HTTP/1.1 200 OK\r\n", "a:b\r\n"},
        EndlessPartCase{"chunk_line_without_end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                        "0000000000"},
        EndlessPartCase{"error_page_without_end", "HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n",
                        "<p>not here</p>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileTransferTest, CancelOfItsRequestGroupEndsATransferThatIsStillConnecting)
{
    // A listener whose queue is full drops every further connection request, so a
    // connect to it waits (the transfer's own limit is 300 s).
    Listener full(0);
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(full.port()));
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    auto group = std::make_shared<helmkit::RequestGroup>();
    std::atomic<bool> done = false;
    FileTransfer::Outcome outcome = FileTransfer::Outcome::Complete;
    std::thread runner([&] {
        const helmkit::RequestGroup::Scope scope(group);
        outcome = transfer.run(requestFor(full.base(), 1), [](uint64_t, uint64_t) { return true; }, [] {}).outcome;
        done = true;
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return connectingTo(full.port()); })) << "no connect began";

    std::thread canceller([group] { group->cancel(); });
    const bool ended = testsupport::waitFor([&] { return done.load(); }, 10s);
    // Lets whatever still waits go, so that the threads end.
    full.close();
    canceller.join();
    runner.join();
    ::close(filler);

    EXPECT_TRUE(ended) << "the transfer went on connecting after the cancel";
    EXPECT_EQ(outcome, FileTransfer::Outcome::Cancelled);
}

} // namespace
