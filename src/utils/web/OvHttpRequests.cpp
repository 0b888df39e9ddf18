// The typed requests of the web-service client.

#include "utils/web/OvHttpFetch.h"

#include "utils/web/apifox/Readers.h"
#include "utils/BlankText.h"
#include "utils/Config.h"

#include <helmkit/random.h>
#include <helmkit/strings.h>

#include <fmt/format.h>

#include <mutex>

namespace {

// Every client API request posts to this one path; the model and action fields pick what is asked.
constexpr const char* kClientApiPath = "/clientapi/";

// These are the fields every client API form begins with, and callers add theirs with insert.
// FormParams is a multimap, so inserting a key that is already there adds a second value.
FormParams commonParams(const char* model, const char* action, const std::string& clientParams)
{
    return {{"model", model}, {"action", action}, {"source", "pc"}, {"clientparams", clientParams}};
}

// Lang is read under the config's mutex. Without a config the result is 0.
int interfaceLanguage()
{
    Config* config = OVHttp::context().config;
    if (!config)
        return 0;
    std::lock_guard lock(config->mutex);
    return config->Lang;
}

// The account's Uid and Ticket as UTF-8.
std::pair<std::string, std::string> account()
{
    Config* config = OVHttp::context().config;
    // Without a config, uid and ticket are empty strings.
    if (!config)
        return {};
    std::lock_guard lock(config->mutex);
    return {helmkit::wideToUtf8(config->Uid), helmkit::wideToUtf8(config->Ticket)};
}

// For example, 0 gives recommend and 1 gives new. Any other value, including a negative one, gives
// hot.
const char* orderName(int orderby)
{
    switch (orderby) {
    case 0:
        return "recommend";
    case 1:
        return "new";
    default:
        return "hot";
    }
}

// A form POST to the client API on the thread pool, reading a record of type T out
// of its accepted answer with `read`; the record reaches `out` only on success.
template <typename T>
int waitForClientApi(T& out, FormParams params, std::string cacheKey, std::shared_ptr<std::string> err,
                     std::function<void(const nlohmann::json&, T&)> read, bool& finished)
{
    // The record lives in storage the job shares, so a job that outlives a cut-short wait still
    // writes into memory that exists, while out is left alone.
    auto value = std::make_shared<T>();
    int result = 0;
    finished = ovhttp_detail::runWaiting(
        [value, params = std::move(params), cacheKey = std::move(cacheKey), read](std::shared_ptr<std::string> jobErr) {
            nlohmann::json answer;
            // With onlyAccepted set, read runs only on an accepted answer. A read that throws goes
            // to printException, and the answer is then not cached.
            return ovhttp_detail::fetch({ovhttp_detail::Method::FormPost, clientApiBaseUrl, kClientApiPath, params, {}},
                                        answer, jobErr, &cacheKey,
                                        [&](const nlohmann::json& a) { read(a, *value); }, true);
        },
        err, result);
    // out takes the record only when the job finished with 1. A cut-short wait returns 0, and a
    // finished failure returns its code; out keeps its old value in both cases.
    if (finished && result == 1)
        out = std::move(*value);
    return finished ? result : 0;
}

} // namespace

int OVHttp::getFeatured(apifox::Featured& out, std::shared_ptr<std::string> err)
{
    // clientParams is read once, so the form and the cache key carry the same text. An answer
    // cached under other parameters is then not reused.
    const std::string cp = clientParams();
    std::string key = "featured" + cp;
    return post(out, clientApiBaseUrl, kClientApiPath, commonParams("appstore", "pc_index", cp), err, &key);
}

int OVHttp::getAdList(apifox::AdList& out, std::shared_ptr<std::string> err)
{
    std::string key = "carousel" + clientParams();
    return get(out, serviceBaseUrl, "/index/index/getAdList/", err, &key);
}

int OVHttp::getClassifyItemData(apifox::GameList& out, std::shared_ptr<std::string> err)
{
    const std::string cp = clientParams();
    FormParams params = commonParams("appstore", "gamelist", cp);
    // Asks for a single game, the newest, on page 0.
    params.insert({{"page", "0"}, {"pagesize", "1"}, {"orderby", "new"}});
    std::string key = "classifyItemData" + cp;
    return post(out, clientApiBaseUrl, kClientApiPath, params, err, &key);
}

