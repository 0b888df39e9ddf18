/*
 * A plain-http server that runs each connection itself through ConnectionStream, a socket stream
 * whose writes can be slowed to one byte per pause. It serves requests in a keep-alive loop and
 * hands each one to the library's process_request. A callback sets the connection's drip, and can
 * send an endless head, after a request is read and before any of its answer is written. The drip
 * is reset before each request, so one answer's pacing does not carry over to the next. Sockets
 * are shut down and closed here, whatever the outcome.
 */
#include "plain_server.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

namespace demo {

namespace {

// Waits until the socket is ready for `events`; false when the time passed first.
bool waitReady(socket_t sock, short events, std::chrono::milliseconds limit)
{
    // Retries on EINTR only. Zero (time passed) and any other error both give false.
    pollfd polled{sock, events, 0};
    for (;;) {
        const int ready = ::poll(&polled, 1, static_cast<int>(limit.count()));
        if (ready >= 0 || errno != EINTR)
            return ready > 0;
    }
}

// Numeric flags keep getnameinfo from doing name lookups. On failure ip and port are left as they
// were.
void addressText(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port)
{
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

// One connection's socket, its writes held back a byte at a time while an answer
// drips. Reads go to the socket as they come: the library reads a request's line and
// headers a byte at a time, which a demo's few requests can afford.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(socket_t sock, std::chrono::milliseconds readLimit, std::chrono::milliseconds writeLimit)
        : sock_(sock), readLimit_(readLimit), writeLimit_(writeLimit)
    {
    }

    void drip(std::chrono::milliseconds pause) { drip_ = pause; }

    // Writes the head until the client goes; every later write of the answer fails,
    // so that the library gives up the connection.
    void sendWithoutEnd(const PlainServer::EndlessHead& head)
    {
        // Repeats `repeated` until the piece is at least 64 KiB, to make fewer writes: 10 bytes
        // become 6554 copies. If `repeated` is empty, only `start` is sent.
        std::string piece = head.repeated;
        while (!piece.empty() && piece.size() < (64u << 10))
            piece += head.repeated;
        // writeAll goes through write(), so a dripping connection also drips its endless head.
        for (bool going = writeAll(head.start); going && !piece.empty();)
            going = writeAll(piece);
        broken_ = true;
    }

    // Waits up to `limit` for the next request, giving up early once `stopped` says so.
    template <typename Stopped>
    bool waitForRequest(std::chrono::milliseconds limit, Stopped stopped)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        // Polls in 10 ms slices so that a server stop is noticed within about 10 ms, not only at
        // the end of `limit`.
        while (!stopped() && std::chrono::steady_clock::now() < end) {
            if (waitReady(sock_, POLLIN, std::chrono::milliseconds(10)))
                return true;
        }
        return false;
    }

    bool is_readable() const override { return waitReady(sock_, POLLIN, readLimit_); }

    bool is_writable() const override { return waitReady(sock_, POLLOUT, writeLimit_); }

    ssize_t read(char* ptr, size_t size) override
    {
        // recv returning 0 (the peer closed) is passed on as 0.
        if (!is_readable())
            return -1;
        for (;;) {
            const ssize_t got = ::recv(sock_, ptr, size, 0);
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (broken_)
            return -1;
        // Each call sleeps, then sends at most one byte. The caller's loop resends the rest, so a
        // 200-byte head at 50 ms a byte takes about 10 s.
        if (drip_.count() > 0) {
            std::this_thread::sleep_for(drip_);
            size = std::min<size_t>(size, 1);
        }
        if (!is_writable())
            return -1;
        for (;;) {
            // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising
            // SIGPIPE.
            const ssize_t sent = ::send(sock_, ptr, size, MSG_NOSIGNAL);
            if (sent >= 0 || errno != EINTR)
                return sent;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressText(address, length, ip, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressText(address, length, ip, port);
    }

    socket_t socket() const override { return sock_; }

private:
    bool writeAll(const std::string& bytes)
    {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t sent = write(bytes.data() + done, bytes.size() - done);
            if (sent <= 0)
                return false;
            done += static_cast<size_t>(sent);
        }
        return true;
    }

    socket_t sock_;
    std::chrono::milliseconds readLimit_;
    std::chrono::milliseconds writeLimit_;
    std::chrono::milliseconds drip_{0};
    bool broken_ = false;
};

// Microseconds are cut to whole milliseconds: 5 s and 500000 µs give 5500 ms.
std::chrono::milliseconds limitOf(time_t seconds, time_t microseconds)
{
    return std::chrono::seconds(seconds) + std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::microseconds(microseconds));
}

} // namespace

PlainServer::PlainServer(DripRule drip, HeadRule head) : drip_(std::move(drip)), head_(std::move(head)) {}

// Follows the library's settings: at most keep_alive_max_count_ requests, keep_alive_timeout_sec_
// idle time between them, and the read and write timeouts for every socket wait.
bool PlainServer::process_and_close_socket(socket_t sock)
{
    ConnectionStream stream(sock, limitOf(read_timeout_sec_, read_timeout_usec_),
                            limitOf(write_timeout_sec_, write_timeout_usec_));
    // Treats the listening socket being INVALID_SOCKET as the server stopping, so idle keep-alive
    // waits end early.
    const auto stopped = [this] { return svr_sock_ == INVALID_SOCKET; };
    bool served = false;
    for (size_t left = keep_alive_max_count_; left > 0; --left) {
        if (!stream.waitForRequest(std::chrono::seconds(keep_alive_timeout_sec_), stopped))
            break;
        bool closed = false;
        // Reset before the request, so an answer made before the callback runs (a bad request)
        // does not drip at the previous answer's pace.
        stream.drip(std::chrono::milliseconds(0));
        // Passing left == 1 marks the last request allowed, so the library closes after it. The
        // callback runs after the request is read and before the status line is written, so the
        // drip covers the head too.
        served = process_request(stream, left == 1, closed, [this, &stream](httplib::Request& request) {
            stream.drip(drip_ ? drip_(request) : std::chrono::milliseconds(0));
            if (const auto head = head_ ? head_(request) : std::nullopt)
                stream.sendWithoutEnd(*head);
        });
        // Stops once a request fails (a broken endless head included) or the library closes the
        // connection.
        if (!served || closed)
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

} // namespace demo
