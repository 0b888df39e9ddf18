/*
 * Gives each test its own client. SetUp makes a cache folder and a settings record under the temp
 * dir, passes them with the thread pool to OVHttp::setup, and points all three base URLs at the
 * fake service. TearDown drains the pool before it drops the log capture and clears the client.
 * Cache file paths are worked out here independently, so tests check the client's naming and do
 * not repeat it.
 */
#include "client_fixture.h"

#include "utils/Handler.h"

#include <helmkit/strings.h>

#include <QCryptographicHash>

namespace webtest {

void ClientTest::SetUp()
{
    Handler::init();
    cacheDir = dir / "cache";
    std::filesystem::create_directories(cacheDir);
    config = std::make_unique<Config>(helmkit::utf8ToWide((dir / "orvane.cfg").string()));
    config->Lang = 1;
    config->Uid = L"u-42";
    config->Ticket = L"tk-secret-99";
    OVHttp::setup({helmkit::utf8ToWide(cacheDir.string()), config.get(), &pool, [] { return std::wstring(L"3141592653"); },
                   "1.0.0", "abc1234"});
    clientApiBaseUrl = service.base();
    serviceBaseUrl = service.base();
    updateBaseUrl = service.base();

    logs = std::make_unique<testsupport::LogCapture>("%L | %v", spdlog::level::debug);
}

void ClientTest::TearDown()
{
    pool.waitForDone();
    logs.reset();
    OVHttp::setup({});
}

std::string ClientTest::log() const
{
    return logs->text();
}

std::filesystem::path ClientTest::cacheBody(const std::string& key) const
{
    const QByteArray hex = QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256).toHex();
    return cacheDir / hex.toStdString();
}

std::filesystem::path ClientTest::cacheStamp(const std::string& key) const
{
    // The stamp sits beside the body under the same hex name with .json added.
    return cacheBody(key).string() + ".json";
}

void ClientTest::writeEntry(const std::string& key, const std::string& body, const std::string& stamp) const
{
    dir.write(cacheBody(key).lexically_relative(dir.path()), body);
    dir.write(cacheStamp(key).lexically_relative(dir.path()), stamp);
}

} // namespace webtest
