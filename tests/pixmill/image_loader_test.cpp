#include "pixmill/ImageLoader.h"

#include "support/isolated_home.h"

#include <helmkit/sha256.h>

#include <QDirIterator>
#include <QTest>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string kPicture = "\x89PNG\r\n\x1a\n not really a picture";

// A local web server that counts the requests for each path.
class PictureServer {
public:
    PictureServer()
    {
        server_.Get("/pic.png", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            res.set_content(kPicture, "image/png");
        });
        server_.Get("/slow.png", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.set_content(kPicture, "image/png");
        });
        server_.Get("/missing.png", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server_.Get("/chunked.png", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            res.set_chunked_content_provider("image/png", [](size_t, httplib::DataSink& sink) {
                sink.write(kPicture.data(), kPicture.size());
                sink.done();
                return true;
            });
        });
        server_.Get("/truncated.png", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            // Announces 1000 bytes, sends 100 and drops the connection.
            res.set_content_provider(1000, "image/png", [](size_t, size_t, httplib::DataSink& sink) {
                const std::string part(100, 'x');
                sink.write(part.data(), part.size());
                return false;
            });
        });
        server_.Get("/moved.png", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            res.set_redirect("/pic.png");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The socket listens from the bind on, so requests queue until the loop runs.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }

    ~PictureServer()
    {
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    int requests(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        return counts_[path];
    }

    std::string lastQuery()
    {
        std::lock_guard lock(mutex_);
        return lastQuery_;
    }

private:
    void count(const httplib::Request& req)
    {
        std::lock_guard lock(mutex_);
        ++counts_[req.path];
        lastQuery_.clear();
        for (const auto& [key, value] : req.params)
            lastQuery_ += key + "=" + value;
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, int> counts_;
    std::string lastQuery_;
};

std::string hexDigest(const std::string& text)
{
    std::string hex;
    helmkit::sha256::hexString(text.data(), text.data() + text.size(), hex);
    return hex;
}

class ImageLoaderTest : public testsupport::IsolatedHome {
protected:
    void SetUp() override
    {
        IsolatedHome::SetUp();
        ImageLoader::init();
        ImageLoader::options().onError = [this](const DownloadItem& item, QString reason) {
            std::lock_guard lock(errorsMutex_);
            errors_.emplace_back(item.url(), reason.toStdString());
        };
    }

    void TearDown() override
    {
        ImageLoader::options().onError = nullptr;
        IsolatedHome::TearDown();
    }

    fs::path cacheDir() const { return fs::path(ImageLoader::options().cacheDir); }

    std::vector<std::pair<std::string, std::string>> errors()
    {
        std::lock_guard lock(errorsMutex_);
        return errors_;
    }

    // Asks for the picture and returns the list its callback fills.
    std::shared_ptr<QStringList> request(const std::string& url)
    {
        auto received = std::make_shared<QStringList>();
        ImageLoader::load(url)->into([received](QString path) { received->append(path); });
        return received;
    }

    static bool arrives(const std::shared_ptr<QStringList>& received)
    {
        return QTest::qWaitFor([&] { return !received->isEmpty(); }, 5000);
    }

    // Lets queued results arrive; for requests that must deliver nothing.
    static void settle() { QTest::qWait(300); }

    PictureServer server_;

private:
    std::mutex errorsMutex_;
    std::vector<std::pair<std::string, std::string>> errors_;
};

TEST_F(ImageLoaderTest, DownloadsOnceIntoTheCacheAndServesItFromThereAfterwards)
{
    const std::string url = server_.url("/pic.png");
    auto first = request(url);
    EXPECT_TRUE(first->isEmpty()) << "callbacks never run inside into()";
    ASSERT_TRUE(arrives(first));
    const fs::path cached = cacheDir() / hexDigest(url);
    EXPECT_EQ(first->front().toStdString(), cached.string());
    EXPECT_EQ(testsupport::readFile(cached), kPicture);

    auto second = request(url);
    EXPECT_TRUE(second->isEmpty()) << "a cached picture also arrives after into() returned";
    ASSERT_TRUE(arrives(second));
    EXPECT_EQ(second->front(), first->front());
    EXPECT_EQ(server_.requests("/pic.png"), 1);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ImageLoaderTest, ConcurrentRequestsShareOneDownload)
{
    const std::string url = server_.url("/slow.png");
    QStringList order;
    ImageLoader::load(url)->into([&](QString path) { order << "first:" + path; });
    ImageLoader::load(url)->into([&](QString path) { order << "second:" + path; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, 5000));
    const QString cached = QString::fromStdString((cacheDir() / hexDigest(url)).string());
    EXPECT_EQ(order, QStringList({"first:" + cached, "second:" + cached}));
    settle();
    EXPECT_EQ(order.size(), 2);
    EXPECT_EQ(server_.requests("/slow.png"), 1);
}

TEST_F(ImageLoaderTest, QueryIsNotSentButNamesItsOwnCacheFile)
{
    const std::string one = server_.url("/pic.png?size=1"), two = server_.url("/pic.png?size=2");
    auto a = request(one);
    ASSERT_TRUE(arrives(a));
    EXPECT_EQ(server_.lastQuery(), "");
    auto b = request(two);
    ASSERT_TRUE(arrives(b));
    EXPECT_NE(a->front(), b->front());
    EXPECT_EQ(server_.requests("/pic.png"), 2);
}

TEST_F(ImageLoaderTest, RedirectWithinTheServerIsFollowed)
{
    auto received = request(server_.url("/moved.png"));
    ASSERT_TRUE(arrives(received));
    EXPECT_EQ(server_.requests("/pic.png"), 1);
}

TEST_F(ImageLoaderTest, FailuresAreReportedCacheNothingAndRetryOnTheNextRequest)
{
    struct Case {
        const char* path;
        std::string reasonStart;
    };
    const Case cases[] = {
        {"/missing.png", "status: 404, contentLength: 8"},
        {"/chunked.png", "status: 200, contentLength: 0"},
        {"/truncated.png", ""}, // the connection error's text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string url = server_.url(c.path);
        const std::size_t before = errors().size();
        auto first = request(url);
        ASSERT_TRUE(QTest::qWaitFor([&] { return errors().size() == before + 1; }, 5000));
        settle();
        EXPECT_TRUE(first->isEmpty());
        EXPECT_EQ(errors().back().first, url);
        EXPECT_TRUE(errors().back().second.starts_with(c.reasonStart)) << errors().back().second;
        EXPECT_FALSE(errors().back().second.empty());

        auto retry = request(url);
        ASSERT_TRUE(QTest::qWaitFor([&] { return errors().size() == before + 2; }, 5000));
        EXPECT_EQ(server_.requests(c.path), 2);
    }
    // Nothing but the stamp is left in the cache: no picture, no partial file.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(cacheDir()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"QtPixmill.json"});
}

// At exit the registry deletes the items whose downloads still run: giving them up is
// no failure to report (the report would come after the program's last log line).
TEST_F(ImageLoaderTest, ADownloadGivenUpByItsItemIsNoFailure)
{
    auto* item = new DownloadItem(server_.url("/slow.png"), ImageLoader::options());
    item->into([](QString) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.requests("/slow.png") == 1; }, 5000));
    delete item;
    settle();
    EXPECT_TRUE(errors().empty()) << errors().front().second;
}

