/*
 * Implements the service client. fetch checks the answer cache, logs the request and sends it
 * through sendWatched. sendWatched follows redirects under one RequestWatch, which combines the
 * deadline with the current request group. parseRes then turns the transport error, the HTTP
 * status or the answer's envelope into the result code and error text. An optional reader turns
 * the JSON into records, and only after that is a success cached. runWaiting runs a job on a
 * thread pool while the caller spins a local event loop, the two sharing a locked WaitState.
 * Settings come from a context that setup stores once.
 */
#include "utils/web/OvHttpFetch.h"

#include "utils/web/AnswerCache.h"
#include "utils/web/AnswerJson.h"
#include "utils/web/AnswerReading.h"
#include "utils/web/Envelope.h"
#include "utils/web/Redirects.h"
#include "utils/web/RequestLog.h"
#include "utils/web/TransportErrors.h"
#include "utils/Config.h"
#include "utils/FailureText.h"
#include "utils/Handler.h"
#include "utils/SpdlogUtil.h"

#include <helmkit/Minidmp.h>
#include <helmkit/random.h>
#include <helmkit/request_watch.h>
#include <helmkit/uri.h>

#include <QEventLoop>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>

namespace {

// A function-local static, built on first use; setup overwrites it without any lock.
OVHttpContext& contextStorage()
{
    static OVHttpContext context;
    return context;
}

// Numbers the requests of a run; random start, so that runs differ.
std::atomic<int> requestCounter{helmkit::randomInt(100000, 199999)};

// Every failure's words reach the caller's holder here, never blank.
void setText(const std::shared_ptr<std::string>& err, const FailureText& text)
{
    // A null holder writes nothing.
    if (err)
        *err = text.utf8();
}

// The setting Ticket belongs to the GUI thread; it is emptied there.
void clearTicket()
{
    // With no Config set, there is no Ticket to clear.
    Config* config = OVHttp::context().config;
    if (!config)
        return;
    Handler::runInMain([config] {
        // Takes the same mutex that readers such as clientParams take before they read settings.
        std::lock_guard lock(config->mutex);
        config->Ticket.clear();
    });
}

void logRequest(int id, const ovhttp_detail::Request& request)
{
    constexpr const char* rule = "+-------+-----------------------------------";
    // A GET has no body, so only its address is logged.
    if (request.method == ovhttp_detail::Method::Get) {
        SPDLOG_DEBUG("ID: {}, GET request\n{}\n|url\t|{}{}\n{}\n", id, rule, request.base, request.path, rule);
        return;
    }
    const std::string fields = request.method == ovhttp_detail::Method::FormPost ? paramsLogText(request.params)
                                                                                 : formLogText(request.items);
    SPDLOG_DEBUG("ID: {}, POST request\n{}\n|url\t|{}{}\n{}\n{}\n", id, rule, request.base, request.path, fields, rule);
}

httplib::Result send(const ovhttp_detail::Request& request)
{
    // Builds the httplib request for the method. Get leaves the switch and reaches getRequest, as
    // does any value the switch does not list.
    const auto made = [&request] {
        switch (request.method) {
        case ovhttp_detail::Method::FormPost:
            return formPostRequest(request.params);
        case ovhttp_detail::Method::MultipartPost:
            return multipartPostRequest(request.items);
        case ovhttp_detail::Method::Get:
            break;
        }
        return getRequest();
    };
    // Each redirect hop gets a client from OVHttp::makeClient, so every hop has the same timeouts,
    // and the deadline bounds the whole chain.
    return ovhttp_detail::sendWatched(request.base, request.path, made(), &OVHttp::makeClient,
                                      OVHttp::context().requestDeadline);
}

// A client for the HEAD checks: the request client, but with the HTTP client's own
// 300 s to connect (which the request's deadline cuts short).
std::shared_ptr<httplib::ClientImpl> makeCheckClient(const std::string& origin,
                                                     std::shared_ptr<httpread::ReadBudget> budget)
{
    auto client = OVHttp::makeClient(origin, std::move(budget));
    if (client)
        client->set_connection_timeout(CPPHTTPLIB_CONNECTION_TIMEOUT_SECOND, 0);
    return client;
}

httplib::Result head(const std::string& origin, const std::string& path)
{
    return ovhttp_detail::sendWatched(origin, path, headRequest(), &makeCheckClient, OVHttp::context().requestDeadline);
}

// Keeps the failure that tells the user most: an answer with an error beats no
// answer, which beats an address that is not valid.
void noteFailure(AddressFailure* kept, const AddressFailure& seen)
{
    // Ranks the failures. Because the test is >=, a later failure of equal rank replaces the
    // earlier one; an HttpStatus (3) replaces a NoAnswer (2), but not the other way round.
    const auto weight = [](AddressFailure::Kind kind) {
        switch (kind) {
        case AddressFailure::Kind::HttpStatus:
        case AddressFailure::Kind::NoSize:
            return 3;
        case AddressFailure::Kind::NoAnswer:
            return 2;
        case AddressFailure::Kind::Invalid:
            return 1;
        case AddressFailure::Kind::None:
            break;
        }
        return 0;
    };
    // A null holder keeps nothing.
    if (kept && weight(seen.kind) >= weight(kept->kind))
        *kept = seen;
}

// An answer that stated no size: an error when its status says so.
AddressFailure answerFailure(int status)
{
    // For example, a 200 without a size is NoSize, while a 404 is HttpStatus.
    if (status >= 200 && status < 300)
        return {AddressFailure::Kind::NoSize, status, 0};
    return {AddressFailure::Kind::HttpStatus, status, 0};
}

void readAnswer(const AnswerReader& read, const nlohmann::json& answer, int& result,
                const std::shared_ptr<std::string>& err)
{
    try {
        // The reader may throw while it reads the record. printException logs that and sets 900
        // only when no earlier failure text stands.
        read(answer);
    } catch (const nlohmann::json::exception& e) {
        printException(e, result, err, answer);
    }
}

} // namespace

