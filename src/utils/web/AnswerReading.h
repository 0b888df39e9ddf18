#pragma once

#include <httpread/Client.h>

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// How every answer of the service is read, whatever asked for it (the typed requests,
// the uploads, the address checks): every byte is counted while it arrives. Its head
// may take httpread::kMaxHeadBytes, its body kMaxAnswerBytes as sent and again
// kMaxAnswerBytes after inflating; the request ends as soon as one of them would be
// passed (or the Content-Length says the body will), with the error kAnswerTooLarge
// (TransportErrors.h). A header line or a list of headers that never ends, an answer
// without a length that never ends, a gigabyte with one, or a small gzip body that
// inflates to gigabytes therefore costs no more than kMaxAnswerBytes of memory and the
// time those take to arrive.

// No answer of the service comes near: its largest lists are a few hundred KiB.
inline constexpr std::size_t kMaxAnswerBytes = std::size_t(16) << 20;

// The client's limit on each wait for the socket (OVHttp::makeClient).
inline constexpr std::chrono::seconds kAnswerReadLimit{5};

// The Content-Length the answer states; none when it states none or no number, the
// largest value for one too large to hold.
std::optional<std::uint64_t> statedContentLength(const httplib::Response& res);

// Requests without their path, which the sender sets for each address it goes to.
httplib::Request getRequest();
httplib::Request headRequest();
// Form-urlencoded, in key order.
httplib::Request formPostRequest(const std::multimap<std::string, std::string>& params);
// multipart/form-data, the items in order.
httplib::Request multipartPostRequest(const std::vector<httplib::MultipartFormData>& items);

// Sends the request through the client, made with `budget` (httpread::makeClient), and
// reads its answer as said above. `ended`
// is asked as each piece arrives: true ends the request (a deadline or a cancel,
// which shutting the socket down does not end while data keeps arriving), with the
// error Canceled. A read that failed after nothing had arrived for the whole read
// limit gives kReadTimedOut.
httplib::Result readBoundedAnswer(httplib::ClientImpl& client, httpread::ReadBudget& budget, httplib::Request request,
                                  const std::function<bool()>& ended);
