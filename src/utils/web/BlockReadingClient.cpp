/*
 * Replaces the HTTP library's plain-socket stream with one that buffers a block per recv, and
 * chooses a client by scheme. makeBlockReadingClient parses the origin. Only an http origin gets
 * the block-reading subclass, whose process_socket override wraps each connection in a
 * BlockSocketStream built from the client's current time-outs. The stream keeps one block buffer
 * with a cursor (next_) and a fill mark (end_). It polls and calls recv only when the cursor has
 * reached the mark.
 */
#include "utils/web/BlockReadingClient.h"

#include <helmkit/uri.h>

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

int milliseconds(time_t sec, time_t usec)
{
    // Anything under a millisecond is dropped: 5 s and 999 µs give 5000 ms.
    return static_cast<int>(sec * 1000 + usec / 1000);
}

template <typename Call>
ssize_t retryOnSignal(const Call& call)
{
    ssize_t result = 0;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// The library's socket stream, but reading in blocks: each read from the socket
// takes what has arrived, up to a block, and later reads are served from it.
class BlockSocketStream final : public httplib::Stream {
public:
    BlockSocketStream(socket_t socket, int readTimeoutMs, int writeTimeoutMs)
        : socket_(socket), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs), block_(kReadBlockBytes)
    {
    }

    // Bytes still in the block count as readable without asking the socket. Otherwise poll would
    // wait although data is already on hand.
    bool is_readable() const override { return next_ < end_ || ready(POLLIN, readTimeoutMs_); }
    bool is_writable() const override { return ready(POLLOUT, writeTimeoutMs_); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (next_ == end_) {
            // A poll time-out or error returns −1, just like a failed recv.
            if (!ready(POLLIN, readTimeoutMs_))
                return -1;
            const ssize_t got = retryOnSignal([this] { return ::recv(socket_, block_.data(), block_.size(), 0); });
            // A closed peer (0) or an error goes back unchanged and the cursor stays at the mark,
            // so the next read polls again.
            if (got <= 0)
                return got;
            next_ = 0;
            end_ = static_cast<size_t>(got);
        }
        // For example, a 300-byte block read by requests of 128 bytes hands out 128, 128, then 44
        // before the next recv.
        const size_t count = std::min(size, end_ - next_);
        std::memcpy(ptr, block_.data() + next_, count);
        next_ += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE. The send may write
        // fewer bytes than asked, and the returned count says how many.
        return retryOnSignal([&] { return ::send(socket_, ptr, size, MSG_NOSIGNAL); });
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { describe(&::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { describe(&::getsockname, ip, port); }
    socket_t socket() const override { return socket_; }

private:
    // True once the socket is ready for `events` within the time-out.
    bool ready(short events, int timeoutMs) const
    {
        pollfd entry{socket_, events, 0};
        int result = 0;
        do {
            result = ::poll(&entry, 1, timeoutMs);
        } while (result < 0 && errno == EINTR);
        // A time-out (0) and any error other than EINTR both give false.
        return result > 0;
    }

    using NameOf = int (*)(int, sockaddr*, socklen_t*);

    void describe(NameOf nameOf, std::string& ip, int& port) const
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        char host[NI_MAXHOST] = {};
        // If either lookup fails, ip and port are left as the caller had them.
        if (nameOf(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0
            || ::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST)
                != 0)
            return;
        ip = host;
        // The port sits in a different field for each family. Any family other than AF_INET6 is
        // read as IPv4.
        port = ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                                   : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    }

    const socket_t socket_;
    const int readTimeoutMs_;
    const int writeTimeoutMs_;
    std::vector<char> block_;
    size_t next_ = 0;  // the first byte of the block not handed out yet
    size_t end_ = 0;   // the end of what the block holds
};

class BlockReadingClient final : public httplib::ClientImpl {
public:
    using ClientImpl::ClientImpl;

private:
    // The library's plain-socket processing with the block-reading stream.
    bool process_socket(const Socket& socket, std::function<bool(httplib::Stream& strm)> callback) override
    {
        BlockSocketStream stream(socket.sock, milliseconds(read_timeout_sec_, read_timeout_usec_),
                                 milliseconds(write_timeout_sec_, write_timeout_usec_));
        return callback(stream);
    }
};

} // namespace

std::shared_ptr<httplib::ClientImpl> makeBlockReadingClient(const std::string& origin)
{
    try {
        const helmkit::Uri uri(origin);
        std::string host = uri.host();
        // A bracketed IPv6 host such as "[::1]" loses its brackets. A bare "[]" keeps them,
        // because its size is only 2.
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        const uint32_t port = uri.port();
        // Port 0 means none was given and takes the scheme's default below. Anything above 65535
        // is refused.
        if (host.empty() || port > 65535)
            return nullptr;
        if (uri.scheme() == "http")
            return std::make_shared<BlockReadingClient>(host, port != 0 ? static_cast<int>(port) : 80);
        // https keeps the library's TLS client. Any other scheme falls through to null.
        if (uri.scheme() == "https")
            return std::make_shared<httplib::SSLClient>(host, port != 0 ? static_cast<int>(port) : 443);
    } catch (const std::exception&) {
        // An address that cannot be parsed has no client.
    }
    return nullptr;
}
