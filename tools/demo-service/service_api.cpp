/*
 * Registers the service's JSON endpoints on an HTTP server: four catalogue and contact GETs and
 * two multipart POSTs, for uploads and feedback. Each answer is built from ServiceContext and the
 * request's base address, then sent through sendJson with the misbehaviour switches read at that
 * request, so a change of mode applies from the next answer on. Uploads are stored as files under
 * DATA/uploads and listed one JSON line each in uploads.jsonl. Each feedback goes into its own
 * file under DATA/feedback. Two shared counters number the stored files.
 */
#include "service_api.h"

#include "catalogue_json.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>

namespace demo {

namespace fs = std::filesystem;

namespace {

// Uploads larger than this are refused with the service's "file too large" code.
constexpr std::size_t kUploadLimit = 20u << 20;
constexpr int kFileTooLarge = 223;

// Seconds since the Unix epoch, as the "time" and "received" values.
long long unixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Holds each whole part in memory: the reader gives every part's header, then its content in
// chunks, which are appended to the part last added. A request that is not multipart gives an
// empty list.
std::vector<httplib::MultipartFormData> readForm(const httplib::Request& req,
                                                 const httplib::ContentReader& reader)
{
    std::vector<httplib::MultipartFormData> items;
    if (!req.is_multipart_form_data())
        return items;
    reader(
        [&](const httplib::MultipartFormData& header) {
            items.push_back(header);
            return true;
        },
        [&](const char* data, size_t length) {
            items.back().content.append(data, length);
            return true;
        });
    return items;
}

// The last component of a client's file name, reduced to characters safe in any folder.
std::string safeFileName(const std::string& name)
{
    // Handles both '/' and '\\', so "C:\\games\\a.txt" becomes "a.txt". Colons and control
    // characters become '_'.
    const std::size_t slash = name.find_last_of("/\\");
    std::string safe = slash == std::string::npos ? name : name.substr(slash + 1);
    for (char& c : safe) {
        if (c == ':' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    }
    if (safe.empty() || safe == "." || safe == "..")
        safe = "upload";
    return safe;
}

// Numbers for stored uploads and feedback, continuing after the files already there.
class Counter {
public:
    // Starts after the number of entries already in the folder: with three files there, the first
    // next() gives 4. It creates the folder, so the upload and feedback folders exist before any
    // handler writes into them. A directory error stops the count early.
    explicit Counter(const fs::path& folder)
    {
        fs::create_directories(folder);
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            ++next_;
    }
    // Atomic, so concurrent handlers never get the same number.
    long long next() { return ++next_; }

private:
    std::atomic<long long> next_{0};
};

nlohmann::json itemJson(const httplib::MultipartFormData& item)
{
    return {{"name", item.name}, {"content", item.content}, {"filename", item.filename},
            {"content_type", item.content_type}};
}

// The static mutex keeps lines from different threads apart. The replace handler puts replacement
// characters in for invalid UTF-8 from a client, where dump would otherwise throw.
void appendLine(const fs::path& file, const nlohmann::json& line)
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::ofstream(file, std::ios::app) << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// Uses the first part named "file". The size limit is checked only after the whole part has been
// read. The number prefix keeps two uploads with the same file name apart.
nlohmann::json acceptUpload(ServiceContext& ctx, Counter& counter, const std::vector<httplib::MultipartFormData>& items,
                            const std::string& base)
{
    auto file = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.name == "file"; });
    if (file == items.end())
        return {{"code", 0}, {"msg", "没有上传文件"}};
    if (file->content.size() > kUploadLimit)
        return {{"code", kFileTooLarge}, {"msg", "文件太大"}};

    const std::string stored = std::to_string(counter.next()) + "-" + safeFileName(file->filename);
    const fs::path target = ctx.dataDir / "uploads" / stored;
    std::ofstream(target, std::ios::binary).write(file->content.data(), static_cast<std::streamsize>(file->content.size()));

