#include "pixmill/ImageFetch.h"
#include "pixmill/ImageLoader.h"

#include "support/isolated_home.h"
#include "support/raw_answers.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <helmkit/sha256.h>
#include <hostile/pictures.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDirIterator>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <httpread/Client.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string kNotAPicture = "\x89PNG\r\n\x1a\n not really a picture";

// A real picture of that size, as PNG bytes.
std::string pictureBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string coverBytes()
{
    return pictureBytes({300, 400});
}

// A small picture, served where the picture itself does not matter.
const std::string kPicture = pictureBytes({30, 40});

// Files that are no picture the loader decodes, each as small as a cover: no picture at
// all, a gzipped SVG document that inflates to 256 MiB, a PNG beyond the bounds.
struct Undecodable {
    const char* path;
    std::function<std::string()> bytes;
};

const Undecodable kUndecodable[] = {
    {"/not-a-picture.png", [] { return kNotAPicture; }},
    {"/bomb.svgz", [] { return hostile::svgzInflatingTo(std::size_t(256) << 20); }},
    {"/vast.png", [] { return hostile::png(30000, 30000); }},
};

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
        server_.Get("/cover.png", [this, cover = coverBytes()](const httplib::Request& req, httplib::Response& res) {
            count(req);
            res.set_content(cover, "image/png");
        });
        server_.Get("/slow-cover.png", [this, cover = coverBytes()](const httplib::Request& req, httplib::Response& res) {
            count(req);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.set_content(cover, "image/png");
        });
        for (const Undecodable& file : kUndecodable) {
            server_.Get(file.path, [this, bytes = file.bytes()](const httplib::Request& req, httplib::Response& res) {
                count(req);
                res.set_content(bytes, "image/png");
            });
        }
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
        // A server that takes its time: no answer before the test ends.
        server_.Get("/stalled.png", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            std::unique_lock lock(mutex_);
            released_.wait_for(lock, std::chrono::seconds(60), [this] { return closing_; });
            res.set_content(kPicture, "image/png");
        });
        // One that keeps answering, a byte every 100 ms, too slowly to end in time.
        server_.Get("/dripping.png", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            res.set_content_provider(kPicture.size(), "image/png", [this](size_t offset, size_t, httplib::DataSink& sink) {
                std::unique_lock lock(mutex_);
                if (released_.wait_for(lock, std::chrono::milliseconds(100), [this] { return closing_; }))
                    return false;
                lock.unlock();
                return sink.write(kPicture.data() + offset, 1);
            });
        });
        // Answers larger than any picture, sent as fast as the client takes them: a
        // gibibyte that says so, an endless one that says nothing, and an endless one
        // that claims to be small. The server gives up after kGivenUp bytes, which
        // tells a client that reads them all well enough.
        server_.Get("/declared-huge.png", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            res.set_content_provider(size_t(1) << 30, "image/png", flood(req.path));
        });
        server_.Get("/endless.png", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            res.set_chunked_content_provider("image/png", [send = flood(req.path)](size_t offset, httplib::DataSink& sink) {
                return send(offset, kFloodPiece, sink);
            });
        });
        server_.Get("/endless-claiming-small.png", [this](const httplib::Request& req, httplib::Response& res) {
            count(req);
            res.set_header("Content-Length", "1000");
            res.set_chunked_content_provider("image/png", [send = flood(req.path)](size_t offset, httplib::DataSink& sink) {
                return send(offset, kFloodPiece, sink);
            });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The socket listens from the bind on, so requests queue until the loop runs.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }

    ~PictureServer()
    {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    int requests(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        return counts_[path];
    }

    // The bytes of the body sent for the path so far.
    size_t sent(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        return sent_[path];
    }

    static constexpr size_t kFloodPiece = size_t(1) << 20;
    static constexpr size_t kGivenUp = size_t(256) << 20;

    std::string lastQuery()
    {
        std::lock_guard lock(mutex_);
        return lastQuery_;
    }

private:
    // Sends pieces of zeros, counted under the path, until kGivenUp went out or the
    // client stopped taking them.
    std::function<bool(size_t, size_t, httplib::DataSink&)> flood(const std::string& path)
    {
        return [this, path, zeros = std::make_shared<std::string>(kFloodPiece, '\0')](size_t offset, size_t length,
                                                                                       httplib::DataSink& sink) {
            if (offset >= kGivenUp)
                return false;
            const size_t piece = std::min(length, zeros->size());
            if (!sink.write(zeros->data(), piece))
                return false;
            std::lock_guard lock(mutex_);
            sent_[path] += piece;
            return true;
        };
    }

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
    std::map<std::string, size_t> sent_;
    std::string lastQuery_;
    bool closing_ = false;
    std::condition_variable released_;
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
        ImageLoader::options().requestDeadline = deadline_;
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
        return testsupport::waitFor([&] { return !received->isEmpty(); });
    }

    // Lets queued results arrive; for requests that must deliver nothing.
    static void settle() { QTest::qWait(300); }

    // Asks for the picture, which fails for that reason, delivers nothing and leaves
    // nothing in the cache.
    void expectRefused(const std::string& url, const std::string& reason)
    {
        const std::size_t before = errors().size();
        auto received = request(url);
        ASSERT_TRUE(testsupport::waitFor([&] { return errors().size() == before + 1; }));
        EXPECT_EQ(errors().back(), std::make_pair(url, reason));
        settle();
        EXPECT_TRUE(received->isEmpty());
        EXPECT_FALSE(fs::exists(cacheDir() / hexDigest(url)));
    }

    PictureServer server_;

private:
    const std::chrono::seconds deadline_ = ImageLoader::options().requestDeadline;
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
    ASSERT_TRUE(testsupport::waitFor([&] { return order.size() == 2; }));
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
        ASSERT_TRUE(testsupport::waitFor([&] { return errors().size() == before + 1; }));
        settle();
        EXPECT_TRUE(first->isEmpty());
        EXPECT_EQ(errors().back().first, url);
        EXPECT_TRUE(errors().back().second.starts_with(c.reasonStart)) << errors().back().second;
        EXPECT_FALSE(errors().back().second.empty());

        auto retry = request(url);
        ASSERT_TRUE(testsupport::waitFor([&] { return errors().size() == before + 2; }));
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
    ASSERT_TRUE(testsupport::waitFor([&] { return server_.requests("/slow.png") == 1; }));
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
    ASSERT_TRUE(testsupport::waitFor([&] { return server_.requests("/slow.png") == 1; }));
    ImageLoader::shutdown();
    settle();
    EXPECT_TRUE(first->isEmpty());
    EXPECT_TRUE(errors().empty());

    EXPECT_TRUE(arrives(request(url)));
    EXPECT_EQ(server_.requests("/slow.png"), 2);
}

