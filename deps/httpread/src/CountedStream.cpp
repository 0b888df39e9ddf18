/*
 * Adapts a Wire to httplib's Stream, reading the wire in blocks and handing bytes to the library
 * only as far as the ReadBudget takes them; writes go straight to the wire. next_ and end_ mark
 * the unread part of the block, and read refills the block only once that part is used up.
 */
#include "CountedStream.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace httpread::detail {

namespace {

using NameOf = int (*)(int, sockaddr*, socklen_t*);

// If getpeername, getsockname or the numeric lookup fails, ip and port are left as the caller had
// them.
void describe(socket_t socket, NameOf nameOf, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    char host[NI_MAXHOST] = {};
    if (nameOf(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST)
            != 0)
        return;
    ip = host;
    port = ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                               : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

} // namespace

CountedStream::CountedStream(Wire& wire, ReadBudget& budget) : wire_(wire), budget_(budget), block_(kReadBlockBytes) {}

bool CountedStream::is_readable() const
{
    // Bytes already in the block count as readable without waiting on the socket.
    return next_ < end_ || wire_.readable();
}

bool CountedStream::is_writable() const
{
    return wire_.writable();
}

ssize_t CountedStream::read(char* ptr, size_t size)
{
    if (size == 0)
        return 0;
    // A spent budget still goes through take with nothing, which marks it exceeded before the read
    // fails.
    if (budget_.spent()) {
        budget_.take(nullptr, 0);  // refused
        return -1;
    }
    if (next_ == end_) {
        const ssize_t got = wire_.readSome(block_.data(), block_.size());
        if (got <= 0)
            return got;
        next_ = 0;
        end_ = static_cast<size_t>(got);
    }
    // The budget may take fewer bytes than offered; the rest stays in the block, and a count of 0
    // fails the read.
    const size_t count = budget_.take(block_.data() + next_, std::min(size, end_ - next_));
    if (count == 0)
        return -1;
    std::memcpy(ptr, block_.data() + next_, count);
    next_ += count;
    return static_cast<ssize_t>(count);
}

ssize_t CountedStream::write(const char* ptr, size_t size)
{
    return wire_.writeSome(ptr, size);
}

void CountedStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    describe(wire_.socket(), &::getpeername, ip, port);
}

void CountedStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    describe(wire_.socket(), &::getsockname, ip, port);
}

socket_t CountedStream::socket() const
{
    return wire_.socket();
}

} // namespace httpread::detail
