/*
 * Fills the four base addresses while static objects are initialised, and turns them into one line
 * of text and back.
 */
#include "utils/web/BaseUrls.h"

#include <cstdlib>
#include <sstream>

namespace {

std::string fromEnvironment(const char* name, const char* builtIn)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string(builtIn);
}

} // namespace

// These are set during static initialisation. An initialiser in another source file must not read
// them, since the order across files is unspecified.
std::string clientApiBaseUrl = fromEnvironment("ORVANE_CLIENT_API_URL", ORVANE_BUILTIN_CLIENT_API_URL);
std::string serviceBaseUrl = fromEnvironment("ORVANE_SERVICE_URL", ORVANE_BUILTIN_SERVICE_URL);
std::string updateBaseUrl = fromEnvironment("ORVANE_UPDATE_URL", ORVANE_BUILTIN_UPDATE_URL);
std::string imageBaseUrl = fromEnvironment("ORVANE_IMAGE_URL", ORVANE_BUILTIN_IMAGE_URL);

BaseUrls configuredBaseUrls()
{
    return {clientApiBaseUrl, serviceBaseUrl, updateBaseUrl, imageBaseUrl};
}

std::string baseUrlsText(const BaseUrls& urls)
{
    // If an address held whitespace, its line would not read back. For example, a client address
    // "a b" splits into the first two words, the rebuilt text differs, and baseUrlsFromText
    // refuses it.
    return urls.clientApi + ' ' + urls.service + ' ' + urls.update + ' ' + urls.image;
}

std::optional<BaseUrls> baseUrlsFromText(const std::string& text)
{
    std::istringstream words(text);
    BaseUrls urls;
    // Read back and written again, the text must be the same: four addresses, one blank between each.
    if (!(words >> urls.clientApi >> urls.service >> urls.update >> urls.image) || baseUrlsText(urls) != text)
        return std::nullopt;
    return urls;
}

std::string catalogueImageUrl(const std::string& path)
{
    // "/img/a.png" becomes imageBaseUrl followed by "/img/a.png". "img/a.png" and an empty path
    // come back unchanged.
    if (!path.empty() && path.front() == '/')
        return imageBaseUrl + path;
    return path;
}
