#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace helmkit {
class RequestGroup;
}

namespace pixmill {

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
    std::string body;
};

// GET of the address (without its query) with certificate verification. Redirects are
// followed as redirectedUrl allows. The whole request, every hop included, ends
// unanswered `limit` after its start however slowly the server answers, and at once
// when `group` is cancelled (helmkit/request_watch.h), wherever it waits. Throws as
// splitUrl does.
FetchResult fetch(const std::string& url, std::chrono::seconds limit, std::shared_ptr<helmkit::RequestGroup> group);

} // namespace pixmill
