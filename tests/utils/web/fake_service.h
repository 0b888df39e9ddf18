#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace webtest {

// What the fake service saw of one request.
struct SeenRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> fields;  // form fields (urlencoded bodies)
    std::vector<httplib::MultipartFormData> parts;   // multipart items, in body order
    httplib::Headers headers;
};

// An HTTP server on 127.0.0.1 (free port) answering every path with `answer`,
// which tests replace; it records every request.
class FakeService {
public:
    using Answer = std::function<void(const httplib::Request&, httplib::Response&)>;

    FakeService();
    ~FakeService();

    std::string base() const;  // "http://127.0.0.1:<port>"
    int port() const { return port_; }

    // Every later request gets this answer.
    void answer(Answer answer);
    // Every later request gets this JSON text with status 200.
    void answerJson(const std::string& body, const httplib::Headers& headers = {});
    // Every later request gets this JSON text with status 200 one byte at a time,
    // `pause` apart, after headers that give its whole length: a service that keeps
    // answering, too slowly. A connection the client drops ends it.
    void answerDripping(const std::string& body, std::chrono::milliseconds pause);

    std::vector<SeenRequest> requests() const;
    SeenRequest lastRequest() const;
    size_t requestCount() const;

private:
    void handle(const httplib::Request& req, SeenRequest seen, httplib::Response& res);

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    Answer answer_;
    std::vector<SeenRequest> seen_;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();

} // namespace webtest