void OVHttp::setup(OVHttpContext context)
{
    // Replaces the whole context, including the thread pool and the deadlines.
    contextStorage() = std::move(context);
}

const OVHttpContext& OVHttp::context()
{
    return contextStorage();
}

int OVHttp::parseRes(httplib::Result& res, int id, nlohmann::json& out, std::shared_ptr<std::string> err)
{
    int result = 0;
    QString text;
    std::string logged;
    // The client's error number is offset by 1001, which places it above the range of HTTP status
    // codes.
    if (res.error() != httplib::Error::Success) {
        // The user reads what happened in words; the library's own text goes to the log.
        result = 1001 + static_cast<int>(res.error());
        text = transportErrorMessage(res.error());
        logged = transportErrorText(res.error());
    } else if (res->status != 200) {
        result = res->status;
        text = statusText(res->status);
    } else {
        // A json exception from parsing, from reading the envelope or from a msg that is not a
        // string lands in the catch. It returns 900 whatever result had already been set, and logs
        // `out` as far as it was filled.
        try {
            out = answerjson::parse(res->body);
            const bool statusEnvelope = envelope::usesStatusEnvelope(res->get_header_value("Host"), clientApiBaseUrl);
            std::string said;
            result = envelope::result(out, statusEnvelope, said);
            // -9 in the status envelope is treated as an expired login. The text asks the user to
            // reopen the program, after the service's own msg when there is one, and the stored
            // Ticket is cleared.
            if (statusEnvelope && result == -9) {
                setText(err, said.empty() ? FailureText(tr("登录已失效，请重新打开软件"))
                                          : FailureText(QString::fromStdString(said) + tr("（请重新打开软件）")));
                clearTicket();
            } else if (result != 1) {
                setText(err, serviceFailure(said, result));
            }
        } catch (const nlohmann::json::exception& e) {
            ovhttp_detail::logReadingFailure(e, out);
            setText(err, QString::fromStdString(errorText(900)));
            return 900;
        }
        // The check comes first so that the whole answer is masked and dumped only when debug
        // logging is on.
        if (spdlog::should_log(spdlog::level::debug)) {
            SPDLOG_DEBUG("ID: {}, response Ok\n+-------+-----------------------------------\n|status\t|{}\n|body\t|\n"
                         "{}\n+-------+-----------------------------------\n",
                         id, res->status, maskedDump(out, 2));
        }
        return result;
    }
    // Only failures reach this point. `logged` holds the library's text for transport errors; for
    // HTTP status failures the user's text is logged.
    SPDLOG_WARN("ID: {}, http error. {}", id, logged.empty() ? text.toStdString() : logged);
    setText(err, text);
    return result;
}

