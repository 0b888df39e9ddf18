#pragma once

#include <QProcess>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>

namespace httplib {
class Client;
}

namespace testsupport {

// Lets a test's client of a local server wait for a connection and an answer as long
// as a test waits for any state (kWaitLimit), instead of the client's few seconds: on
// a machine with every core busy the server answers late, and a late answer is no
// fault of what the test checks.
void waitAsLongAsTheTests(httplib::Client& client);

// The local demo service (orvane-demo-service beside the test program), run as a
// child process on free loopback ports with its TLS listener, for the life of the
// object. Throws std::runtime_error when it does not start.
class DemoService {
public:
    // `arguments` go on the service's command line after the port and data options.
    explicit DemoService(const std::filesystem::path& dataDir, const QStringList& arguments = {});
    ~DemoService();
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;

    // Replaces the misbehaviour switches; an empty (or null) object restores good
    // behaviour. True when the service took them; a refusal also fails the test.
    bool misbehave(const nlohmann::json& mode) const;
    // The bytes a plain GET of the path gives.
    std::string fetch(const std::string& path) const;
    std::string url(const std::string& path) const { return base + path; }
    // The GET requests for downloads so far, in order: {"path", "range"} each; an
    // empty array when the service does not answer.
    nlohmann::json downloads() const;
    // The GET requests for pictures so far, the same way.
    nlohmann::json pictures() const;

    std::string base;       // "http://127.0.0.1:<port>"
    std::string httpsBase;  // "https://127.0.0.1:<port>"
    std::filesystem::path dataDir;
    std::filesystem::path authority;  // the certificate authority of the https listener

private:
    nlohmann::json requestLog(const char* path) const;

    QProcess process_;
};

} // namespace testsupport
