#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace helmkit {
class RequestGroup;
}

namespace pixmill {

// The most bytes a picture may have: a cover, screenshot or slide of the service is a
// few hundred KiB, a photograph a few MiB. An answer that declares more is refused once
// its headers are in; one that sends more than it declared (or declared nothing) is cut
// off here, so that no answer hands over more than this.
inline constexpr std::uint64_t kMaxPictureBytes = 32u << 20;

// base = scheme "://" host ":" port (443 for https and 80 otherwise when the address
// names none); path = "/" and the address's path, without query and fragment.
// Throws std::invalid_argument for a malformed address or a scheme other than http
// and https, std::domain_error for one that is not hierarchical.
void splitUrl(const std::string& url, std::string& base, std::string& path);

// The address that a redirect's Location leads to from `from` (absolute, or relative
// to the server with "/" or to the scheme with "//"); nothing when it is not an http(s)
// address or when it would leave https for http.
std::optional<std::string> redirectedUrl(const std::string& from, const std::string& location);

struct FetchResult {
    bool answered = false;
    std::string error; // when not answered
    int status = 0;
    std::uint64_t contentLength = 0; // 0 when the header is missing
    std::string lastModified;        // empty when the header is missing
    // The bytes of the body handed to the sink: read only for a 200 answer whose length
    // is given and at most kMaxPictureBytes; none for every other answer, whose status
    // and length tell what went wrong.
    std::uint64_t bodyBytes = 0;
};

// Takes each piece of a body as it arrives, in order; false ends the request (a failed
// write). The body is never held whole in memory.
using BodySink = std::function<bool(const char* data, std::size_t size)>;

// True for the answers whose body fetch reads.
bool bodyWanted(int status, std::uint64_t contentLength);

// GET of the address (without its query) with certificate verification. Redirects are
// followed as redirectedUrl allows. The whole request, every hop included, ends
// unanswered `limit` after its start however slowly the server answers, and at once
// when `group` is cancelled (helmkit/request_watch.h), wherever it waits or however
// fast the body comes. A body that grows past kMaxPictureBytes (as sent, or as kept)
// ends the request unanswered, and so do a head larger than httpread::kMaxHeadBytes
// and a piece the sink refuses. Throws as splitUrl does.
FetchResult fetch(const std::string& url, std::chrono::seconds limit, std::shared_ptr<helmkit::RequestGroup> group,
                  const BodySink& sink);

} // namespace pixmill
