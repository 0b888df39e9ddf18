/*
 * Reads and writes the socket, or the TLS session on it, after waiting with poll for at most the
 * timeout. Plain calls retry when a signal interrupts them. A TLS read loops until it gets data,
 * the end of the session or a failure.
 */
#include "Wires.h"

#include <openssl/ssl.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace httpread::detail {

namespace {

template <typename Call>
ssize_t retryOnSignal(const Call& call)
{
    ssize_t result = 0;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

int tlsLength(std::size_t size)
{
    // SSL_read and SSL_write take an int length, so a larger size is clamped to INT_MAX and only
    // part of it is handled.
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

} // namespace

bool socketReady(socket_t socket, short events, int timeoutMs)
{
    pollfd entry{socket, events, 0};
    int result = 0;
    // An interrupted poll starts again with the full timeout; a timeout (0) or an error gives
    // false.
    do {
        result = ::poll(&entry, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

Wire::Wire(socket_t socket, int readTimeoutMs, int writeTimeoutMs)
    : socket_(socket), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs)
{
}

bool Wire::readable() const
{
    return socketReady(socket_, POLLIN, readTimeoutMs_);
}

bool Wire::writable() const
{
    return socketReady(socket_, POLLOUT, writeTimeoutMs_);
}

ssize_t PlainWire::readSome(char* into, std::size_t size)
{
    if (!readable())
        return -1;
    return retryOnSignal([&] { return ::recv(socket_, into, size, 0); });
}

ssize_t PlainWire::writeSome(const char* from, std::size_t size)
{
    if (!writable())
        return -1;
    // With MSG_NOSIGNAL, a closed peer makes send fail instead of raising SIGPIPE.
    return retryOnSignal([&] { return ::send(socket_, from, size, MSG_NOSIGNAL); });
}

TlsWire::TlsWire(SSL* ssl, socket_t socket, int readTimeoutMs, int writeTimeoutMs)
    : Wire(socket, readTimeoutMs, writeTimeoutMs), ssl_(ssl)
{
}

ssize_t TlsWire::readSome(char* into, std::size_t size)
{
    for (;;) {
        if (!readable())
            return -1;
        const int got = SSL_read(ssl_, into, tlsLength(size));
        if (got > 0)
            return got;
        switch (SSL_get_error(ssl_, got)) {
        case SSL_ERROR_ZERO_RETURN:
            return 0;
        case SSL_ERROR_WANT_READ:
            continue;  // a record not whole yet, or no application data in it
        case SSL_ERROR_SYSCALL:
            if (errno == EINTR)
                continue;
            break;
        default:
            break;
        }
        // As the library's own stream: a session the other side closed without its
        // notice ends the answer like a notice.
        return got == 0 ? 0 : -1;
    }
}

ssize_t TlsWire::writeSome(const char* from, std::size_t size)
{
    if (!writable())
        return -1;
    const int sent = SSL_write(ssl_, from, tlsLength(size));
    // Every SSL_write failure, including a request to retry, is reported as -1.
    return sent > 0 ? sent : -1;
}

bool TlsWire::readable() const
{
    // Bytes the session has already decrypted do not show on the socket, so poll alone could wait
    // for data that is already here.
    return SSL_pending(ssl_) > 0 || Wire::readable();
}

} // namespace httpread::detail