// A quit never waits for a picture: the shutdown ends the downloads wherever they
// wait for their server, here for an answer that has not begun.
TEST_F(ImageLoaderTest, ShutdownDoesNotWaitForTheServer)
{
    auto first = request(server_.url("/stalled.png"));
    ASSERT_TRUE(testsupport::waitFor([&] { return server_.requests("/stalled.png") == 1; }));
    const auto start = std::chrono::steady_clock::now();
    ImageLoader::shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the shutdown waited for the server";
    settle();
    EXPECT_TRUE(first->isEmpty());
    EXPECT_TRUE(errors().empty());
}

// An answer larger than any picture is refused once its headers say so, or cut off
// when it sends more than it said: no more than the limit is read (what the sockets
// hold between the two sides aside), nothing is cached, the next request tries again.
TEST_F(ImageLoaderTest, AnAnswerLargerThanAnyPictureIsRefusedWhileItArrives)
{
    struct Case {
        const char* path;
        std::string reason;
    };
    const std::string limit = std::to_string(pixmill::kMaxPictureBytes);
    const Case cases[] = {
        {"/declared-huge.png", "too large: contentLength: 1073741824, at most " + limit},
        {"/endless.png", "status: 200, contentLength: 0"},
        {"/endless-claiming-small.png", "more than " + limit + " bytes"},
    };
    constexpr size_t kSocketBuffers = size_t(16) << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_NO_FATAL_FAILURE(expectRefused(server_.url(c.path), c.reason));
        EXPECT_LE(server_.sent(c.path), pixmill::kMaxPictureBytes + kSocketBuffers);
    }
}

