// The client against the local demo service, end to end over loopback.

#include "client_fixture.h"
#include "support/demo_service.h"
#include "support/isolated_home.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

namespace {

using webtest::holder;

// The fixture starts a demo service in the test directory and points all three base urls at it.
class ClientOnDemoService : public webtest::ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // The demo is made after ClientTest::SetUp, because it needs the directory that SetUp
        // provides.
        demo = std::make_unique<testsupport::DemoService>(dir / "demo");
        clientApiBaseUrl = serviceBaseUrl = updateBaseUrl = demo->base;
    }

    void TearDown() override
    {
        // The demo is destroyed before the base fixture's teardown, in the reverse of SetUp's
        // order.
        demo.reset();
        ClientTest::TearDown();
    }

    std::unique_ptr<testsupport::DemoService> demo;
};

TEST_F(ClientOnDemoService, ProgramReadsEverythingItNeeds)
{
    // With uid and ticket cleared, registration starts from nothing; the uid and ticket it returns
    // are then stored in config for every later call.
    config->Uid.clear();
    config->Ticket.clear();
    apifox::UserInfo user;
    ASSERT_EQ(OVHttp::registerUser(user, holder()), 1);
    ASSERT_FALSE(user.uid.empty());
    config->Uid = helmkit::utf8ToWide(user.uid);
    config->Ticket = helmkit::utf8ToWide(user.ticket);

    apifox::Featured featured;
    EXPECT_EQ(OVHttp::getFeatured(featured, holder()), 1);
    EXPECT_TRUE(featured.game_list_hot && !featured.game_list_hot->empty());
    apifox::AdList ads;
    EXPECT_EQ(OVHttp::getAdList(ads, holder()), 1);
    EXPECT_FALSE(ads.data.empty());
    apifox::GameList filters;
    EXPECT_EQ(OVHttp::getClassifyItemData(filters, holder()), 1);
    EXPECT_FALSE(filters.categorygroup.empty());

    apifox::GameList page;
    ASSERT_EQ(OVHttp::getGameList(page, 1, 40, "0", "0", 1, "0", "", holder()), 1);
    // The demo must fill the whole page of 40 games.
    ASSERT_EQ(page.gamelist.size(), 40u);
    const apifox::Game& first = page.gamelist.front();
    QStringList names;
    // The first three bytes of the first game's name serve as a search prefix that must find at
    // least one name.
    EXPECT_TRUE(OVHttp::getGameNames(first.gamename.substr(0, 3), names));
    EXPECT_FALSE(names.isEmpty());

    apifox::Game info;
    // gameid is text, so it goes through stoull for the calls that take a number.
    ASSERT_EQ(OVHttp::getGameInfo(info, std::stoull(first.gameid), holder()), 1);
    EXPECT_EQ(info.gameid, first.gameid);
    apifox::DownloadUrl url;
    auto err = holder();
    EXPECT_EQ(OVHttp::getDownloadUrl(std::stoull(first.gameid), url, err), 1) << *err;
    // Either form of download is enough: a fileurl2 or a filelist2.
    EXPECT_FALSE(url.fileurl2.empty() && url.filelist2.empty());

    apifox::UpdateInfo update;
    EXPECT_EQ(OVHttp::getUpdateInfo(update, holder()), 1);
    EXPECT_FALSE(update.version.empty());
    apifox::EmulatorCatalogue emulators;
    EXPECT_EQ(OVHttp::getEmulators(emulators, holder()), 1);
    EXPECT_FALSE(emulators.empty());
    apifox::ModuleList modules;
    EXPECT_EQ(OVHttp::getModules(modules, holder()), 1);
    EXPECT_TRUE(modules.data && !modules.data->empty());
    apifox::ContactUs contact;
    EXPECT_EQ(OVHttp::getContactUs(contact, holder()), 1);

    std::vector<apifox::UploadRes> uploaded;
    const auto log = helmkit::utf8ToWide(dir.write("orvane.zip", "PK\x05\x06").string());
    // The uploaded file's fullurl then becomes the feedback attachment, which ties upload and
    // feedback together.
    ASSERT_EQ(OVHttp::upload({log}, uploaded, holder()), 1);
    ASSERT_TRUE(uploaded.at(0).data);
    err = holder();
    EXPECT_EQ(OVHttp::sendFeedback("演示", {}, uploaded[0].data->fullurl, "", "", err), 1) << *err;
}

