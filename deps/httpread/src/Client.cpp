/*
 * Builds httplib clients whose reads all pass through a shared ReadBudget. makeClient parses an
 * origin and picks the plain or TLS CountingClient. For each request the library calls
 * process_socket, which wraps the socket or TLS session in a Wire and a CountedStream that charges
 * every byte it hands out to the budget. In head mode take also caps each line; allowMore ends
 * head mode and sets a byte limit.
 */
#include "httpread/Client.h"

#include "CountedStream.h"
#include "Wires.h"

#include <helmkit/uri.h>

#include <algorithm>
#include <limits>
#include <type_traits>

namespace httpread {

// Saturates instead of wrapping: with read_ 500 and bytes 1000 the limit becomes 1500, while bytes
// near the maximum leave the limit at the maximum.
void ReadBudget::allowMore(std::uint64_t bytes)
{
    inHead_ = false;
    limit_ = bytes > std::numeric_limits<std::uint64_t>::max() - read_ ? std::numeric_limits<std::uint64_t>::max()
                                                                       : read_ + bytes;
}

std::size_t ReadBudget::take(const char* data, std::size_t size)
{
    // Offers at most what is left below the limit, so once read_ reaches limit_ this is 0.
    auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, limit_ - read_));
    // A newline resets the line count. The first byte that would make a line longer than
    // kMaxHeadLineBytes cuts the count there, so an over-long line is handed out only up to the
    // cap and the next call gets 0.
    for (std::size_t i = 0; inHead_ && i < count; ++i) {
        if (data[i] == '\n') {
            lineBytes_ = 0;
        } else if (lineBytes_ == kMaxHeadLineBytes) {
            count = i;
        } else {
            ++lineBytes_;
        }
    }
    // Zero bytes mark the budget exceeded, whether the cause is the limit, an over-long line or an
    // empty offer.
    if (count == 0)
        exceeded_ = true;
    read_ += count;
    return count;
}

namespace {

int milliseconds(time_t sec, time_t usec)
{
    // Folds the library's seconds and microseconds into one timeout: 5 s and 250000 us give 5250
    // ms.
    return static_cast<int>(sec * 1000 + usec / 1000);
}

// A client of the library (Base: its plain or its TLS client) whose requests read
// through a counted stream over the socket, or over the TLS session the library set
// up on it.
template <typename Base>
class CountingClient final : public Base {
public:
    CountingClient(const std::string& host, int port, std::shared_ptr<ReadBudget> budget)
        : Base(host, port), budget_(std::move(budget))
    {
    }

private:
    // The wire and stream live only for this callback; with a TLS base, a socket without a session
    // gets no request.
    bool process_socket(const typename Base::Socket& socket,
                        std::function<bool(httplib::Stream& strm)> callback) override
    {
        const int readMs = milliseconds(this->read_timeout_sec_, this->read_timeout_usec_);
        const int writeMs = milliseconds(this->write_timeout_sec_, this->write_timeout_usec_);
        if constexpr (std::is_same_v<Base, httplib::SSLClient>) {
            if (!socket.ssl)
                return false;
            detail::TlsWire wire(socket.ssl, socket.sock, readMs, writeMs);
            detail::CountedStream stream(wire, *budget_);
            return callback(stream);
        } else {
            detail::PlainWire wire(socket.sock, readMs, writeMs);
            detail::CountedStream stream(wire, *budget_);
            return callback(stream);
        }
    }

    const std::shared_ptr<ReadBudget> budget_;
};

} // namespace

std::shared_ptr<httplib::ClientImpl> makeClient(const std::string& origin, std::shared_ptr<ReadBudget> budget)
{
    if (!budget)
        return nullptr;
    try {
        const helmkit::Uri uri(origin);
        std::string host = uri.host();
        // An IPv6 literal such as [::1] loses its brackets, so the client gets ::1.
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        // A port of 0 means the address names none, so the scheme's default is used below.
        const uint32_t port = uri.port();
        if (host.empty() || port > 65535)
            return nullptr;
        if (uri.scheme() == "http")
            return std::make_shared<CountingClient<httplib::ClientImpl>>(host, port != 0 ? static_cast<int>(port) : 80,
                                                                         std::move(budget));
        if (uri.scheme() == "https")
            return std::make_shared<CountingClient<httplib::SSLClient>>(host, port != 0 ? static_cast<int>(port) : 443,
                                                                        std::move(budget));
    } catch (const std::exception&) {
        // An address that cannot be parsed has no client.
    }
    // Any scheme but http and https gets no client.
    return nullptr;
}

} // namespace httpread