void printException(const std::exception& e, int& result, std::shared_ptr<std::string> err,
                    const nlohmann::json& answer)
{
    ovhttp_detail::logReadingFailure(e, answer);
    // When an earlier failure already wrote its text, that text and the result stay. With a null
    // holder the result always becomes 900.
    if (err && !err->empty())
        return;
    result = 900;
    setText(err, QString::fromStdString(OVHttp::errorText(900)));
}

bool OVHttp::readCache(const std::string& key, nlohmann::json& out)
{
    return answercache::read(context().cacheDir, key, out);
}

std::shared_ptr<httplib::ClientImpl> OVHttp::makeClient(const std::string& base,
                                                       std::shared_ptr<httpread::ReadBudget> budget)
{
    auto client = httpread::makeClient(base, std::move(budget));
    if (!client)
        return client;
    // Redirects are not followed here: sendWatched follows them with a fresh client and a fresh
    // read budget for each hop. Keep-alive is off, so each hop opens its own connection.
    client->set_connection_timeout(5, 0);
    client->set_read_timeout(kAnswerReadLimit.count(), 0);
    client->set_write_timeout(5, 0);
    client->set_keep_alive(false);
    client->set_follow_location(false);
    client->enable_server_certificate_verification(true);
    return client;
}

std::string OVHttp::clientParams()
{
    // Without a Config, the language stays 0 and so takes the "zh" variant.
    int lang = 0;
    if (Config* config = context().config) {
        std::lock_guard lock(config->mutex);
        lang = config->Lang;
    }
    // Lang 2 selects the "en" suffix; any other value selects "zh".
    return context().appVersion + (lang == 2 ? "| |en| | |pc1.0" : "| |zh| | |pc1.0");
}

FailureText OVHttp::serviceFailure(const std::string& said, int result)
{
    return FailureText::fromUtf8(said, tr("服务器未能完成请求，请稍后重试（代码 %1）").arg(result));
}

std::string OVHttp::errorText(int code)
{
    switch (code) {
    case 900:
        return tr("服务器的回答无法识别，请稍后重试").toStdString();
    case 1:
        return tr("成功").toStdString();
    case 223:
        return tr("文件太大").toStdString();
    default:
        return tr("未知错误").toStdString();
    }
}

QString OVHttp::statusText(int status)
{
    switch (httpStatusKind(status)) {
    case HttpStatusKind::NotThere:
        return tr("服务器上找不到请求的内容（HTTP %1）").arg(status);
    case HttpStatusKind::Refused:
        return tr("服务器拒绝了请求（HTTP %1）").arg(status);
    case HttpStatusKind::ServerError:
        return tr("服务器出错了，请稍后重试（HTTP %1）").arg(status);
    case HttpStatusKind::Other:
        break;
    }
    // A status of kind Other gets the generic text.
    return tr("服务器无法处理请求（HTTP %1）").arg(status);
}

int64_t OVHttp::getContentLength(const std::string& base, const std::string& path, AddressFailure* failure)
{
    const auto res = head(base, path);
    // With no answer, the failure is NoAnswer with the client's error number, and 0 is returned
    // before any header is read.
    if (!res) {
        noteFailure(failure, {AddressFailure::Kind::NoAnswer, 0, static_cast<int>(res.error())});
        return 0;
    }
    const std::string value = res->get_header_value("Content-Length");
    const char* begin = value.data();
    // Only the leading digits count: "1234; x" gives 1234, while a header that is missing, empty
    // or starts with a non-digit leaves the length at 0.
    const char* digitsEnd = std::find_if(begin, begin + value.size(), [](char c) { return c < '0' || c > '9'; });
    int64_t length = 0;
    // All characters here are digits, so from_chars can fail only by overflow;
    // "99999999999999999999" returns -1.
    if (digitsEnd != begin && std::from_chars(begin, digitsEnd, length).ec != std::errc())
        return -1;
    // A length of 0 records why, based on the status, whether the header said "0" or gave no
    // digits.
    if (length == 0)
        noteFailure(failure, answerFailure(res->status));
    return length;
}

