/*
 * Routes downloads, uploads, pictures and a few fixed pages. Stored downloads are made by the
 * FileStore on first request, uploads are read from the data folder, and pictures come from the
 * picture source. Before answering, each file reads the current misbehaviour mode and may ignore
 * ranges, cut the body at half, throttle its rate or send an oversized or huge substitute.
 * serveFile streams through a content provider that reads from a shared stream at the offsets the
 * library asks for.
 */
#include "file_serving.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace demo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Orvane 演示服务</title></head>"
    "<body><h1>Orvane 演示服务</h1><p>本页面由本地演示服务提供。</p></body></html>";

std::string contentTypeOf(const fs::path& path)
{
    const std::string ext = path.extension().string();
    if (ext == ".zip")
        return "application/zip";
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg")
        return "image/jpeg";
    if (ext == ".txt" || ext == ".log")
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// A single range the file can satisfy, or none for a request without ranges.
// Returns false for a range that lies beyond the file.
bool rangeFits(const httplib::Request& req, std::size_t size)
{
    // A negative first marks a suffix range of the last `last` bytes, so a suffix of zero bytes
    // cannot be met.
    for (const auto& [first, last] : req.ranges) {
        // A start at or past the end fails: with 100 bytes, "bytes=100-" is refused.
        if (first >= 0 && static_cast<std::size_t>(first) >= size)
            return false;
        if (first < 0 && last == 0)
            return false;
        if (first >= 0 && last >= 0 && last < first)
            return false;
    }
    return true;
}

void serveFile(const httplib::Request& req, httplib::Response& res, const fs::path& path,
               const Misbehaviour& mode)
{
    std::error_code ec;
    const std::size_t size = static_cast<std::size_t>(fs::file_size(path, ec));
    // A missing or unreadable file gets a bare 404.
    if (ec) {
        res.status = 404;
        return;
    }
    if (mode.ignoreRange) {
        // The library applies the parsed ranges on its own; forgetting them is how this
        // listener plays a server that does not know range requests.
        const_cast<httplib::Request&>(req).ranges.clear();
    } else if (req.ranges.size() > 1 || !rangeFits(req, size)) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        const_cast<httplib::Request&>(req).ranges.clear();
        return;
    }
    res.set_header("Accept-Ranges", mode.ignoreRange ? "none" : "bytes");
    // Shared so that the stream stays open for the provider's later calls after this function
    // returns.
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    const bool drop = mode.dropMidBody;
    const int rate = mode.bytesPerSecond;
    res.set_content_provider(size, contentTypeOf(path),
                             [file, size, drop, rate](size_t offset, size_t length, httplib::DataSink& sink) {
                                 if (drop && offset >= size / 2)
                                     return false; // the connection closes with the body unfinished
                                 char buffer[64 * 1024];
                                 // At most one buffer, the asked length, and when dropping, what
                                 // remains before the half: size 100 at offset 40 reads at most
                                 // 10.
                                 const size_t wanted = std::min({length, sizeof buffer, drop ? size / 2 - offset : length});
                                 // Seeking on every call follows whatever offset the library asks
                                 // for, including the start of a range.
                                 file->seekg(static_cast<std::streamoff>(offset));
                                 file->read(buffer, static_cast<std::streamsize>(wanted));
                                 const auto got = file->gcount();
                                 if (got <= 0)
                                     return false;
                                 if (rate > 0)
                                     std::this_thread::sleep_for(std::chrono::microseconds(got * 1000000LL / rate));
                                 return sink.write(buffer, static_cast<size_t>(got));
                             });
}

void serveStored(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    try {
        // Only GETs are logged, so HEAD probes leave the download log unchanged.
        if (req.method == "GET")
            ctx.downloads.record(req.path, req.get_header_value("Range"));
        // Both routes capture the name after their prefix, so a mirror request finds the same
        // stored file.
        const auto path = ctx.files.ensure(req.matches[1].str());
        if (!path) {
            res.status = 404;
            return;
        }
        const Misbehaviour mode = ctx.mode.get();
        // HEAD skips the oversized body and gets the real file's headers.
        if (mode.oversizedFiles > 0 && req.method == "GET") {
            std::ifstream in(*path, std::ios::binary);
            sendOversizedFile(res, std::string(std::istreambuf_iterator<char>(in), {}), mode.oversizedFiles);
            return;
        }
        serveFile(req, res, *path, mode);
    } catch (const std::exception& e) {
        res.status = 500;
        res.set_content(std::string("cannot make the file: ") + e.what(), "text/plain");
    }
}

bool isPlainName(const std::string& name)
{
    // Empty names, dot names and names with either slash are refused, so a request cannot leave
    // the uploads folder.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

} // namespace

void addFileServing(httplib::Server& server, ServiceContext& ctx)
{
    auto stored = [&ctx](const httplib::Request& req, httplib::Response& res) { serveStored(ctx, req, res); };
    server.Get("/files/(.+)", stored);
    server.Get("/mirror/files/(.+)", stored);

    server.Get("/uploads/(.+)", [&ctx](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1].str();
        if (!isPlainName(name)) {
            res.status = 404;
            return;
        }
        serveFile(req, res, ctx.dataDir / "uploads" / name, ctx.mode.get());
    });

    server.Get("/images/.+", [&ctx](const httplib::Request& req, httplib::Response& res) {
        // Every picture request is logged, including those then answered with a huge picture.
        ctx.pictureRequests.record(req.path, req.get_header_value("Range"));
        const Misbehaviour mode = ctx.mode.get();
        if (mode.hugePictures != HugePicture::None) {
            sendHugePicture(res, mode.hugePictures);
            return;
        }
        const auto picture = ctx.pictures.picture(req.path);
        if (!picture) {
            res.status = 404;
            return;
        }
        sendBody(res, picture->bytes, picture->contentType, mode);
    });

    // Each of these paths answers with the same fixed page.
    for (const char* page : {"/", "/index.html", "/category/7.html", "/content/7_1066_zh.html",
                             "/m/dutynew.html", "/m/dutynew_en.html"}) {
        server.Get(page, [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kPage, "text/html; charset=utf-8");
        });
    }
}

} // namespace demo