// An answer whose head, or the chunk lines of a body that states a small length, go on
// far longer than any real one is refused as it arrives: it never came whole (the
// server gives up after 64 MiB), nothing is cached.
TEST_F(ImageLoaderTest, AnAnswerWhoseHeadOrChunkLineNeverEndsIsRefused)
{
    struct Case {
        const char* name;
        std::string start;
        std::string repeated;
        std::string reason;
    };
    const Case cases[] = {
        {"header line", "HTTP/1.1 200 OK\r\nX-Long: ", "abcdefgh",
         "a head of more than " + std::to_string(httpread::kMaxHeadBytes) + " bytes"},
        {"header lines", "HTTP/1.1 200 OK\r\n", "a:b\r\n",
         "a head of more than " + std::to_string(httpread::kMaxHeadBytes) + " bytes"},
        {"chunk line", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n", "0000",
         "more than " + std::to_string(pixmill::kMaxPictureBytes) + " bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::RawAnswerServer raw(c.start, c.repeated, std::uint64_t(64) << 20);
        ASSERT_NO_FATAL_FAILURE(expectRefused(raw.base() + "/cover.png", c.reason));
    }
}

// A server that keeps sending, too slowly, fails the download at its deadline and
// leaves nothing in the cache; the next request tries again.
TEST_F(ImageLoaderTest, DownloadThatKeepsDrippingFailsAtItsDeadline)
{
    ImageLoader::options().requestDeadline = std::chrono::seconds(1);
    const std::string url = server_.url("/dripping.png");
    auto received = request(url);
    ASSERT_TRUE(testsupport::waitFor([&] { return !errors().empty(); }));
    EXPECT_EQ(errors().front().first, url);
    EXPECT_EQ(errors().front().second, "no whole answer within 1 s");
    settle();
    EXPECT_TRUE(received->isEmpty());
    EXPECT_FALSE(fs::exists(cacheDir() / hexDigest(url)));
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

// ---- pictures decoded by the loader ---------------------------------------------------

using pixmill::Fit;
using pixmill::PictureShape;

bool onGuiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

TEST_F(ImageLoaderTest, PicturesAndPathsArriveOnTheGuiThreadInTheOrderAsked)
{
    const std::string url = server_.url("/cover.png");
    const PictureShape small{{30, 40}, 1.0, 0, Fit::Stretch};
    const PictureShape rounded{{20, 20}, 2.0, 4, Fit::Crop};
    QStringList order;
    bool allOnGuiThread = true;
    QImage first, again, round;
    const auto picture = [&](const char* name, QImage* keep) {
        return [&, name, keep](const QImage& p) {
            order << name;
            allOnGuiThread = allOnGuiThread && onGuiThread();
            *keep = p;
        };
    };
    DownloadItem* item = ImageLoader::load(url);
    item->into(small, picture("small", &first));
    item->into([&](const QString&) {
        order << "path";
        allOnGuiThread = allOnGuiThread && onGuiThread();
    });
    item->into(rounded, picture("rounded", &round));
    ImageLoader::load(url)->into(small, picture("small again", &again));
    EXPECT_TRUE(order.isEmpty()) << "callbacks never run inside into()";
    ASSERT_TRUE(testsupport::waitFor([&] { return order.size() == 4; }));
    EXPECT_EQ(order, QStringList({"small", "path", "rounded", "small again"}));
    EXPECT_TRUE(allOnGuiThread);
    EXPECT_EQ(first.size(), QSize(30, 40));
    EXPECT_EQ(round.size(), QSize(40, 40));
    EXPECT_EQ(round.devicePixelRatio(), 2.0);
    EXPECT_EQ(first.constBits(), again.constBits()) << "one decode for both requests of the shape";
    EXPECT_EQ(QPixmap::fromImage(first).toImage().constBits(), first.constBits()) << "a pixmap shares the pixels";

    // A later request, served by a new request object, still gets the same picture.
    QImage later;
    ImageLoader::load(url)->into(small, [&](const QImage& p) { later = p; });
    ASSERT_TRUE(testsupport::waitFor([&] { return !later.isNull(); }));
    EXPECT_EQ(later.constBits(), first.constBits());
    EXPECT_EQ(server_.requests("/cover.png"), 1);
}

// Shapes of one address that differ in a single respect: each gets a picture of its own.
TEST_F(ImageLoaderTest, EachShapeOfAnAddressGetsItsOwnPicture)
{
    struct Case {
        const char* name;
        PictureShape shape;
        QSize pixels;
        bool roundedCorner;
    };
    const Case cases[] = {
        {"stretched", {{30, 20}, 1.0, 0, Fit::Stretch}, {30, 20}, false},
        {"cut, turned for the upright cover", {{30, 20}, 1.0, 0, Fit::CropTurned}, {20, 30}, false},
        {"cut and rounded", {{30, 20}, 1.0, 4, Fit::Crop}, {30, 20}, true},
        {"stretched for a double density screen", {{30, 20}, 2.0, 0, Fit::Stretch}, {60, 40}, false},
    };
    const std::string url = server_.url("/cover.png");
    std::map<std::string, QImage> received;
    for (const Case& c : cases)
        ImageLoader::load(url)->into(c.shape, [&received, name = c.name](const QImage& p) { received[name] = p; });
    ASSERT_TRUE(testsupport::waitFor([&] { return received.size() == std::size(cases); }));
    for (const Case& c : cases) {
        const QImage& picture = received[c.name];
        EXPECT_EQ(picture.size(), c.pixels) << c.name;
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)) < 255, c.roundedCorner) << c.name;
    }
    EXPECT_EQ(server_.requests("/cover.png"), 1);
}

