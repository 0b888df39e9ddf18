#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>

// Redirects are followed here rather than by the HTTP client, so that an answer
// reached over https is never fetched again over plain http.

namespace httpread {
class ReadBudget;
} // namespace httpread

// Makes the client for one origin ("scheme://host[:port]") whose request reads within
// the budget (httpread/Client.h); it must not follow redirects itself. Null for an
// address it cannot make one for.
using OriginClientFactory = std::function<std::shared_ptr<httplib::ClientImpl>(
    const std::string& origin, std::shared_ptr<httpread::ReadBudget> budget)>;

constexpr int kMaxRedirects = 20;

// True when the result is a redirect that is followed: an answer 301, 302, 303, 307
// or 308 with a Location, which then has moved (origin, path) to that address
// (relative locations are resolved against the current one). A redirect from https
// to http, or to another scheme, is not followed.
bool followRedirect(const httplib::Result& result, std::string& origin, std::string& path);

// Sends the request to origin + path and again to each address it is redirected to
// (followRedirect), each hop through a client of its own, at most kMaxRedirects
// times; one more redirect gives the error ExceedRedirectCount. A redirect that is
// not followed is the result. The factory makes a shared_ptr to a
// httplib::ClientImpl, which the sender takes by reference; a null client gives the
// error Connection.
template <typename MakeClient, typename Send>
httplib::Result sendFollowingRedirects(const std::string& origin, const std::string& path,
                                       const MakeClient& makeClient, const Send& send)
{
    std::string currentOrigin = origin;
    std::string currentPath = path;
    for (int hops = 0;; ++hops) {
        const auto client = makeClient(currentOrigin);
        if (!client)
            return httplib::Result(nullptr, httplib::Error::Connection);
        httplib::Result result = send(*client, currentPath);
        if (!followRedirect(result, currentOrigin, currentPath))
            return result;
        if (hops == kMaxRedirects)
            return httplib::Result(nullptr, httplib::Error::ExceedRedirectCount);
    }
}
