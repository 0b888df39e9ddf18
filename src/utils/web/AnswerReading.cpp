/*
 * Builds the bare requests the service is sent, and reads their answers under a byte bound.
 * readBoundedAnswer puts two callbacks on the request. The response handler judges the stated
 * length once the head is in. The content receiver collects the body into a local string, which
 * becomes the result's body at the end. Both callbacks tell a ReadSilence that data arrived, so
 * that a failed read can later be judged a time-out.
 */
#include "utils/web/AnswerReading.h"

#include "utils/web/TransportErrors.h"

#include <helmkit/random.h>

#include <charconv>

std::optional<std::uint64_t> statedContentLength(const httplib::Response& res)
{
    if (!res.has_header("Content-Length"))
        return std::nullopt;
    const std::string value = res.get_header_value("Content-Length");
    std::uint64_t length = 0;
    // from_chars takes only the leading digits: "12abc" gives 12, while " 12" or "-1" gives none.
    // A number past 2^64−1 is pinned to the largest value, so it still counts as too large.
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (ec == std::errc::result_out_of_range)
        return UINT64_MAX;
    if (ec != std::errc() || end == value.data())
        return std::nullopt;
    return length;
}

httplib::Request getRequest()
{
    httplib::Request request;
    request.method = "GET";
    return request;
}

httplib::Request headRequest()
{
    httplib::Request request;
    request.method = "HEAD";
    return request;
}

httplib::Request formPostRequest(const std::multimap<std::string, std::string>& params)
{
    httplib::Request request;
    request.method = "POST";
    request.headers.emplace("Content-Type", "application/x-www-form-urlencoded");
    request.body = httplib::detail::params_to_query_str(params);
    return request;
}

httplib::Request multipartPostRequest(const std::vector<httplib::MultipartFormData>& items)
{
    // A fresh random boundary for each request makes it unlikely to appear inside any item's
    // content.
    const std::string boundary = "--orvane-form-" + helmkit::randomAlnumString(24);
    httplib::Request request;
    request.method = "POST";
    request.headers.emplace("Content-Type", "multipart/form-data; boundary=" + boundary);
    for (const auto& item : items) {
        request.body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + item.name + "\"";
        if (!item.filename.empty())
            request.body += "; filename=\"" + item.filename + "\"";
        request.body += "\r\n";
        if (!item.content_type.empty())
            request.body += "Content-Type: " + item.content_type + "\r\n";
        request.body += "\r\n" + item.content + "\r\n";
    }
    request.body += "--" + boundary + "--\r\n";
    return request;
}

httplib::Result readBoundedAnswer(httplib::ClientImpl& client, httpread::ReadBudget& budget, httplib::Request request,
                                  const std::function<bool()>& ended)
{
    std::string body;
    bool tooLarge = false;
    ReadSilence silence(kAnswerReadLimit);
    // Not called for a HEAD answer, whose length is that of the file it asks about.
    request.response_handler = [&](const httplib::Response& res) {
        silence.arrived();
        const auto length = statedContentLength(res);
        // A stated length over the bound makes the handler return false, which ends the request
        // before any body byte is read.
        tooLarge = length && *length > kMaxAnswerBytes;
        budget.allowMore(kMaxAnswerBytes);
        return !tooLarge && !ended();
    };
    request.content_receiver = [&](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
        silence.arrived();
        // The check is written as remaining room rather than body.size() + length, so the sum
        // cannot overflow. body.size() never exceeds kMaxAnswerBytes, so the subtraction cannot
        // wrap. With 16 MiB − 10 bytes held, a 4096-byte piece is refused.
        if (length > kMaxAnswerBytes - body.size()) {
            tooLarge = true;
            return false;
        }
        body.append(data, length);
        return !ended();
    };
    httplib::Result result = client.send(request);
    // This is checked before the client's own error because refusing a piece also makes the send
    // fail, and that failure must read as too large.
    if (tooLarge || budget.exceeded())
        return httplib::Result(nullptr, kAnswerTooLarge);
    if (!result)
        return httplib::Result(nullptr, silence.judged(result.error()));
    // Ended while an answer without a length arrived, its connection shut down, it
    // looks whole to the client; it is not.
    if (ended() && !statedContentLength(*result) && !result->has_header("Transfer-Encoding"))
        return httplib::Result(nullptr, httplib::Error::Canceled);
    result->body = std::move(body);
    return result;
}
