#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace demo {

// The HTTP library's plain-http server, its connections read and written through a
// socket stream of our own (the library's is out of reach) so that an answer can
// drip from its first byte: the status line and the headers too, which are all of a
// HEAD answer, and which a client reads with no hold on them; or so that its head
// never ends, which the library cannot write at all. Otherwise each connection is
// served as the library serves it: requests one after another while the connection is
// kept alive, the server's read, write and keep-alive times.
//
// Threads: the library's; the rules run on the thread of the connection.
class PlainServer : public httplib::Server {
public:
    // The pause before each byte of the answer to a request; zero: none.
    using DripRule = std::function<std::chrono::milliseconds(const httplib::Request& request)>;

    // A head without end in place of the answer: `start`, then `repeated` again and
    // again until the client goes; the connection is closed after it.
    struct EndlessHead {
        std::string start;
        std::string repeated;
    };
    using HeadRule = std::function<std::optional<EndlessHead>(const httplib::Request& request)>;

    PlainServer(DripRule drip, HeadRule head);

private:
    bool process_and_close_socket(socket_t sock) override;

    DripRule drip_;
    HeadRule head_;
};

} // namespace demo
