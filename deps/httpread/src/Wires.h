#pragma once

#include <httplib.h>

#include <cstddef>

// What a stream reads from and writes to: the socket itself over plain http, the TLS
// session on it over https. Each call waits for the socket at most its time-out.
namespace httpread::detail {

// True once the socket is ready for `events` (poll's) within the time-out.
bool socketReady(socket_t socket, short events, int timeoutMs);

class Wire {
public:
    Wire(socket_t socket, int readTimeoutMs, int writeTimeoutMs);
    virtual ~Wire() = default;

    // Up to `size` bytes as they arrive: their count, 0 at the end, -1 on a failure or
    // after the read time-out.
    virtual ssize_t readSome(char* into, std::size_t size) = 0;
    // Some of the bytes: their count, -1 on a failure or after the write time-out.
    virtual ssize_t writeSome(const char* from, std::size_t size) = 0;
    // True when a read would find something within the read time-out.
    virtual bool readable() const;
    // True when a write would go out within the write time-out.
    bool writable() const;

    socket_t socket() const { return socket_; }

protected:
    const socket_t socket_;
    const int readTimeoutMs_;
    const int writeTimeoutMs_;
};

class PlainWire final : public Wire {
public:
    using Wire::Wire;

    ssize_t readSome(char* into, std::size_t size) override;
    ssize_t writeSome(const char* from, std::size_t size) override;
};

// A TLS session the library has set up (its handshake done, its socket blocking).
class TlsWire final : public Wire {
public:
    TlsWire(SSL* ssl, socket_t socket, int readTimeoutMs, int writeTimeoutMs);

    ssize_t readSome(char* into, std::size_t size) override;
    ssize_t writeSome(const char* from, std::size_t size) override;
    // Also what the session holds already.
    bool readable() const override;

private:
    SSL* const ssl_;
};

} // namespace httpread::detail