TEST_F(ImageLoaderTest, AShapeAskedDuringTheDownloadArrivesAfterTheEarlierRequests)
{
    const std::string url = server_.url("/slow-cover.png");
    QStringList order;
    ImageLoader::load(url)->into(PictureShape{{10, 10}, 1.0, 0, Fit::Crop},
                                 [&](const QImage& p) { order << QString("first %1").arg(p.width()); });
    ASSERT_TRUE(testsupport::waitFor([&] { return server_.requests("/slow-cover.png") == 1; }));
    ImageLoader::load(url)->into(PictureShape{{25, 25}, 1.0, 0, Fit::Crop},
                                 [&](const QImage& p) { order << QString("second %1").arg(p.width()); });
    ASSERT_TRUE(testsupport::waitFor([&] { return order.size() == 2; }));
    EXPECT_EQ(order, QStringList({"first 10", "second 25"}));
    EXPECT_EQ(server_.requests("/slow-cover.png"), 1);
}

// As the game information dialog does for a screenshot turned the other way.
TEST_F(ImageLoaderTest, ACallbackThatAsksForTheSameAddressAgainIsServedToo)
{
    const std::string url = server_.url("/cover.png");
    QStringList order;
    ImageLoader::load(url)->into(PictureShape{{10, 10}}, [&](const QImage&) {
        order << "first";
        ImageLoader::load(url)->into(PictureShape{{20, 20}},
                                     [&](const QImage& p) { order << QString("again %1").arg(p.width()); });
        ImageLoader::load(url)->into([&](const QString&) { order << "path"; });
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return order.size() == 3; }));
    settle();
    EXPECT_EQ(order, QStringList({"first", "again 20", "path"}));
    EXPECT_EQ(server_.requests("/cover.png"), 1);
}

