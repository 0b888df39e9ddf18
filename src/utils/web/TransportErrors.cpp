#include "utils/web/TransportErrors.h"

#include <iterator>

namespace {

// The texts for the library's error numbers 1 to 14.
constexpr const char* kTransportErrors[] = {
    "Unknown",
    "Could not establish connection",
    "Failed to bind IP address",
    "Failed to read connection",
    "Failed to write connection",
    "Maximum redirect count exceeded",
    "Connection handling canceled",
    "SSL connection failed",
    "SSL certificate loading failed",
    "SSL server verification failed",
    "Unsupported HTTP multipart boundary characters",
    "Compression failed",
    "Connection timed out",
    "Proxy connection failed",
};

} // namespace

std::string transportErrorText(httplib::Error error)
{
    constexpr int count = static_cast<int>(std::size(kTransportErrors));
    const int n = static_cast<int>(error);
    return n >= 1 && n <= count ? kTransportErrors[n - 1] : kTransportErrors[0];
}