// At exit the program stops the downloads still running before its statics go: the
// registry is emptied, nothing is reported, and a later request downloads afresh.
TEST_F(ImageLoaderTest, ShutdownStopsTheRunningDownloads)
{
    const std::string url = server_.url("/slow.png");
    auto first = request(url);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.requests("/slow.png") == 1; }, 5000));
    ImageLoader::shutdown();
    settle();
    EXPECT_TRUE(first->isEmpty());
    EXPECT_TRUE(errors().empty());

    EXPECT_TRUE(arrives(request(url)));
    EXPECT_EQ(server_.requests("/slow.png"), 2);
}

TEST_F(ImageLoaderTest, OnlyWebAddressesAndResourcesAreLoaded)
{
    QDirIterator resources(":/", QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(resources.hasNext());
    const std::string resource = resources.next().toStdString();
    const fs::path localFile = home() / "secret.png";
    testsupport::TempDir scratch;
    fs::copy_file(scratch.write("x.png", kPicture), localFile);

    struct Case {
        std::string url;
        bool delivered;
    };
    const Case cases[] = {
        {resource, true},
        {localFile.string(), false},
        {"file://" + localFile.string(), false},
        {"HTTP://127.0.0.1/pic.png", false},
        {"httpx://127.0.0.1/pic.png", false},
    };
    for (const Case& c : cases) {
        auto received = request(c.url);
        settle();
        EXPECT_EQ(received->size(), c.delivered ? 1 : 0) << c.url;
        if (c.delivered && !received->isEmpty()) {
            EXPECT_EQ(received->front().toStdString(), c.url);
        }
    }
    EXPECT_EQ(server_.requests("/pic.png"), 0);
}

TEST(ImageLoaderSetup, LoadBeforeInitIsRefused)
{
    const std::wstring saved = ImageLoader::options().cacheDir;
    ImageLoader::options().cacheDir.clear();
    EXPECT_THROW(ImageLoader::load("http://127.0.0.1/x.png"), std::runtime_error);
    ImageLoader::options().cacheDir = saved;
}

} // namespace
