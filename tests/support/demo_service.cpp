#include "support/demo_service.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace testsupport {

DemoService::DemoService(const std::filesystem::path& dataDir, const QStringList& arguments)
{
    process_.start(QCoreApplication::applicationDirPath() + "/orvane-demo-service",
                   QStringList{"--port", "0", "--https-port", "0", "--data", QString::fromStdString(dataDir.string())} +
                       arguments);
    if (!process_.waitForStarted(5000))
        throw std::runtime_error("the demo service does not start");
    // The plain listener's address comes first, then the TLS listener's.
    for (std::string* address : {&base, &httpsBase}) {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(10000))
                throw std::runtime_error("the demo service printed no address");
        }
        *address = process_.readLine().trimmed().toStdString();
    }
    authority = dataDir / "tls/ca.pem";
}

DemoService::~DemoService()
{
    process_.terminate();
    process_.waitForFinished(5000);
}

void DemoService::misbehave(const nlohmann::json& mode) const
{
    httplib::Client control(base);
    const auto res = control.Post("/__demo/mode", mode.dump(), "application/json");
    ASSERT_TRUE(res && res->status == 200);
}

std::string DemoService::fetch(const std::string& path) const
{
    httplib::Client client(base);
    const auto res = client.Get(path);
    return res && res->status == 200 ? res->body : std::string();
}

} // namespace testsupport
