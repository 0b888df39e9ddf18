/*
 * Turns a redirect answer into the next origin and path for sendFollowingRedirects. followRedirect
 * checks the status and the Location header. follow then moves (origin, path) according to the
 * form of the location: absolute, scheme-relative, rooted at "/", or relative to the current
 * path's directory. An absolute target must be http or https and may not go from https to http.
 */
#include "utils/web/Redirects.h"

namespace {

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string schemeOf(const std::string& origin)
{
    const auto colon = origin.find("://");
    return colon == std::string::npos ? std::string() : origin.substr(0, colon);
}

// Splits an absolute address into its origin and its path (with query), "/" when
// it has none.
void splitAbsolute(const std::string& address, std::string& origin, std::string& path)
{
    // Every caller passes text that holds "://", so hostStart lands just past it.
    const auto hostStart = address.find("://") + 3;
    const auto pathStart = address.find_first_of("/?#", hostStart);
    origin = address.substr(0, pathStart);
    path = pathStart == std::string::npos ? "/" : address.substr(pathStart);
    if (path.front() != '/')
        path.insert(0, "/");
}

// Moves (origin, path) to the redirect's location; false when it is not followed.
bool follow(const std::string& location, std::string& origin, std::string& path)
{
    const auto schemeEnd = location.find("://");
    if (schemeEnd != std::string::npos) {
        std::string nextOrigin;
        std::string nextPath;
        splitAbsolute(location, nextOrigin, nextPath);
        const std::string nextScheme = schemeOf(nextOrigin);
        if (nextScheme != "http" && nextScheme != "https")
            return false;
        if (schemeOf(origin) == "https" && nextScheme != "https")
            return false;
        origin = nextOrigin;
        path = nextPath;
    } else if (location.rfind("//", 0) == 0) {
        splitAbsolute(schemeOf(origin) + ":" + location, origin, path);
    } else if (!location.empty() && location.front() == '/') {
        path = location;
    } else {
        path = path.substr(0, path.find_first_of("?#"));
        // The query is dropped and the last segment is replaced. For example, the path
        // "/a/b.php?x=1" with the location "c.php" gives "/a/c.php".
        path = path.substr(0, path.rfind('/') + 1) + location;
    }
    return true;
}

} // namespace

bool followRedirect(const httplib::Result& result, std::string& origin, std::string& path)
{
    if (!result || !isRedirect(result->status) || !result->has_header("Location"))
        return false;
    return follow(result->get_header_value("Location"), origin, path);
}
