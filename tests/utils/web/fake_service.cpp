/*
 * Runs an HTTP server on a free loopback port in a background thread, records every request it
 * receives, and replies with an answer that tests can swap at any time. GET and POST routes for
 * any path both end in handle(). handle() appends the record and copies the current answer under
 * one mutex, then runs the answer outside it. requests(), lastRequest() and requestCount() read
 * the records under that same mutex. The constructor returns only once the server runs, and the
 * destructor stops the server and joins its thread.
 */
#include "fake_service.h"

#include "support/refusing_port.h"

namespace webtest {

FakeService::FakeService()
{
    // The default answer is installed before the server starts, so even the first request finds
    // one.
    answerJson(R"({"status":1})");
    // GET passes an empty record; handle() builds it from the request because its method is empty.
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, {}, res); });
    // Bodies are read here so that multipart items keep their order.
    server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
        SeenRequest seen{req.method, req.path, {}, {}, req.headers};
        if (req.is_multipart_form_data()) {
            // The item callback opens a part and the data callback appends to the last one, so
            // each chunk lands in the item opened most recently and the parts keep body order.
            read(
                [&seen](const httplib::MultipartFormData& item) {
                    seen.parts.push_back(item);
                    return true;
                },
                [&seen](const char* data, size_t length) {
                    seen.parts.back().content.append(data, length);
                    return true;
                });
        } else {
            std::string body;
            read([&body](const char* data, size_t length) {
                body.append(data, length);
                return true;
            });
            // httplib::Params is a multimap, so a body "a=b&a=c" keeps both values under "a".
            httplib::Params fields;
            httplib::detail::parse_query_text(body, fields);
            seen.fields.insert(fields.begin(), fields.end());
        }
        handle(req, std::move(seen), res);
    });
    // The port is known before listening starts, so base() works as soon as construction ends.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // The constructor spins here so that a test's first request cannot reach a port that is not
    // yet listening.
    while (!server_.is_running())
        std::this_thread::yield();
}

FakeService::~FakeService()
{
    // stop() makes listen_after_bind() return; without it, join() would wait forever.
    server_.stop();
    thread_.join();
}

std::string FakeService::base() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

void FakeService::answer(Answer answer)
{
    // Server threads read answer_ in handle(), so replacing it must hold the same lock.
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
}

void FakeService::answerJson(const std::string& body, const httplib::Headers& headers)
{
    answer([body, headers](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        for (const auto& [name, value] : headers)
            res.set_header(name, value);
        res.set_content(body, "application/json");
    });
}

void FakeService::answerDripping(const std::string& body, std::chrono::milliseconds pause)
{
    answer([body, pause](const httplib::Request&, httplib::Response& res) {
        // The declared length goes out in the headers, then each provider call sleeps and writes
        // the single byte at offset. A 12-byte body with a 60 ms pause takes about 720 ms, and a
        // failed write, returned as is, ends the reply.
        res.set_content_provider(body.size(), "application/json",
                                 [body, pause](size_t offset, size_t, httplib::DataSink& sink) {
                                     std::this_thread::sleep_for(pause);
                                     return sink.write(body.data() + offset, 1);
                                 });
    });
}

void FakeService::handle(const httplib::Request& req, SeenRequest seen, httplib::Response& res)
{
    if (seen.method.empty())
        seen = SeenRequest{req.method, req.path, {}, {}, req.headers};
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        seen_.push_back(std::move(seen));
        // The answer is copied under the lock and run after it, so a slow answer blocks neither
        // the recording of other requests nor answer() from a test.
        answer = answer_;
    }
    answer(req, res);
}
std::vector<SeenRequest> FakeService::requests() const
{
    std::lock_guard lock(mutex_);
    return seen_;
}

SeenRequest FakeService::lastRequest() const
{
    std::lock_guard lock(mutex_);
    return seen_.empty() ? SeenRequest{} : seen_.back();
}

size_t FakeService::requestCount() const
{
    std::lock_guard lock(mutex_);
    return seen_.size();
}

int closedPort()
{
    return testsupport::RefusingPort().port();
}

} // namespace webtest