std::string OVHttp::getUrlEffective(const std::vector<std::string>& urls, AddressFailure* failure)
{
    // Invalid is seeded first, so an empty list, or one holding only empty, unparseable or
    // non-http addresses, reports Invalid. Any HEAD failure then replaces it.
    noteFailure(failure, {AddressFailure::Kind::Invalid, 0, 0});
    for (const auto& url : urls) {
        if (url.empty())
            continue;
        try {
            const helmkit::Uri uri(url);
            const std::string& scheme = uri.scheme();
            if (scheme == "http" || scheme == "https") {
                // A port of 0 from the URI takes the scheme's default of 443 or 80.
                const auto port = uri.port() ? uri.port() : (scheme == "https" ? 443 : 80);
                const auto res = head(fmt::format("{}://{}:{}", scheme, uri.host(), port), "/" + uri.path());
                // The address is returned as given, not the origin rebuilt for the HEAD.
                if (res && res->status == 200)
                    return url;
                noteFailure(failure, res ? AddressFailure{AddressFailure::Kind::HttpStatus, res->status, 0}
                                         : AddressFailure{AddressFailure::Kind::NoAnswer, 0,
                                                          static_cast<int>(res.error())});
            }
        } catch (const std::exception&) {
            // An address that cannot be parsed counts as one that does not answer.
        }
        // Reached for every address that did not return: a failed HEAD, a scheme that is not http
        // or https, and an unparseable address are all logged alike.
        SPDLOG_DEBUG("invalid url {}", url);
    }
    return {};
}

