#pragma once

#include "service_context.h"
#include "test_certificates.h"

#include <memory>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace demo {

// The listeners on 127.0.0.1: each one serves every role (client API, service host,
// update host, image host, downloads) plus the control endpoint /__demo/mode, through
// which tests switch misbehaviour on and off (GET shows it, POST replaces it).
class DemoServer {
public:
    explicit DemoServer(ServiceContext& ctx);
    ~DemoServer();

    // Binds a listener to 127.0.0.1 and returns its port (port 0 picks a free one).
    // Throws std::runtime_error when the port cannot be bound.
    int listenHttp(int port);
    int listenHttps(int port, const TestCertificates& certificates);

    // Serves on threads of their own until stop().
    void start();
    void stop();

private:
    // Binds and listens with a deep queue; the port, or -1.
    template <class Server>
    int bind(Server& server, int port);
    void configure(httplib::Server& server, const std::string& scheme);

    ServiceContext& ctx_;
    std::vector<std::unique_ptr<httplib::Server>> servers_;
    std::vector<std::thread> threads_;
};

} // namespace demo
