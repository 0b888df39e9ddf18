#pragma once

#include <httplib.h>

#include <cstddef>
#include <memory>
#include <string>

// A client of the HTTP library for downloads. Over plain http it reads what the
// other side sends in blocks of up to kReadBlockBytes per system call, where the
// library's own stream asks the socket for 4 KiB at a time, each after a poll of its
// own: a download over a fast link spent most of its time in those calls. The
// library still hands the body to the content receiver in pieces of up to 4 KiB,
// now copied out of the block. Over https the library's own stream stays, which
// reads whole TLS records.
//
// The client's settings (time-outs, socket options, redirects) are the library's;
// its read and write time-outs apply to each wait for the socket, as before.
// Threads: as the library's client.

constexpr std::size_t kReadBlockBytes = 256 * 1024;

// A client for the origin "http://host[:port]" or "https://host[:port]" (default
// ports 80 and 443); null for any other address.
std::shared_ptr<httplib::ClientImpl> makeBlockReadingClient(const std::string& origin);
