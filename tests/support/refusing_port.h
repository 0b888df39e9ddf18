#pragma once

#include <string>

namespace testsupport {

// A loopback port that refuses every connection for the life of the object: bound,
// never listening, so that no other program can take it meanwhile.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace testsupport
