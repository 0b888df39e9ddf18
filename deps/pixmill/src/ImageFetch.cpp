/*
 * Fetches a picture over HTTP or HTTPS with httplib clients made by httpread, following redirects
 * itself and streaming a wanted body into the caller's sink. One RequestWatch spans every hop, so
 * the time limit and the group's cancellation cover the whole redirect chain. Its socket hook goes
 * into each client, and its end state is checked before each request and at every body chunk. Each
 * hop gets a fresh client and ReadBudget. The headers callback decides whether the body is read,
 * and a refused or redirecting answer is judged from the kept head. The result carries status,
 * declared length, Last-Modified and the count of body bytes handed to the sink.
 */
#include "pixmill/ImageFetch.h"

#include <helmkit/request_watch.h>
#include <helmkit/uri.h>
#include <httpread/Client.h>

#include <httplib.h>

#include <optional>
#include <stdexcept>

namespace pixmill {

namespace {

// Hop 0 is the first request, so five redirects are followed and a sixth Location fails.
constexpr int kMaxRedirects = 5;
constexpr time_t kConnectTimeoutSeconds = 10;
constexpr time_t kReadTimeoutSeconds = 30;

struct Target {
    std::string scheme;
    std::string base;
    std::string path;
};

Target parseTarget(const std::string& url, bool withQuery)
{
    const helmkit::Uri uri(url);
    const std::string& scheme = uri.scheme();
    if (scheme != "http" && scheme != "https")
        throw std::invalid_argument("unsupported scheme: " + scheme);
    const std::uint32_t port = uri.port() != 0 ? uri.port() : (scheme == "https" ? 443 : 80);
    std::string path = "/" + uri.path();
    if (withQuery && !uri.query().empty())
        path += "?" + uri.query();
    return {scheme, scheme + "://" + uri.host() + ":" + std::to_string(port), path};
}

// Reads only the leading decimal digits: "123abc" gives 123, and an empty or absent header gives
// 0.
std::uint64_t parseLength(const std::string& text)
{
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::uint64_t lengthOf(const httplib::Response& answer)
{
    return parseLength(answer.get_header_value("Content-Length"));
}

FetchResult failed(std::string error)
{
    FetchResult result;
    result.error = std::move(error);
    return result;
}

// The client's error, or the watch's reason when the watch ended the request.
std::string whyUnanswered(httplib::Error error, helmkit::RequestWatch::End end, std::chrono::seconds limit)
{
    // For example, a limit of 20 s ended by the deadline reads "no whole answer within 20 s".
    switch (end) {
    case helmkit::RequestWatch::End::Deadline:
        return "no whole answer within " + std::to_string(limit.count()) + " s";
    case helmkit::RequestWatch::End::Cancelled:
        return "cancelled";
    case helmkit::RequestWatch::End::None:
        break;
    }
    return httplib::to_string(error);
}

} // namespace

void splitUrl(const std::string& url, std::string& base, std::string& path)
{
    Target target = parseTarget(url, false);
    base = std::move(target.base);
    path = std::move(target.path);
}

std::optional<std::string> redirectedUrl(const std::string& from, const std::string& location)
{
    try {
        const Target origin = parseTarget(from, true);
        std::string next = location;
        if (location.starts_with("//"))
            next = origin.scheme + ":" + location;
        else if (location.starts_with("/"))
            next = origin.base + location;
        const Target target = parseTarget(next, true);
        if (origin.scheme == "https" && target.scheme != "https")
            return std::nullopt;
        return next;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool bodyWanted(int status, std::uint64_t contentLength)
{
    // Only a 200 with a declared length from 1 to kMaxPictureBytes is read. An answer without
    // Content-Length counts as 0 and its body is skipped.
    return status == 200 && contentLength > 0 && contentLength <= kMaxPictureBytes;
}

FetchResult fetch(const std::string& url, std::chrono::seconds limit, std::shared_ptr<helmkit::RequestGroup> group,
                  const BodySink& sink)
{
    std::string current = url;
    Target target = parseTarget(url, false);
    helmkit::RequestWatch watch(limit, std::move(group));
    const auto ended = [&watch] { return watch.end() != helmkit::RequestWatch::End::None; };
    for (int hop = 0;; ++hop) {
        // A new budget for each hop. onHeaders widens it by kMaxPictureBytes once the head is in.
        const auto budget = std::make_shared<httpread::ReadBudget>();
        const auto client = httpread::makeClient(target.base, budget);
        if (!client)
            return failed("unsupported address: " + target.base);
        client->enable_server_certificate_verification(true);
        // Redirects are followed by the loop below, so that hop count and scheme downgrades are
        // checked. With decompression off, bodyBytes counts the bytes as sent.
        client->set_follow_location(false);
        client->set_decompress(false);
        client->set_connection_timeout(kConnectTimeoutSeconds);
        client->set_read_timeout(kReadTimeoutSeconds);
        client->set_socket_options(watch.socketHook());

        // The headers decide whether the body is read at all; the limit stops one that
        // is larger than it said, and the ending of the watch one that keeps coming (a
        // socket shut down for reading still hands over what it holds). The head itself
        // is bounded by the client (httpread/Client.h), and so is the body as sent,
        // chunk lines included.
        std::optional<httplib::Response> head;
        FetchResult result;
        bool overflowed = false;
        bool refusedBySink = false;
        // Returning false stops the request after the head, and the copy kept in `head` is what
        // the refused path below answers from.
        const auto onHeaders = [&](const httplib::Response& headers) {
            head = headers;
            budget->allowMore(kMaxPictureBytes);
            return bodyWanted(headers.status, lengthOf(headers));
        };
        const auto onBody = [&](const char* data, size_t size) {
            if (ended())
                return false;
            // Checked before the sink, so the sink is never handed more than kMaxPictureBytes in
            // all. Since only a 200 body is read, a redirect's body never reaches the sink.
            if (result.bodyBytes + size > kMaxPictureBytes) {
                overflowed = true;
                return false;
            }
            if (!sink(data, size)) {
                refusedBySink = true;
                return false;
            }
            result.bodyBytes += size;
            return true;
        };
        // A watch that ended between hops makes no new request.
        auto res = ended() ? httplib::Result(nullptr, httplib::Error::Canceled)
                           : client->Get(target.path, onHeaders, onBody);
        // No result and no head while the budget overran means the head itself was too large.
        if (!res && !head && budget->exceeded())
            return failed("a head of more than " + std::to_string(httpread::kMaxHeadBytes) + " bytes");
        if (!res) {
            // Refused by onHeaders: the status and the length tell the rest.
            const bool refused = head && !bodyWanted(head->status, lengthOf(*head)) && !ended();
            const bool tooLarge = overflowed || budget->exceeded();
            if (!refused)
                return failed(tooLarge        ? "more than " + std::to_string(kMaxPictureBytes) + " bytes"
                              : refusedBySink ? std::string("the picture could not be written")
                                              : whyUnanswered(res.error(), watch.end(), limit));
        }
        // An answer that arrived whole stands, even when the end came just after it.
        const httplib::Response& answer = res ? *res : *head;

        if (answer.status >= 300 && answer.status < 400 && answer.has_header("Location")) {
            const std::string location = answer.get_header_value("Location");
            // Checked before following, so hops 0 to 4 may redirect and hop 5 fails.
            if (hop == kMaxRedirects)
                return failed("too many redirects");
            const auto next = redirectedUrl(current, location);
            if (!next)
                return failed("redirect refused: " + location);
            current = *next;
            // The next target keeps its query.
            target = parseTarget(current, true);
            continue;
        }

        // A 3xx without a Location ends up here as an ordinary answer.
        result.answered = true;
        result.status = answer.status;
        result.contentLength = lengthOf(answer);
        result.lastModified = answer.get_header_value("Last-Modified");
        return result;
    }
}

} // namespace pixmill
