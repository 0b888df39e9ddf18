/*
 * Tests ModuleUtil::loadModules against a local httplib server that answers the module list path.
 * SetUp starts the server, points the HTTP cache at a fresh temporary folder, swaps the global
 * serviceBaseUrl for the server's address and empties ModuleUtil::modules; TearDown undoes these
 * steps in reverse. Each test registers its answer with answer() before calling loadModules, then
 * reads the registry under ModuleUtil::mutex.
 */
#include "utils/moduleutil.h"

#include "support/temp_dir.h"
#include "utils/web/BaseUrls.h"
#include "utils/web/OvHttp.h"

#include <helmkit/strings.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The module list request answered by a local server, each test with its own
// answer cache and an empty registry.
class LoadModules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Requests wait in the bound socket's queue until the server listens.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        OVHttpContext context;
        context.cacheDir = helmkit::utf8ToWide(cache_.path().string());
        OVHttp::setup(context);
        // serviceBaseUrl is global, so the previous value is kept for TearDown to put back for
        // later tests.
        previousBase_ = serviceBaseUrl;
        serviceBaseUrl = "http://127.0.0.1:" + std::to_string(port_);
        clearRegistry();
    }

    void TearDown() override
    {
        clearRegistry();
        serviceBaseUrl = previousBase_;
        OVHttp::setup({});
        // listen_after_bind blocks until stop is called, so the join below would hang without it.
        server_.stop();
        thread_.join();
    }

    void answer(int status, const std::string& body)
    {
        // Status and body are captured by value because the handler outlives this call.
        server_.Get("/index/index/modules/", [status, body](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/json");
        });
    }

    static std::vector<std::string> registryNames()
    {
        std::lock_guard lock(ModuleUtil::mutex);
        std::vector<std::string> names;
        for (const auto& module : ModuleUtil::modules)
            names.push_back(module.name);
        return names;
    }

    static void clearRegistry()
    {
        std::lock_guard lock(ModuleUtil::mutex);
        ModuleUtil::modules.clear();
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    testsupport::TempDir cache_;
    std::string previousBase_;
};

std::string moduleJson(int id, const std::string& name)
{
    // The name goes into the JSON unescaped, so it must not contain quotes or backslashes.
    return R"({"desc":"","id":)" + std::to_string(id) + R"(,"name":")" + name + R"(","url":"http://127.0.0.1/m.zip"})";
}

TEST_F(LoadModules, AppendsTheListSortedByName)
{
    // The ids come as 3, 1, 2, so the expected order can only come from sorting by name.
    answer(200, R"({"code":1,"data":[)" + moduleJson(3, "VC 2015") + "," + moduleJson(1, "DirectX") + ","
                    + moduleJson(2, "VC 2010") + "]}");
    auto err = std::make_shared<std::string>();
    EXPECT_EQ(ModuleUtil::loadModules(err), 1);
    EXPECT_EQ(registryNames(), (std::vector<std::string>{"DirectX", "VC 2010", "VC 2015"}));
    ASSERT_NE(ModuleUtil::findModule(2), nullptr);
    EXPECT_EQ(ModuleUtil::findModule(2)->name, "VC 2010");
    EXPECT_EQ(ModuleUtil::findModule(9), nullptr);
}

TEST_F(LoadModules, FailureAppendsNothing)
{
    answer(500, "");
    auto err = std::make_shared<std::string>();
    EXPECT_EQ(ModuleUtil::loadModules(err), 500);
    EXPECT_FALSE(err->empty());
    EXPECT_TRUE(registryNames().empty());
}

} // namespace
