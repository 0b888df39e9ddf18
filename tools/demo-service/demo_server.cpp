#include "demo_server.h"

#include "client_api.h"
#include "file_serving.h"
#include "plain_server.h"
#include "service_api.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <stdexcept>

namespace demo {

namespace {

constexpr const char* kControlPath = "/__demo/mode";
constexpr const char* kDownloadLogPath = "/__demo/downloads";
constexpr const char* kPictureLogPath = "/__demo/pictures";
constexpr std::size_t kPayloadLimit = 64u << 20;
// Pending connections the kernel keeps for a listener. A page asks for all its
// pictures at once, one connection each; the HTTP library listens with a queue of
// 5 (fixed when it was compiled), so the rest were dropped and retried by the
// kernel for seconds.
constexpr int kListenBacklog = 4096;
// Requests answered at once. A page asks for all its pictures together; with the
// library's workers (one per core) a data request waited behind their drawing, on a
// busy machine longer than the program waits for an answer.
constexpr std::size_t kWorkers = 64;

// A server whose bound socket can listen again with a deeper queue.
template <class Base>
class DeepQueueServer : public Base {
public:
    using Base::Base;

    bool deepenQueue(int backlog) { return ::listen(this->svr_sock_, backlog) == 0; }
};

bool isControl(const httplib::Request& req)
{
    return req.path == kControlPath || req.path == kDownloadLogPath || req.path == kPictureLogPath;
}

void addControl(httplib::Server& server, MisbehaviourSwitch& mode, const RequestLog& downloads,
                const RequestLog& pictures)
{
    for (const auto& [path, log] : {std::pair{kDownloadLogPath, &downloads}, std::pair{kPictureLogPath, &pictures}}) {
        server.Get(path, [log = log](const httplib::Request&, httplib::Response& res) {
            res.set_content(log->entries().dump(), "application/json");
        });
    }
    server.Get(kControlPath, [&mode](const httplib::Request&, httplib::Response& res) {
        res.set_content(misbehaviourToJson(mode.get()).dump(), "application/json");
    });
    server.Post(kControlPath, [&mode](const httplib::Request& req, httplib::Response& res) {
        try {
            const auto doc = req.body.empty() ? nlohmann::json::object() : nlohmann::json::parse(req.body);
            mode.set(misbehaviourFromJson(doc));
            res.set_content(misbehaviourToJson(mode.get()).dump(), "application/json");
        } catch (const std::exception& e) {
            res.status = 400;
            res.set_content(e.what(), "text/plain");
        }
    });
}

} // namespace

DemoServer::DemoServer(ServiceContext& ctx) : ctx_(ctx) {}

DemoServer::~DemoServer()
{
    stop();
}

void DemoServer::configure(httplib::Server& server, const std::string& scheme)
{
    // The library's listeners also take SO_REUSEPORT, with which a second service on a
    // port another one listens on (one of an earlier run left running) would share it.
    server.set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.set_payload_max_length(kPayloadLimit);
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        res.status = 500;
        res.set_content("demo service failure: " + what, "text/plain");
    });
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (isControl(req))
            return httplib::Server::HandlerResponse::Unhandled;
        const Misbehaviour mode = ctx_.mode.get();
        if (mode.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(mode.delayMs));
        auto failure = mode.failPaths.find(req.path);
        if (failure == mode.failPaths.end())
            failure = mode.failPaths.find("*");
        if (failure == mode.failPaths.end())
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = failure->second;
        res.set_content("<html><body>demo failure " + std::to_string(failure->second) + "</body></html>",
                        "text/html");
        return httplib::Server::HandlerResponse::Handled;
    });
    addControl(server, ctx_.mode, ctx_.downloads, ctx_.pictureRequests);
    addClientApi(server, ctx_, scheme);
    addServiceApi(server, ctx_, scheme);
    addFileServing(server, ctx_);
}

template <class Server>
int DemoServer::bind(Server& server, int port)
{
    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                                : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound > 0 && !server.deepenQueue(kListenBacklog))
        return -1;
    return bound;
}

int DemoServer::listenHttp(int port)
{
    // Answers drip, or their heads go on without end, only here (the TLS listener
    // keeps the library's own stream), and never the control endpoint's, through
    // which a test ends them.
    auto server = std::make_unique<DeepQueueServer<PlainServer>>(
        [this](const httplib::Request& req) {
            return isControl(req) ? std::chrono::milliseconds(0) : answerDrip(ctx_.mode.get(), req.path);
        },
        [this](const httplib::Request& req) -> std::optional<PlainServer::EndlessHead> {
            const EndlessHead head = ctx_.mode.get().endlessHead;
            if (isControl(req) || head == EndlessHead::None)
                return std::nullopt;
            return PlainServer::EndlessHead{endlessHeadStart(head), endlessHeadPiece(head)};
        });
    configure(*server, "http");
    const int bound = bind(*server, port);
    if (bound <= 0)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    servers_.push_back(std::move(server));
    return bound;
}

int DemoServer::listenHttps(int port, const TestCertificates& certificates)
{
    auto server = std::make_unique<DeepQueueServer<httplib::SSLServer>>(certificates.certificate.c_str(),
                                                                        certificates.privateKey.c_str());
    if (!server->is_valid())
        throw std::runtime_error("the TLS listener cannot use its certificate");
    configure(*server, "https");
    const int bound = bind(*server, port);
    if (bound <= 0)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    servers_.push_back(std::move(server));
    return bound;
}

void DemoServer::start()
{
    for (auto& server : servers_)
        threads_.emplace_back([s = server.get()] { s->listen_after_bind(); });
    // The server's stop() does nothing until its loop runs: a stop that came first
    // would leave the loop waiting in accept() for good. Return only once every
    // listener runs.
    for (size_t i = 0; i < servers_.size(); ++i) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!servers_[i]->is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void DemoServer::stop()
{
    for (auto& server : servers_)
        server->stop();
    for (auto& thread : threads_) {
        if (thread.joinable())
            thread.join();
    }
    threads_.clear();
}

} // namespace demo
