#pragma once

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The HTTP clients of the program. The HTTP library keeps what it reads of an
// answer's head (the status line, every header line, and in a chunked body each
// chunk's size line) in memory without a limit, before any handler of ours sees it:
// a header line that never ends filled a gigabyte in half a minute. So the clients
// made here read through streams of our own, and every byte they hand to the library
// is counted against a ReadBudget that the request's reader sets:
// - at first, the answer's head may take kMaxHeadBytes (interim answers, the status
//   line, the header lines and their line ends together), and each of its lines
//   kMaxHeadLineBytes: the library matches each status line against a regular
//   expression whose matching takes stack in proportion to the line (a status line of
//   30 KB overflowed a thread's 8 MiB and ended the program);
// - once the head is read (the library's response handler), the reader allows the
//   body what it may take, as sent (chunk lines and compressed bytes included):
//   ReadBudget::allowMore.
// A read past the budget fails: the library gives up the answer with Error::Read,
// and ReadBudget::exceeded tells the reader that the answer was too large.
//
// Over plain http the streams read what the other side sends in blocks of up to
// kReadBlockBytes per system call, where the library's own stream asks the socket for
// 4 KiB at a time, each after a poll of its own; the library still takes the bytes
// in pieces of a few KiB, copied out of the block. Over https they read what each TLS
// record holds. The client's settings (time-outs, socket options, redirects) are the
// library's; its read and write time-outs apply to each wait for the socket.
//
// Threads: a client, its budget and its streams belong to the thread that sends the
// request, as the library's client does.
namespace httpread {

// No real answer's head comes near: a few hundred bytes of headers, a few KiB with
// cookies.
inline constexpr std::uint64_t kMaxHeadBytes = std::uint64_t(64) << 10;
// The library itself refuses a header line longer than this, once it has read it.
inline constexpr std::uint64_t kMaxHeadLineBytes = 8192;

constexpr std::size_t kReadBlockBytes = 256 * 1024;

// What the streams of one request may still read.
class ReadBudget {
public:
    ReadBudget() = default;

    // The head has been read: from now on, `bytes` more may be read (whatever was
    // left before), in lines of any length.
    void allowMore(std::uint64_t bytes);

    // True once a read was refused because the budget was spent.
    bool exceeded() const { return exceeded_; }

    // For the streams: whether nothing more may be read at all.
    bool spent() const { return read_ == limit_; }
    // For the streams: how many of the `size` bytes at `data`, the next ones read, may
    // be handed over. None refuses the read, which marks the budget exceeded.
    std::size_t take(const char* data, std::size_t size);

private:
    std::uint64_t read_ = 0;
    std::uint64_t limit_ = kMaxHeadBytes;
    bool inHead_ = true;
    std::uint64_t lineBytes_ = 0;  // of the head's current line
    bool exceeded_ = false;
};

// A client for the origin "http://host[:port]" or "https://host[:port]" (default
// ports 80 and 443) whose requests read within `budget`; null for any other address.
std::shared_ptr<httplib::ClientImpl> makeClient(const std::string& origin, std::shared_ptr<ReadBudget> budget);

} // namespace httpread
