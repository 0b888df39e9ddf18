#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>

// Redirects are followed here rather than by the HTTP client, so that an answer
// reached over https is never fetched again over plain http.

// Makes the client for one origin ("scheme://host[:port]"); it must not follow
// redirects itself.
using OriginClientFactory = std::function<std::shared_ptr<httplib::Client>(const std::string& origin)>;

// Sends one request of the path through the client.
using RequestSender = std::function<httplib::Result(httplib::Client& client, const std::string& path)>;

constexpr int kMaxRedirects = 20;

// Sends the request to origin + path. An answer 301, 302, 303, 307 or 308 with a
// Location sends the same request again to that address (relative locations are
// resolved against the current one), each hop through a client of its own, at
// most kMaxRedirects times; one more redirect gives the error ExceedRedirectCount.
// A redirect from https to http is not followed: that redirect answer is the result.
httplib::Result sendFollowingRedirects(const std::string& origin, const std::string& path,
                                       const OriginClientFactory& makeClient, const RequestSender& send);
