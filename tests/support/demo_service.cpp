/*
 * Runs the demo service as a child process and talks to it over plain HTTP. The constructor starts
 * it with port 0 for both listeners, so it picks free ports, and reads back the two addresses it
 * prints. Every control call then makes a fresh httplib client to `base`, with the long timeouts
 * of waitAsLongAsTheTests.
 */
#include "support/demo_service.h"

#include "support/wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace testsupport {

void waitAsLongAsTheTests(httplib::Client& client)
{
    // duration_cast truncates to whole seconds: a limit of 2500 ms would give 2 s.
    const auto limit = std::chrono::duration_cast<std::chrono::seconds>(kWaitLimit);
    client.set_connection_timeout(limit);
    client.set_read_timeout(limit);
    client.set_write_timeout(limit);
}

DemoService::DemoService(const std::filesystem::path& dataDir, const QStringList& arguments)
    : dataDir(dataDir)
    , authority(dataDir / "tls/ca.pem")
{
    process_.start(QCoreApplication::applicationDirPath() + "/orvane-demo-service",
                   QStringList{"--port", "0", "--https-port", "0", "--data", QString::fromStdString(dataDir.string())} +
                       arguments);
    const int limit = static_cast<int>(stretched().count());
    if (!process_.waitForStarted(limit))
        throw std::runtime_error("the demo service does not start");
    // The plain listener's address comes first, then the TLS listener's.
    for (std::string* address : {&base, &httpsBase}) {
        // A line may arrive in pieces, so the loop waits again until a whole line is buffered; a
        // single wait that brings nothing within the limit throws.
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(limit))
                throw std::runtime_error("the demo service printed no address");
        }
        *address = process_.readLine().trimmed().toStdString();
    }
}

DemoService::~DemoService()
{
    process_.terminate();
    // An orderly end is asked for first; a service still running after 30 seconds is killed, and
    // the last wait reaps it.
    if (!process_.waitForFinished(30000))
        process_.kill();
    process_.waitForFinished();
}

bool DemoService::misbehave(const nlohmann::json& mode) const
{
    httplib::Client control(base);
    waitAsLongAsTheTests(control);
    const auto res =
        control.Post("/__demo/mode", mode.is_null() ? std::string("{}") : mode.dump(), "application/json");
    const bool taken = res && res->status == 200;
    EXPECT_TRUE(taken) << "the demo service did not take the mode " << mode.dump();
    return taken;
}

std::string DemoService::fetch(const std::string& path) const
{
    httplib::Client client(base);
    waitAsLongAsTheTests(client);
    const auto res = client.Get(path);
    // A failed request, a non-200 answer and an empty body all give an empty string.
    return res && res->status == 200 ? res->body : std::string();
}

nlohmann::json DemoService::downloads() const
{
    return requestLog("/__demo/downloads");
}

nlohmann::json DemoService::pictures() const
{
    return requestLog("/__demo/pictures");
}

nlohmann::json DemoService::requestLog(const char* path) const
{
    httplib::Client control(base);
    waitAsLongAsTheTests(control);
    const auto res = control.Get(path);
    if (!res || res->status != 200)
        return nlohmann::json::array();
    // Parsed without exceptions: a body that is no JSON array gives an empty array, as a failed
    // request does.
    nlohmann::json list = nlohmann::json::parse(res->body, nullptr, false);
    return list.is_array() ? list : nlohmann::json::array();
}

} // namespace testsupport