namespace ovhttp_detail {

httplib::Result sendWatched(const std::string& origin, const std::string& path, const httplib::Request& request,
                            const OriginClientFactory& makeClient, std::chrono::seconds limit)
{
    // One watch spans every hop, so `limit` bounds the whole redirect chain rather than each hop.
    helmkit::RequestWatch watch(limit, helmkit::RequestGroup::current());
    // Captured by reference: the send lambda reads the budget that the client lambda just made for
    // the same hop.
    std::shared_ptr<httpread::ReadBudget> budget;  // the current hop's
    httplib::Result result = sendFollowingRedirects(
        origin, path,
        [&](const std::string& hop) {
            // A fresh budget for each hop, so the reads of one hop do not count against the next.
            budget = std::make_shared<httpread::ReadBudget>();
            auto client = makeClient(hop, budget);
            if (client)
                client->set_socket_options(watch.socketHook());
            return client;
        },
        [&](httplib::ClientImpl& client, const std::string& hopPath) {
            const auto ended = [&watch] { return watch.end() != helmkit::RequestWatch::End::None; };
            // Checked before each hop, so a deadline or a cancel that comes between redirects
            // stops the chain as Canceled.
            if (ended())
                return httplib::Result(nullptr, httplib::Error::Canceled);
            httplib::Request hop = request;
            hop.path = hopPath;
            return readBoundedAnswer(client, *budget, std::move(hop), ended);
        });
    // An answer that arrived whole stands, even when the end came just after it.
    if (result)
        return result;
    // A failure is renamed by the way the watch ended: a read cut off by the deadline becomes
    // ConnectionTimeout whatever error the client gave, and a cancelled group becomes Canceled.
    switch (watch.end()) {
    case helmkit::RequestWatch::End::Deadline:
        return httplib::Result(nullptr, httplib::Error::ConnectionTimeout);
    case helmkit::RequestWatch::End::Cancelled:
        return httplib::Result(nullptr, httplib::Error::Canceled);
    case helmkit::RequestWatch::End::None:
        break;
    }
    // When the watch did not end, the client's own error stands.
    return result;
}

int nextRequestNumber()
{
    // The increment is atomic, so requests made on different threads get distinct numbers.
    return ++requestCounter;
}

void logReadingFailure(const std::exception& e, const nlohmann::json& answer)
{
    SPDLOG_WARN("parse json fail. {}\n{}", e.what(), maskedDump(answer, 4));
}

int fetch(const Request& request, nlohmann::json& out, std::shared_ptr<std::string> err, const std::string* cacheKey,
          const AnswerReader& read, bool onlyAccepted)
{
    // Starts at 1, so a cache hit counts as success unless reading its record fails.
    int result = 1;
    // A cache hit skips the network and the request log, and takes no request number.
    if (cacheKey && OVHttp::readCache(*cacheKey, out)) {
        if (read)
            readAnswer(read, out, result, err);
        return result;
    }
    const int id = nextRequestNumber();
    logRequest(id, request);
    httplib::Result res = send(request);
    result = OVHttp::parseRes(res, id, out, err);
    // With onlyAccepted false, the reader also runs on an answer that reported a failure.
    if (read && (result == 1 || !onlyAccepted))
        readAnswer(read, out, result, err);
    // A result of 1 comes only from the 200 path, so `res` holds an answer here. Because the
    // reader runs first and sets 900 when it fails, only answers whose record was read are cached,
    // as their raw body.
    if (result == 1 && cacheKey)
        answercache::write(OVHttp::context().cacheDir, *cacheKey, res->body);
    return result;
}

namespace {

// Shared by a waiting caller and its job; the lock orders the job's hand-over and
// quitting with the caller's end of waiting.
struct WaitState {
    std::mutex mutex;
    // A copy of the caller's holder, so the job, which may outlive the wait, never writes into the
    // caller's string.
    std::shared_ptr<std::string> err;
    int result = 0;
    bool finished = false;
    // Set to null by the caller under the lock once it stops waiting, so a job that finishes late
    // posts nothing to a destroyed loop.
    QEventLoop* loop = nullptr;
};

} // namespace

bool runWaiting(std::function<int(std::shared_ptr<std::string> err)> job, std::shared_ptr<std::string> err,
                int& result)
{
    auto state = std::make_shared<WaitState>();
    // The copy is made only when the caller gave a holder; otherwise the job sees a null holder.
    if (err)
        state->err = std::make_shared<std::string>(*err);
    // The job's requests run in this group; it is cancelled below when the wait ends before the
    // job.
    auto requests = std::make_shared<helmkit::RequestGroup>(helmkit::RequestGroup::current());
    QEventLoop loop;
    state->loop = &loop;
    // With no pool in the context, Qt's global pool runs the job.
    QThreadPool* pool = OVHttp::context().threadPool ? OVHttp::context().threadPool : QThreadPool::globalInstance();
    // The job holds `state` and `requests` by shared_ptr, so both stay alive after the caller
    // returns.
    pool->start(helmkit::withCrashStack([state, requests, job = std::move(job)] {
        const helmkit::RequestGroup::Scope scope(requests);
        const int jobResult = job(state->err);
        std::lock_guard lock(state->mutex);
        state->result = jobResult;
        state->finished = true;
        // Queued, because the job runs on a pool thread and the loop belongs to the waiting
        // thread.
        if (state->loop)
            QMetaObject::invokeMethod(state->loop, &QEventLoop::quit, Qt::QueuedConnection);
    }));
    {
        // What the loop runs meanwhile is no part of this request: a request it makes
        // joins no group of this one's.
        const helmkit::RequestGroup::Scope outside(nullptr);
        // exec returns either after the job's quit or when the loop is ended from elsewhere; the
        // check below tells the two apart.
        loop.exec();
    }

    {
        std::lock_guard lock(state->mutex);
        state->loop = nullptr;
        if (state->finished) {
            // Text and result are copied back only when the job finished; a wait that was cut
            // short leaves the caller's holder and `result` untouched.
            if (err)
                *err = *state->err;
            result = state->result;
            return true;
        }
    }
    // The wait ended first: cancelling the group ends the job's requests, and false reports the
    // wait as cut short.
    requests->cancel();
    return false;
}

} // namespace ovhttp_detail

int get(nlohmann::json& out, const std::string& base, const std::string& path, std::shared_ptr<std::string> err,
        std::string* cacheKey)
{
    // The three wrappers differ only in method and body. None passes a reader, so the answer is
    // only parsed and its envelope read.
    return ovhttp_detail::fetch({ovhttp_detail::Method::Get, base, path, {}, {}}, out, err, cacheKey);
}

int post(nlohmann::json& out, const std::string& base, const std::string& path, const FormParams& params,
         std::shared_ptr<std::string> err, std::string* cacheKey)
{
    return ovhttp_detail::fetch({ovhttp_detail::Method::FormPost, base, path, params, {}}, out, err, cacheKey);
}

int post(nlohmann::json& out, const std::string& base, const std::string& path, const FormItems& items,
         std::shared_ptr<std::string> err, std::string* cacheKey)
{
    return ovhttp_detail::fetch({ovhttp_detail::Method::MultipartPost, base, path, {}, items}, out, err, cacheKey);
}
