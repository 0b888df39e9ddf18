// The home page against the local demo service: the start-up step, the four lists,
// the rank tabs, the carousel and what a slide click opens.

#include "page_fixture.h"

#include "../modal.h"

#include "ui/featured/FeaturedWidget.h"
#include "ui/gameitem/GameListItem.h"

#include "db/Game.h"

#include "utils/web/BaseUrls.h"
#include "utils/web/OvHttp.h"
#include "utils/web/apifox/ListBound.h"

#include "support/demo_service.h"
#include "support/stall_meter.h"

#include <widgetkit/QtCarousel.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QListWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <iostream>
#include <thread>

namespace {

using pagetest::waitFor;

// Serves the demo service's carousel with every picture delayed, the first one
// most: the pictures arrive in the reverse of the service's order. The pictures are
// fetched beforehand, so that only the delays decide when each one arrives.
class ReversedPictures {
public:
    explicit ReversedPictures(const std::string& demoBase)
    {
        httplib::Client demo(demoBase);
        testsupport::waitAsLongAsTheTests(demo);
        auto answer = demo.Get("/index/index/getAdList/");
        ads_ = nlohmann::json::parse(answer ? answer->body : "{}", nullptr, false);
        port_ = server_.bind_to_any_port("127.0.0.1");
        const std::string base = "http://127.0.0.1:" + std::to_string(port_);
        auto& entries = ads_["data"];
        for (size_t i = 0; i < entries.size(); ++i) {
            auto picture = demo.Get(entries[i]["img_url"].get<std::string>().substr(demoBase.size()));
            pictures_.push_back(picture ? picture->body : std::string());
            entries[i]["img_url"] = base + "/slow/" + std::to_string(i);
        }
        server_.Get("/index/index/getAdList/", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(ads_.dump(), "application/json");
        });
        server_.Get(R"(/slow/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            const size_t index = std::stoul(req.matches[1].str());
            std::this_thread::sleep_for(std::chrono::milliseconds(250 * (pictures_.size() - index)));
            res.set_content(pictures_.at(index), "image/jpeg");
        });
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~ReversedPictures()
    {
        server_.stop();
        thread_.join();
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The slide data the page must show, in the service's order.
    std::vector<std::string> slideUrls() const
    {
        std::vector<std::string> urls;
        for (const auto& entry : ads_["data"])
            urls.push_back(entry["img_url"]);
        return urls;
    }

private:
    nlohmann::json ads_;
    std::vector<std::string> pictures_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// Serves a carousel of far more advertisements than a service shows, all with the
// demo service's first banner, and counts the requests for their pictures.
class ManyAds {
public:
    ManyAds(const std::string& demoBase, size_t count)
    {
        httplib::Client demo(demoBase);
        testsupport::waitAsLongAsTheTests(demo);
        auto answer = demo.Get("/index/index/getAdList/");
        nlohmann::json ads = nlohmann::json::parse(answer ? answer->body : "{}", nullptr, false);
        const nlohmann::json first = ads["data"].at(0);
        auto picture = demo.Get(first["img_url"].get<std::string>().substr(demoBase.size()));
        picture_ = picture ? picture->body : std::string();
        port_ = server_.bind_to_any_port("127.0.0.1");
        ads["data"] = nlohmann::json::array();
        for (size_t i = 0; i < count; ++i) {
            nlohmann::json ad = first;
            ad["img_url"] = base() + "/ad/" + std::to_string(i);
            ads["data"].push_back(ad);
        }
        server_.Get("/index/index/getAdList/", [list = ads.dump()](const httplib::Request&, httplib::Response& res) {
            res.set_content(list, "application/json");
        });
        server_.Get(R"(/ad/\d+)", [this](const httplib::Request&, httplib::Response& res) {
            ++pictureRequests;
            res.set_content(picture_, "image/jpeg");
        });
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~ManyAds()
    {
        server_.stop();
        thread_.join();
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::atomic<int> pictureRequests{0};

private:
    std::string picture_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// Stands in front of the demo service and gives each game list of the home page's
// answer `count` games: the service's own, again and again, each with an id of its own.
// The answers are made before the page asks, so that they come within the client's
// read limit on a busy machine too.
class LongHomeLists {
public:
    LongHomeLists(const std::string& demoBase, size_t count)
    {
        httplib::Client demo(demoBase);
        testsupport::waitAsLongAsTheTests(demo);
        const httplib::Params question{
            {"model", "appstore"}, {"action", "pc_index"}, {"source", "pc"}, {"clientparams", OVHttp::clientParams()}};
        auto answer = demo.Post("/clientapi/", question);
        nlohmann::json home = nlohmann::json::parse(answer ? answer->body : "{}", nullptr, false);
        uint64_t id = 2000000;
        for (auto& [name, games] : home.items()) {
            if (name.rfind("game_list_", 0) != 0 || !games.is_array() || games.empty())
                continue;
            nlohmann::json lengthened = nlohmann::json::array();
            for (size_t i = 0; i < count; ++i) {
                nlohmann::json game = games[i % games.size()];
                game["gameid"] = std::to_string(++id);
                lengthened.push_back(game);
            }
            games = lengthened;
        }
        home_ = home.dump();
        auto ads = demo.Get("/index/index/getAdList/");
        ads_ = ads ? ads->body : std::string();

        port_ = server_.bind_to_any_port("127.0.0.1");
        server_.Post("/clientapi/", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(home_, "application/json");
        });
        server_.Get("/index/index/getAdList/", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(ads_, "application/json");
        });
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LongHomeLists()
    {
        server_.stop();
        thread_.join();
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    std::string home_;
    std::string ads_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// Records the addresses the page hands to the desktop instead of opening them.
class UrlRecorder : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { opened << url.toString(); }

public:
    QStringList opened;
};

class FeaturedPageTest : public pagetest::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        page = new FeaturedWidget(window);
        OVHttp::getFeatured(expected, {});
    }

    // Runs the start-up step on a thread of its own, as the chain does.
    int runStep()
    {
        int result = 0;
        auto err = std::make_shared<std::string>();
        std::thread chain([&] { result = page->initData(err); });
        chain.join();
        return result;
    }

    QListWidget* list(const char* name) const { return page->findChild<QListWidget*>(name); }
    // The games of a list's rows, in list order; nothing for a list of other rows.
    std::vector<uint64_t> shownGames(const char* name) const
    {
        std::vector<uint64_t> ids;
        QListWidget* games = list(name);
        for (int i = 0; i < games->count(); ++i) {
            if (games->item(i)->type() != GameListItem::Type)
                return {};
            ids.push_back(static_cast<GameListItem*>(games->item(i))->game.id);
        }
        return ids;
    }
    static std::vector<uint64_t> idsOf(const std::optional<std::vector<apifox::Game>>& games)
    {
        std::vector<uint64_t> ids;
        for (const apifox::Game& game : games.value_or(std::vector<apifox::Game>()))
            ids.push_back(std::stoull(game.gameid));
        return ids;
    }
    // Empties the answer cache, so that the next requests reach the service.
    static void forgetAnswers()
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(OVHttp::context().cacheDir, ec))
            std::filesystem::remove(entry.path(), ec);
    }
    QtCarousel* carousel() const { return page->findChild<QtCarousel*>("wigBanner"); }
    std::vector<std::string> slideUrls() const
    {
        std::vector<std::string> urls;
        for (const BannerItem& item : carousel()->items())
            urls.push_back(nlohmann::json::parse(item.data.toString().toStdString())["img_url"]);
        return urls;
    }

    FeaturedWidget* page = nullptr;
    apifox::Featured expected;
};

TEST_F(FeaturedPageTest, StartupStepFillsTheListsAndTheCarouselInTheServicesOrder)
{
    ReversedPictures pictures(base);
    serviceBaseUrl = pictures.base();

    ASSERT_EQ(runStep(), 1);
    ASSERT_TRUE(waitFor([&] { return list("lstNew")->count() > 0; }));

    EXPECT_EQ(shownGames("lstWeek"), idsOf(expected.game_list_hot));
    EXPECT_EQ(shownGames("lstHot"), idsOf(expected.game_list_totalhot));
    EXPECT_EQ(shownGames("lstOV"), idsOf(expected.game_list_recommend));
    EXPECT_EQ(shownGames("lstNew"), idsOf(expected.game_list_new));
    EXPECT_FALSE(shownGames("lstNew").empty());
    EXPECT_TRUE(carousel()->items().isEmpty()) << "slides wait for every picture";

    ASSERT_TRUE(waitFor([&] { return !carousel()->items().isEmpty(); }));
    EXPECT_EQ(slideUrls(), pictures.slideUrls());

    // A second run of the step (the chain retried) builds everything again.
    QListWidget* week = list("lstWeek");
    const QWidget* firstTile = week->itemWidget(week->item(0));
    ASSERT_EQ(runStep(), 1);
    ASSERT_TRUE(waitFor([&] { return week->count() && week->itemWidget(week->item(0)) != firstTile; }));
    ASSERT_TRUE(waitFor([&] { return !carousel()->items().isEmpty(); }));
    EXPECT_EQ(slideUrls(), pictures.slideUrls());
    EXPECT_EQ(week->count(), static_cast<int>(expected.game_list_hot->size()));
}

// A thousand advertisements: the carousel takes the first twenty, and the page asks for
// no other picture.
TEST_F(FeaturedPageTest, CarouselAsksOnlyForThePicturesOfTheSlidesItShows)
{
    ManyAds ads(base, 1000);
    serviceBaseUrl = ads.base();
    ASSERT_EQ(runStep(), 1);
    ASSERT_TRUE(waitFor([&] { return !carousel()->items().isEmpty(); }));
    QTest::qWait(500);
    EXPECT_EQ(carousel()->items().size(), 20);
    EXPECT_EQ(ads.pictureRequests, 20);
}

TEST_F(FeaturedPageTest, MissingPictureLeavesTheCarouselEmptyButFillsTheLists)
{
    misbehave({{"fail", {{"/images/banner/1.jpg", 404}}}});
    ASSERT_EQ(runStep(), 1);
    ASSERT_TRUE(waitFor([&] { return list("lstHot")->count() > 0; }));
    QTest::qWait(500);
    EXPECT_TRUE(carousel()->items().isEmpty());
}

TEST_F(FeaturedPageTest, FailedRequestChangesNothing)
{
    misbehave({{"fail", {{"/index/index/getAdList/", 500}}}});
    EXPECT_EQ(runStep(), 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(list("lstHot")->count(), 0);
}

TEST_F(FeaturedPageTest, RankTabsRefillTheHotList)
{
    ASSERT_EQ(runStep(), 1);
    ASSERT_TRUE(waitFor([&] { return list("lstHot")->count() > 0; }));
    struct Case {
        const char* button;
        const std::optional<std::vector<apifox::Game>>& games;
    };
    const Case cases[] = {
        {"btnShootRank", expected.game_list_shoot},   {"btnGrappleRank", expected.game_list_fight},
        {"btnRaceCarRank", expected.game_list_racing}, {"btnMovementRank", expected.game_list_action},
        {"btnTotalRank", expected.game_list_totalhot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        page->findChild<QAbstractButton*>(c.button)->click();
        EXPECT_EQ(shownGames("lstHot"), idsOf(c.games));
    }
}

// Lists as long as an answer may bring (a thousand games each) fill the shown page
// without holding the window much longer than the service's short lists do: the
// tiles are made for the games in view, the games stay whole and in order.
TEST_F(FeaturedPageTest, LongListsFillWithoutStallingTheWindow)
{
    window->show();
    const auto fillWhileMeasuring = [this](size_t count) {
        LongHomeLists lists(base, count);
        clientApiBaseUrl = serviceBaseUrl = lists.base();
        forgetAnswers();
        const testsupport::StallMeter stalls;
        // The step runs on the chain's thread while the window goes on.
        std::future<int> step = std::async(std::launch::async, [this] { return page->initData({}); });
        EXPECT_TRUE(waitFor([&] { return step.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        EXPECT_EQ(step.get(), 1);
        EXPECT_TRUE(waitFor([&] { return list("lstNew")->count() == static_cast<int>(count); }));
        QTest::qWait(200);
        return stalls.longest();
    };
    const auto reference = fillWhileMeasuring(20);
    const auto longOne = fillWhileMeasuring(apifox::kMaxListEntries);
    std::cout << "longest GUI stall while the home lists fill: " << reference.count() << " ms for 20 games, "
              << longOne.count() << " ms for " << apifox::kMaxListEntries << "\n";
    EXPECT_LE(longOne, reference + testsupport::stallAllowance(std::chrono::milliseconds(250)));
    EXPECT_LE(std::max(reference, longOne), testsupport::stallAllowance(std::chrono::milliseconds(250)));
    for (const char* name : {"lstWeek", "lstHot", "lstOV", "lstNew"}) {
        SCOPED_TRACE(name);
        const std::vector<uint64_t> games = shownGames(name);
        ASSERT_EQ(games.size(), apifox::kMaxListEntries);
        EXPECT_TRUE(std::is_sorted(games.begin(), games.end()));
        QListWidget* shown = list(name);
        EXPECT_NE(shown->itemWidget(shown->item(0)), nullptr) << "the first game in view has no tile";
    }
}

TEST_F(FeaturedPageTest, SlideClicksOpenOnlyWebAddresses)
{
    UrlRecorder recorder;
    for (const char* scheme : {"http", "https", "file", "javascript", "mailto"})
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    struct Case {
        const char* data;
        const char* opened; // nullptr: nothing opens
    };
    const Case cases[] = {
        {R"({"game_id":null,"img_url":"x","turn_type":2,"turn_url":"https://orvane.invalid/a"})", "https://orvane.invalid/a"},
        {R"({"game_id":null,"img_url":"x","turn_type":2,"turn_url":"http://orvane.invalid/b"})", "http://orvane.invalid/b"},
        {R"({"game_id":null,"img_url":"x","turn_type":2,"turn_url":"file:///etc/passwd"})", nullptr},
        {R"x({"game_id":null,"img_url":"x","turn_type":2,"turn_url":"javascript:alert(1)"})x", nullptr},
        {R"({"game_id":null,"img_url":"x","turn_type":2,"turn_url":null})", nullptr},
        {R"({"game_id":null,"img_url":"x","turn_type":1,"turn_url":"https://orvane.invalid/c"})", nullptr},
        {R"({"game_id":5,"img_url":"x","turn_type":0,"turn_url":"https://orvane.invalid/d"})", nullptr},
        {R"({"img_url":"x","turn_type":"two"})", nullptr},
        {"not json", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        recorder.opened.clear();
        page->onBannerItemClicked(0, QString::fromUtf8(c.data));
        EXPECT_EQ(recorder.opened, c.opened ? QStringList{c.opened} : QStringList());
    }
    for (const char* scheme : {"http", "https", "file", "javascript", "mailto"})
        QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(FeaturedPageTest, SlideOfAGameShowsItsInformation)
{
    // The dialog opens once the game's record has come.
    bool shown = false;
    onModal([&shown](QWidget* dialog) {
        shown = true;
        dialog->close();
    });
    page->onBannerItemClicked(0, QStringLiteral(R"({"game_id":1000001,"img_url":"x","turn_type":1,"turn_url":null})"));
    EXPECT_TRUE(shown);
}

} // namespace

#include "featured_page_test.moc"