// mode is passed to the demo's misbehave; result and text are what getContactUs must give.
struct MisbehaviourCase {
    const char* name;
    nlohmann::json mode;
    int result;
    const char* text;
};

class DemoMisbehaviour : public ClientOnDemoService, public ::testing::WithParamInterface<MisbehaviourCase> {};

TEST_P(DemoMisbehaviour, GivesTheResultCodeAndText)
{
    demo->misbehave(GetParam().mode);
    apifox::ContactUs contact;
    auto err = holder();
    EXPECT_EQ(OVHttp::getContactUs(contact, err), GetParam().result);
    EXPECT_EQ(*err, GetParam().text);
    // After a failed answer, nothing may be left in the cache directory.
    EXPECT_TRUE(std::filesystem::is_empty(cacheDir));
}

// A 404 on any path gives result 404. Malformed JSON gives 900. A status without msg gives the
// client's text with that code.
INSTANTIATE_TEST_SUITE_P(
    Modes, DemoMisbehaviour,
    ::testing::Values(MisbehaviourCase{"NotFound", {{"fail", {{"*", 404}}}}, 404, "服务器上找不到请求的内容（HTTP 404）"},
                      MisbehaviourCase{"MalformedJson", {{"malformed_json", true}}, 900, "服务器的回答无法识别，请稍后重试"},
                      MisbehaviourCase{"StatusWithMsg", {{"status", 0}, {"msg", "维护中"}}, 0, "维护中"},
                      MisbehaviourCase{"StatusWithoutMsg", {{"status", 3}}, 3, "服务器未能完成请求，请稍后重试（代码 3）"}),
    [](const auto& info) { return std::string(info.param.name); });

// A status of -9 gives result -9 and the sign-in text.
TEST_F(ClientOnDemoService, StatusMinus9EmptiesTheTicket)
{
    demo->misbehave({{"status", -9}});
    apifox::GameList page;
    auto err = holder();
    EXPECT_EQ(OVHttp::getGameList(page, 1, 40, "0", "0", 1, "0", "", err), -9);
    EXPECT_EQ(*err, "登录已失效，请重新打开软件");
    // The ticket is checked only after pending events have run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(config->Ticket.empty());
}

// Without trust, https fails with 1011; pointing SSL_CERT_FILE at the demo's authority lets the
// same request through.
TEST_F(ClientOnDemoService, HttpsNeedsACertificateTheSystemTrusts)
{
    apifox::ContactUs contact;
    auto err = holder();
    EXPECT_EQ(get(contact, demo->httpsBase, "/api/index/contactus/", err, nullptr), 1011);
    EXPECT_EQ(*err, "服务器的证书未通过验证，无法建立安全连接");

    testsupport::ScopedEnv trust("SSL_CERT_FILE", demo->authority.string());
    err = holder();
    EXPECT_EQ(get(contact, demo->httpsBase, "/api/index/contactus/", err, nullptr), 1) << *err;
}

// Over https too, every byte of an answer counts: a MiB of header lines is more than
// any head.
TEST_F(ClientOnDemoService, AHeadLargerThanAnyIsTooLargeOverHttpsToo)
{
    testsupport::ScopedEnv trust("SSL_CERT_FILE", demo->authority.string());
    // misbehave reports whether the demo took the mode, so a refusal stops the test here.
    ASSERT_TRUE(demo->misbehave({{"huge_answers", "long_head"}}));
    for (const std::string& base : {demo->base, demo->httpsBase}) {
        nlohmann::json out;
        auto err = holder();
        // Plain and https bases must give the same result and message.
        EXPECT_EQ(get(out, base, "/api/index/contactus/", err, nullptr), 1001 + 64) << base;
        EXPECT_EQ(*err, "服务器的应答大得异常，已停止接收，请稍后重试") << base;
    }
}

} // namespace
