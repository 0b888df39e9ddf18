#pragma once

#include <httplib.h>

#include <cstddef>

// What a stream reads from and writes to: the socket itself over plain http, the TLS
// session on it over https. Each call waits for the socket at most its time-out.
namespace httpread::detail {

class Wire {
public:
    virtual ~Wire() = default;

    // Up to `size` bytes as they arrive: their count, 0 at the end, -1 on a failure or
    // after the read time-out.
    virtual ssize_t readSome(char* into, std::size_t size) = 0;
    // Some of the bytes: their count, -1 on a failure or after the write time-out.
    virtual ssize_t writeSome(const char* from, std::size_t size) = 0;
    // True when a read would find something within the read time-out.
    virtual bool readable() const = 0;
    // True when a write would go out within the write time-out.
    virtual bool writable() const = 0;

    virtual socket_t socket() const = 0;
};

// True once the socket is ready for `events` (poll's) within the time-out.
bool socketReady(socket_t socket, short events, int timeoutMs);

class PlainWire final : public Wire {
public:
    PlainWire(socket_t socket, int readTimeoutMs, int writeTimeoutMs);

    ssize_t readSome(char* into, std::size_t size) override;
    ssize_t writeSome(const char* from, std::size_t size) override;
    bool readable() const override;
    bool writable() const override;
    socket_t socket() const override { return socket_; }

private:
    const socket_t socket_;
    const int readTimeoutMs_;
    const int writeTimeoutMs_;
};

// A TLS session the library has set up (its handshake done, its socket blocking).
class TlsWire final : public Wire {
public:
    TlsWire(SSL* ssl, socket_t socket, int readTimeoutMs, int writeTimeoutMs);

    ssize_t readSome(char* into, std::size_t size) override;
    ssize_t writeSome(const char* from, std::size_t size) override;
    bool readable() const override;
    bool writable() const override;
    socket_t socket() const override { return socket_; }

private:
    SSL* const ssl_;
    const socket_t socket_;
    const int readTimeoutMs_;
    const int writeTimeoutMs_;
};

} // namespace httpread::detail