int OVHttp::getGameList(apifox::GameList& out, int page, int pagesize, const std::string& categoryid,
                        const std::string& emulatorid, int orderby, const std::string& language,
                        const std::string& keyword, std::shared_ptr<std::string> err)
{
    const std::string cp = clientParams();
    FormParams params = commonParams("appstore", "gamelist", cp);
    // For example, orderby 1 is sent as orderby=new.
    params.insert({{"page", std::to_string(page)}, {"pagesize", std::to_string(pagesize)}, {"orderby", orderName(orderby)}});
    // A blank keyword is left out of the form, but it still goes into the cache key.
    if (!isBlank(QString::fromStdString(keyword)))
        params.insert({"keyword", keyword});
    // A filter whose value is "0" is left out. With categoryid "12" and the others "0", only
    // categoryid=12 is added.
    for (const auto& [name, value] : {std::pair{"categoryid", categoryid}, {"emulatorid", emulatorid}, {"language", language}}) {
        if (value != "0")
            params.insert({name, value});
    }
    // The key holds every argument, with orderby as its number, so each page and filter set is
    // cached on its own.
    std::string key = fmt::format("classify-{}-{}-{}-{}-{}-{}-{}-{}", page, pagesize, categoryid, emulatorid, orderby,
                                  language, keyword, cp);
    // The calling thread waits in a local event loop. The result is 0 when the wait is cut short.
    return loopPost(out, clientApiBaseUrl, kClientApiPath, params, err, &key);
}

bool OVHttp::getGameNames(const std::string& keyword, QStringList& names)
{
    const std::string cp = clientParams();
    FormParams params = commonParams("appstore", "searchforkey", cp);
    params.insert({"keyword", keyword});
    std::vector<std::string> found;
    bool finished = false;
    // No error holder is passed, so a failure leaves no text.
    const int result = waitForClientApi<std::vector<std::string>>(
        found, std::move(params), "getGameNames-" + cp + "-" + keyword, nullptr,
        [](const nlohmann::json& answer, std::vector<std::string>& data) { apifox::readValue(answer.at("data"), data); },
        finished);
    // Names are appended only on success. The return value is finished, not the result, so a
    // refused request still gives true and leaves names unchanged.
    if (result == 1) {
        for (const auto& name : found)
            names.append(QString::fromStdString(name));
    }
    return finished;
}

int OVHttp::getGameInfo(apifox::Game& out, uint64_t gameid, std::shared_ptr<std::string> err)
{
    // The language is read on the calling thread before the request is made.
    const int lang = interfaceLanguage();
    const std::string cp = clientParams();
    FormParams params = commonParams("appstore", "gameinfo", cp);
    params.insert({"gameid", std::to_string(gameid)});
    bool finished = false;
    const int result = waitForClientApi<apifox::Game>(
        out, std::move(params), fmt::format("getGameInfo-{}{}", gameid, cp), err,
        [](const nlohmann::json& answer, apifox::Game& game) { from_json(answer.at("gameinfo"), game); }, finished);
    // lang is set only when out received the record.
    if (result == 1)
        out.lang = lang;
    return result;
}

int OVHttp::getDownloadUrl(uint64_t gameid, apifox::DownloadUrl& out, std::shared_ptr<std::string> err)
{
    const std::string cp = clientParams();
    // The account is read once and sent as uid and ticket. The cache key holds only the game and
    // the client parameters.
    const auto [uid, ticket] = account();
    FormParams params = commonParams("user", "downfile", cp);
    params.insert({{"uid", uid}, {"ticket", ticket}, {"gameid", std::to_string(gameid)}});
    std::string key = fmt::format("getDownloadUrl{}{}", gameid, cp);
    return loopPost(out, clientApiBaseUrl, kClientApiPath, params, err, &key);
}

int OVHttp::registerUser(apifox::UserInfo& out, std::shared_ptr<std::string> err)
{
    // This form has no clientparams field. Each call gets a new random eight-character password
    // and passes no cache key, so every registration reaches the network.
    const FormParams params{{"model", "user"},
                            {"action", "register"},
                            {"source", "pc"},
                            {"is_app", "9"},
                            {"password", helmkit::randomAlnumString(8)}};
    return loopPost(out, clientApiBaseUrl, kClientApiPath, params, err, nullptr);
}

int OVHttp::getUpdateInfo(apifox::UpdateInfo& out, std::shared_ptr<std::string> err, const std::string& base)
{
    const FormParams params{{"v", context().appVersion}};
    // The caller picks the host, and v carries the application version. The answer is not cached.
    return loopPost(out, base, "/pc_version.php", params, err, nullptr);
}

int OVHttp::getEmulators(apifox::EmulatorCatalogue& out, std::shared_ptr<std::string> err)
{
    std::string key = "getEmulators";
    nlohmann::json answer;
    // This calls fetch directly because the catalogue is read from the data member through
    // readEmulatorCatalogue. It is read only from an accepted answer.
    return ovhttp_detail::fetch(
        {ovhttp_detail::Method::Get, serviceBaseUrl, "/index/index/emulators/", {}, {}}, answer, err, &key,
        [&out](const nlohmann::json& a) { apifox::readEmulatorCatalogue(a.at("data"), out); }, true);
}

int OVHttp::getModules(apifox::ModuleList& out, std::shared_ptr<std::string> err)
{
    // The key is fixed and carries no client parameters, so one cached answer serves every client
    // parameter set.
    std::string key = "getModules";
    return get(out, serviceBaseUrl, "/index/index/modules/", err, &key);
}

int OVHttp::getContactUs(apifox::ContactUs& out, std::shared_ptr<std::string> err)
{
    std::string key = "contactUs";
    return get(out, serviceBaseUrl, "/api/index/contactus/", err, &key);
}
