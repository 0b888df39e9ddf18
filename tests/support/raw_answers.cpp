/*
 * Writes raw bytes to HTTP clients on a loopback port. The constructor binds the port and starts
 * one thread running serve. serve accepts connections one at a time and hands each to answer.
 * Every wait goes through readyFor, so setting stopping_ ends any of them within one 50 ms poll
 * step.
 */
#include "raw_answers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace testsupport {

namespace {

// Waits for the socket in short steps until it is ready or the server stops.
bool readyFor(int socket, short events, const std::atomic<bool>& stopping)
{
    while (!stopping) {
        pollfd entry{socket, events, 0};
        const int ready = ::poll(&entry, 1, 50);
        if (ready > 0)
            return (entry.revents & (POLLERR | POLLNVAL)) == 0 || (entry.revents & events) != 0;
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return false;
}

} // namespace

RawAnswerServer::RawAnswerServer(std::string start, std::string repeated, std::uint64_t total)
    : start_(std::move(start)), repeated_(std::move(repeated)), total_(total)
{
    // The address keeps port 0, so bind takes a free port and getsockname reads back which one it
    // took.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener_, 16) != 0
        || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the raw answer server cannot listen");
    port_ = ntohs(address.sin_port);
    // The thread starts last, once listener_ and port_ hold their final values, since serve reads
    // them.
    thread_ = std::thread([this] { serve(); });
}

RawAnswerServer::~RawAnswerServer()
{
    // Setting stopping_ before join lets the thread leave its poll within 50 ms. The listener
    // closes only afterwards, because the thread still polls it until then.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string RawAnswerServer::base() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

void RawAnswerServer::serve()
{
    while (readyFor(listener_, POLLIN, stopping_)) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer(connection);
        ::close(connection);
    }
}

void RawAnswerServer::answer(int connection)
{
    // The request's head, up to its empty line.
    std::string request;
    char byte = 0;
    while (request.find("\r\n\r\n") == std::string::npos && readyFor(connection, POLLIN, stopping_)) {
        if (::recv(connection, &byte, 1, 0) != 1)
            return;
        request += byte;
    }
    std::uint64_t sent = 0;
    const auto send = [&](const std::string& bytes) {
        // Sending is capped at total_. With total 10 and a 4-byte start, the first piece sends
        // only 6 bytes. sent then equals total_ and send returns false, so answer returns and
        // serve closes the connection. A failed send ends it the same way, and MSG_NOSIGNAL keeps
        // a closed peer from raising SIGPIPE.
        for (std::size_t done = 0; done < bytes.size() && sent < total_;) {
            if (!readyFor(connection, POLLOUT, stopping_))
                return false;
            const auto length =
                static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size() - done, total_ - sent));
            const ssize_t n = ::send(connection, bytes.data() + done, length, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
            sent += static_cast<std::uint64_t>(n);
            lastSent_ = sent;
        }
        return sent < total_;
    };
    if (!send(start_))
        return;
    // Sent in pieces of about 64 KiB, whatever the repeated piece's size.
    std::string piece;
    // A 10-byte repeated becomes 6554 copies, 65540 bytes. An empty one leaves piece empty, so the
    // connection closes right after start.
    while (!repeated_.empty() && piece.size() < (64u << 10))
        piece += repeated_;
    while (!piece.empty() && send(piece)) {
    }
}

} // namespace testsupport
