#pragma once

#include "fake_service.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include "utils/web/OvHttpFetch.h"
#include "utils/Config.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace webtest {

// A client wired to a fresh fake service, a fresh cache folder and a fresh settings
// record, with the log captured at debug level.
class ClientTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Everything logged so far.
    std::string log() const;

    // The cache files of a key, named by the SHA-256 of the key (computed apart from
    // the client).
    std::filesystem::path cacheBody(const std::string& key) const;
    std::filesystem::path cacheStamp(const std::string& key) const;

    // Writes a cache entry by hand.
    void writeEntry(const std::string& key, const std::string& body, const std::string& stamp) const;

    FakeService service;
    testsupport::TempDir dir;
    std::filesystem::path cacheDir;
    std::unique_ptr<Config> config;
    QThreadPool pool;
    std::unique_ptr<testsupport::LogCapture> logs;
};

// "[0,0,...,0]" with that many zeros.
inline std::string zeroList(std::size_t zeros)
{
    std::string list = "[";
    list.reserve(2 * zeros + 1);
    for (std::size_t i = 0; i < zeros; ++i)
        list += i == 0 ? "0" : ",0";
    return list + "]";
}

inline std::shared_ptr<std::string> holder(const std::string& text = {})
{
    return std::make_shared<std::string>(text);
}

} // namespace webtest
