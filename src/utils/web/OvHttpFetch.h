#pragma once

// The requests under OVHttp's typed ones: get, post and loopPost of an answer or of a
// record read out of it, with the form types they send. Only the web client and its
// tests use them; everyone else asks through OVHttp (OvHttp.h), which keeps the HTTP
// client's and the JSON library's headers out of their files.

#include "utils/web/OvHttp.h"
#include "utils/web/Redirects.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using FormParams = std::multimap<std::string, std::string>;
using FormItems = std::vector<httplib::MultipartFormData>;

// Reads a record out of an answer; throws nlohmann::json::exception on a mismatch.
using AnswerReader = std::function<void(const nlohmann::json& answer)>;

// The reading-failure rule: logs the warning with the answer; an error text that
// already stands keeps its result, otherwise the result becomes 900 with the text
// of OVHttp::errorText(900).
void printException(const std::exception& e, int& result, std::shared_ptr<std::string> err,
                    const nlohmann::json& answer);

namespace ovhttp_detail {

enum class Method { Get, FormPost, MultipartPost };

struct Request {
    Method method = Method::Get;
    std::string base;
    std::string path;
    FormParams params;
    FormItems items;
};

// One request: answered from the cache when cacheKey has a fresh entry, otherwise
// numbered, logged, sent and judged by parseRes. `read` (when set) runs on the
// answer, after a failed request too unless onlyAccepted; a reading failure goes
// to printException. The answer is cached only when the result is 1 after the
// reading, so an answer whose record cannot be read is never kept.
int fetch(const Request& request, nlohmann::json& out, std::shared_ptr<std::string> err, const std::string* cacheKey,
          const AnswerReader& read = {}, bool onlyAccepted = false);

// Sends the request (AnswerReading.h makes them) to origin + path as
// sendFollowingRedirects does, reading each answer bounded (AnswerReading.h), watched
// (helmkit/request_watch.h): it ends `limit` after its start, or when the request
// group of the calling thread is cancelled, with the client's error
// ConnectionTimeout or Canceled, also while its answer keeps arriving. A cancelled
// group's request never reaches the network.
httplib::Result sendWatched(const std::string& origin, const std::string& path, const httplib::Request& request,
                            const OriginClientFactory& makeClient, std::chrono::seconds limit);

// Runs job on the application thread pool while the calling thread waits in a local
// event loop. The job gets an error holder of its own (a copy of the caller's text,
// empty when the caller gave none) and runs in a request group under the caller's;
// what the loop runs meanwhile runs outside every group.
// True when the job finished: result and the caller's text are then the job's.
// False when the wait was cut short; nobody sees the job's outcome then, so its
// request is cancelled and the job ends soon after, unseen.
bool runWaiting(std::function<int(std::shared_ptr<std::string> err)> job, std::shared_ptr<std::string> err,
                int& result);

// runWaiting of a request that fills a value of its own, a T made for it: out takes
// that value when the job finished. 0 when the wait was cut short; out and err are
// then untouched.
template <typename T, typename Request>
int waitForValue(T& out, std::shared_ptr<std::string> err, Request request)
{
    auto value = std::make_shared<T>();
    int result = 0;
    const bool finished = runWaiting(
        [value, request = std::move(request)](std::shared_ptr<std::string> jobErr) { return request(*value, jobErr); },
        err, result);
    if (!finished)
        return 0;
    out = std::move(*value);
    return result;
}

// The next request number; every request that goes to the network takes one.
int nextRequestNumber();

// The warning of a reading failure, with the answer.
void logReadingFailure(const std::exception& e, const nlohmann::json& answer);

template <typename T>
AnswerReader recordReader(T& record)
{
    return [&record](const nlohmann::json& answer) { from_json(answer, record); };
}

} // namespace ovhttp_detail

// GET of base + path; out receives the parsed answer.
int get(nlohmann::json& out, const std::string& base, const std::string& path, std::shared_ptr<std::string> err,
        std::string* cacheKey);

// POST of the parameters, form-urlencoded in key order.
int post(nlohmann::json& out, const std::string& base, const std::string& path, const FormParams& params,
         std::shared_ptr<std::string> err, std::string* cacheKey);

// POST of the items as multipart/form-data.
int post(nlohmann::json& out, const std::string& base, const std::string& path, const FormItems& items,
         std::shared_ptr<std::string> err, std::string* cacheKey);

// The same requests reading a record out of the answer.
template <typename T>
int get(T& record, const std::string& base, const std::string& path, std::shared_ptr<std::string> err,
        std::string* cacheKey)
{
    nlohmann::json answer;
    return ovhttp_detail::fetch({ovhttp_detail::Method::Get, base, path, {}, {}}, answer, err, cacheKey,
                                ovhttp_detail::recordReader(record));
}

template <typename T>
int post(T& record, const std::string& base, const std::string& path, const FormParams& params,
         std::shared_ptr<std::string> err, std::string* cacheKey)
{
    nlohmann::json answer;
    return ovhttp_detail::fetch({ovhttp_detail::Method::FormPost, base, path, params, {}}, answer, err, cacheKey,
                                ovhttp_detail::recordReader(record));
}

// post<T> (T a record) or post (T nlohmann::json, with form parameters or multipart
// items) run on the application thread pool while the calling thread waits in a
// local event loop. 0 when the wait was cut short; out and err are then untouched.
template <typename T, typename Params>
int loopPost(T& out, const std::string& base, const std::string& path, const Params& params,
             std::shared_ptr<std::string> err, std::string* cacheKey)
{
    const std::optional<std::string> key = cacheKey ? std::optional<std::string>(*cacheKey) : std::nullopt;
    return ovhttp_detail::waitForValue(out, err,
                                       [base, path, params, key](T& value, std::shared_ptr<std::string> jobErr) {
                                           std::string jobKey = key.value_or(std::string());
                                           return post(value, base, path, params, jobErr, key ? &jobKey : nullptr);
                                       });
}
