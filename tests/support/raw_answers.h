#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace testsupport {

// A server on 127.0.0.1 that answers every request with bytes written straight to
// the socket: the shapes of answers no HTTP server library writes (a header line that
// never ends, headers without end, a chunk line without end). After the request's head
// it sends `start`, then `repeated` again and again until the client goes (or, with
// `total`, until that many bytes went out; then it closes the connection).
// Connections are served one after another on a thread of the server's.
class RawAnswerServer {
public:
    RawAnswerServer(std::string start, std::string repeated, std::uint64_t total = UINT64_MAX);
    ~RawAnswerServer();
    RawAnswerServer(const RawAnswerServer&) = delete;
    RawAnswerServer& operator=(const RawAnswerServer&) = delete;

    // "http://127.0.0.1:<port>"
    std::string base() const;

    // What the last connection took before it ended, in bytes.
    std::uint64_t lastSent() const { return lastSent_; }

private:
    void serve();
    void answer(int connection);

    const std::string start_;
    const std::string repeated_;
    const std::uint64_t total_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> lastSent_{0};
    std::thread thread_;
};

} // namespace testsupport