TEST_F(ImageLoaderTest, AFailedDownloadReportsAndCallsNoPictureCallbackUntilARetry)
{
    const std::string url = server_.url("/missing.png");
    int called = 0;
    ImageLoader::load(url)->into(PictureShape{{10, 10}}, [&](const QImage&) { ++called; });
    ASSERT_TRUE(testsupport::waitFor([&] { return errors().size() == 1; }));
    settle();
    EXPECT_EQ(called, 0);
    EXPECT_EQ(errors().back(), std::make_pair(url, std::string("status: 404, contentLength: 8")));

    ImageLoader::load(url)->into(PictureShape{{10, 10}}, [&](const QImage&) { ++called; });
    ASSERT_TRUE(testsupport::waitFor([&] { return errors().size() == 2; }));
    EXPECT_EQ(server_.requests("/missing.png"), 2);
    EXPECT_EQ(called, 0);
}

// A download that is no picture the loader decodes within its bounds and budget is a
// failed download, whether a picture or only the file was asked for: reported with the
// reason, nothing delivered and nothing cached, and tried again at the next request.
TEST_F(ImageLoaderTest, ADownloadThatDoesNotDecodeIsReportedKeptNowhereAndTriedAgain)
{
    for (const Undecodable& file : kUndecodable) {
        for (const bool withShape : {true, false}) {
            SCOPED_TRACE(testing::Message() << file.path << (withShape ? " as a picture" : " as a file"));
            const std::string url = server_.url(file.path);
            const int before = server_.requests(file.path);
            int delivered = 0;
            for (int attempt = 1; attempt <= 2; ++attempt) {
                const std::size_t reported = errors().size();
                if (withShape)
                    ImageLoader::load(url)->into(PictureShape{{10, 10}}, [&](const QImage&) { ++delivered; });
                else
                    ImageLoader::load(url)->into([&](const QString&) { ++delivered; });
                ASSERT_TRUE(testsupport::waitFor([&] { return errors().size() == reported + 1; }));
                EXPECT_EQ(errors().back().first, url);
                EXPECT_TRUE(errors().back().second.starts_with("not a picture that decodes: ")) << errors().back().second;
                EXPECT_EQ(server_.requests(file.path), before + attempt);
                settle(); // the failed request ends
            }
            EXPECT_EQ(delivered, 0);
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(cacheDir()))
                names.push_back(entry.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"QtPixmill.json"});
        }
    }
}

// A file an earlier version kept in the cache that does not decode is dropped when it
// is asked for, and the picture downloaded again: the next start after a hostile
// server does not meet its pictures again.
TEST_F(ImageLoaderTest, AnUndecodableFileLeftInTheCacheIsDroppedAndDownloadedAgain)
{
    const std::string url = server_.url("/cover.png");
    const fs::path cached = cacheDir() / hexDigest(url);
    int width = 30;
    for (const Undecodable& file : kUndecodable) {
        SCOPED_TRACE(file.path);
        // A shape of its own each time: none is decoded already.
        const PictureShape shape{{++width, 40}};
        testsupport::TempDir scratch;
        fs::copy_file(scratch.write("left", file.bytes()), cached, fs::copy_options::overwrite_existing);
        const int before = server_.requests("/cover.png");
        const std::size_t reported = errors().size();
        QImage received;
        ImageLoader::load(url)->into(shape, [&](const QImage& p) { received = p; });
        ASSERT_TRUE(testsupport::waitFor([&] { return !received.isNull(); }));
        EXPECT_EQ(received.size(), shape.size);
        EXPECT_EQ(server_.requests("/cover.png"), before + 1);
        ASSERT_EQ(errors().size(), reported + 1);
        EXPECT_TRUE(errors().back().second.starts_with("the cached picture was dropped: ")) << errors().back().second;
        EXPECT_EQ(testsupport::readFile(cached), coverBytes());
    }
}

TEST(ImageLoaderSetup, LoadBeforeInitIsRefused)
{
    const std::wstring saved = ImageLoader::options().cacheDir;
    ImageLoader::options().cacheDir.clear();
    EXPECT_THROW(ImageLoader::load("http://127.0.0.1/x.png"), std::runtime_error);
    ImageLoader::options().cacheDir = saved;
}

} // namespace
