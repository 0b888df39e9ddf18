// Requests of one kind of which only the newest counts: a newer one started while the
// older waits (from the older's event loop, as a key press would start it) ends the
// older, whose caller hears nothing of it.

#include "client_fixture.h"

#include "utils/web/NewestRequest.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using webtest::holder;

// "/hang" answers a byte every 50 ms, for a minute; every other path answers at once.
class NewestRequests : public webtest::ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        service.answer([](const httplib::Request& req, httplib::Response& res) {
            const std::string body = R"({"status":1,"msg":")" + std::string(1200, 'x') + "\"}";
            if (req.path != "/hang") {
                res.set_content(body, "application/json");
                return;
            }
            res.set_content_provider(body.size(), "application/json", [body](size_t offset, size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return sink.write(body.data() + offset, 1);
            });
        });
    }

    int ask(const char* path)
    {
        nlohmann::json answer;
        return loopPost(answer, service.base(), path, FormParams{{"a", "b"}}, holder(), nullptr);
    }
};

TEST_F(NewestRequests, ANewerOneTakesTheOldersPlace)
{
    NewestRequest searches;
    std::optional<int> newer;
    QTimer::singleShot(100, [&] { newer = searches.run([&] { return ask("/now"); }); });

    const std::optional<int> older = searches.run([&] { return ask("/hang"); });

    EXPECT_EQ(older, std::nullopt);
    EXPECT_EQ(newer, 1);
    EXPECT_EQ(searches.run([&] { return ask("/now"); }), 1) << "the newest, alone, has its result";
}

// An unrelated request made from the older's loop is no part of it: the newer one's
// start does not end it.
TEST_F(NewestRequests, WhatTheOldersLoopRunsMeanwhileIsNotCancelledWithIt)
{
    NewestRequest searches;
    int unrelated = -1;
    QTimer::singleShot(100, [&] {
        QTimer::singleShot(100, [&] { searches.run([&] { return ask("/now"); }); });
        nlohmann::json answer;
        service.answerDripping(R"({"status":1})", std::chrono::milliseconds(60));
        unrelated = loopPost(answer, service.base(), "/slow", FormParams{{"a", "b"}}, holder(), nullptr);
    });

    EXPECT_EQ(searches.run([&] { return ask("/hang"); }), std::nullopt);
    EXPECT_EQ(unrelated, 1);
}

// The owner (a page) goes while its request waits: the request ends and its caller
// hears nothing of it.
TEST_F(NewestRequests, AnOwnerThatGoesEndsItsRequest)
{
    auto* searches = new NewestRequest;
    QTimer::singleShot(100, [&] { delete searches; });
    EXPECT_EQ(searches->run([&] { return ask("/hang"); }), std::nullopt);
}

} // namespace
