#include "utils/web/BaseUrls.h"

#include <cstdlib>

namespace {

std::string fromEnvironment(const char* name, const char* builtIn)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string(builtIn);
}

} // namespace

std::string clientApiBaseUrl = fromEnvironment("ORVANE_CLIENT_API_URL", ORVANE_BUILTIN_CLIENT_API_URL);
std::string serviceBaseUrl = fromEnvironment("ORVANE_SERVICE_URL", ORVANE_BUILTIN_SERVICE_URL);
std::string updateBaseUrl = fromEnvironment("ORVANE_UPDATE_URL", ORVANE_BUILTIN_UPDATE_URL);
std::string imageBaseUrl = fromEnvironment("ORVANE_IMAGE_URL", ORVANE_BUILTIN_IMAGE_URL);

std::string baseUrlsText()
{
    return clientApiBaseUrl + ' ' + serviceBaseUrl + ' ' + updateBaseUrl + ' ' + imageBaseUrl;
}
