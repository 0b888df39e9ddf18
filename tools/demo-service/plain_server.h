#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>

namespace demo {

// The HTTP library's plain-http server, its connections read and written through a
// socket stream of our own (the library's is out of reach) so that an answer can
// drip from its first byte: the status line and the headers too, which are all of a
// HEAD answer, and which a client reads with no hold on them. Otherwise each
// connection is served as the library serves it: requests one after another while
// the connection is kept alive, the server's read, write and keep-alive times.
//
// Threads: the library's; the drip rule runs on the thread of the connection.
class PlainServer : public httplib::Server {
public:
    // The pause before each byte of the answer to a request; zero: none.
    using DripRule = std::function<std::chrono::milliseconds(const httplib::Request& request)>;

    explicit PlainServer(DripRule drip);

private:
    bool process_and_close_socket(socket_t sock) override;

    DripRule drip_;
};

} // namespace demo