    nlohmann::json names = nlohmann::json::array();
    for (const auto& item : items)
        names.push_back(item.name);
    appendLine(ctx.dataDir / "uploads.jsonl", {{"stored", stored},
                                               {"filename", file->filename},
                                               {"content_type", file->content_type},
                                               {"size", file->content.size()},
                                               {"items", names}});
    const std::string path = "/uploads/" + stored;
    // "fullurl" is absolute for this listener's scheme and host; "url" is the path alone. "time"
    // is sent as a string.
    return {{"code", 1}, {"msg", "上传成功"}, {"data", {{"fullurl", base + path}, {"url", path}}},
            {"time", std::to_string(unixNow())}};
}

// All three parts must be present. Every part, not only those three, is kept. Counter value 7
// gives "0007.json"; numbers above 9999 simply get longer.
nlohmann::json acceptFeedback(ServiceContext& ctx, Counter& counter, const std::vector<httplib::MultipartFormData>& items)
{
    auto has = [&](const char* name) {
        return std::any_of(items.begin(), items.end(), [name](const auto& i) { return i.name == name; });
    };
    if (!has("desc") || !has("macid") || !has("info"))
        return {{"code", 0}, {"msg", "反馈内容不完整"}};

    nlohmann::json record = {{"received", unixNow()}, {"items", nlohmann::json::array()}};
    for (const auto& item : items)
        record["items"].push_back(itemJson(item));
    char name[32];
    std::snprintf(name, sizeof name, "%04lld.json", counter.next());
    std::ofstream(ctx.dataDir / "feedback" / name)
        << record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return {{"code", 1}, {"msg", "感谢您的反馈"}};
}

// Five carousel entries for games at catalogue indexes 17, 34, 51, 68 and 85. Entries 1–3 open a
// game (turn_type 1), entry 4 opens a page (turn_type 2) and entry 5 does nothing (turn_type 0).
// Only the first three use their game.
nlohmann::json adList(const ServiceContext& ctx, const std::string& base)
{
    nlohmann::json ads = nlohmann::json::array();
    for (int n = 1; n <= 5; ++n) {
        const CatalogueGame& game = ctx.catalogue.games[static_cast<std::size_t>(n * 17)];
        nlohmann::json ad = {{"img_url", base + "/images/banner/" + std::to_string(n) + ".jpg"}};
        if (n <= 3) {
            ad["turn_type"] = 1;
            ad["game_id"] = game.id;
        } else if (n == 4) {
            ad["turn_type"] = 2;
            ad["turn_url"] = base + "/index.html";
        } else {
            ad["turn_type"] = 0;
        }
        ads.push_back(ad);
    }
    return {{"code", 1}, {"data", ads}};
}

nlohmann::json emulatorCatalogue(const ServiceContext& ctx, const std::string& base)
{
    nlohmann::json lists = nlohmann::json::object();
    for (const auto& e : ctx.catalogue.emulators) {
        const Platform* platform = findPlatform(e.platform);
        // Groups emulators by platform name, or by the platform number when the platform is
        // unknown. push_back turns the new null member into a list.
        lists[platform ? platform->name : std::to_string(e.platform)].push_back(emulatorJson(e, base));
    }
    return {{"code", 1}, {"data", lists}};
}

nlohmann::json moduleList(const ServiceContext& ctx, const std::string& base)
{
    nlohmann::json modules = nlohmann::json::array();
    for (const auto& m : ctx.catalogue.modules)
        modules.push_back(moduleJson(m, base));
    return {{"code", 1}, {"data", modules}};
}

} // namespace

// `ctx` is captured by reference in every handler, so it must outlive the server's use of them.
// `scheme` is copied. getJson runs only during this call, so capturing `server` by reference is
// enough there.
void addServiceApi(httplib::Server& server, ServiceContext& ctx, const std::string& scheme)
{
    auto getJson = [&server, &ctx, scheme](const char* path, std::function<nlohmann::json(const std::string&)> answer) {
        server.Get(path, [&ctx, scheme, answer](const httplib::Request& req, httplib::Response& res) {
            sendJson(res, answer(baseAddress(req, scheme)), ctx.mode.get());
        });
    };
    getJson("/index/index/getAdList/", [&ctx](const std::string& base) { return adList(ctx, base); });
    getJson("/index/index/emulators/", [&ctx](const std::string& base) { return emulatorCatalogue(ctx, base); });
    getJson("/index/index/modules/", [&ctx](const std::string& base) { return moduleList(ctx, base); });
    getJson("/api/index/contactus/", [](const std::string& base) {
        return nlohmann::json{{"email", "service@orvane.invalid"}, {"qq", "800012345"},
                              {"qq_group", "123456789"}, {"website", base + "/index.html"}};
    });

    // The counters are held by shared_ptr because the handlers are copyable std::function objects
    // and a Counter, holding an atomic, is not copyable. Making them here creates both folders and
    // counts their files once, at registration.
    auto uploads = std::make_shared<Counter>(ctx.dataDir / "uploads");
    auto feedback = std::make_shared<Counter>(ctx.dataDir / "feedback");
    server.Post("/index/index/upload",
                [&ctx, scheme, uploads](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& reader) {
                    const auto items = readForm(req, reader);
                    sendJson(res, acceptUpload(ctx, *uploads, items, baseAddress(req, scheme)), ctx.mode.get());
                });
    server.Post("/index/index/feedback/",
                [&ctx, feedback](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
                    const auto items = readForm(req, reader);
                    sendJson(res, acceptFeedback(ctx, *feedback, items), ctx.mode.get());
                });
}

} // namespace demo
