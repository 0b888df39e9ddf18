#pragma once

#include <optional>
#include <string>

// The base addresses of the service's hosts: scheme, "://", host and an optional
// ":port", without a path or a trailing slash; request paths ("/...") are appended
// as they stand. They are set before main runs, from the build settings
// ORVANE_CLIENT_API_URL, ORVANE_SERVICE_URL, ORVANE_UPDATE_URL and ORVANE_IMAGE_URL,
// each overridden by the environment variable of the same name when that is set and
// not empty. The program never changes them afterwards (tests point them at a local
// server before their first request).
extern std::string clientApiBaseUrl;  // client API: every "/clientapi/" request
extern std::string serviceBaseUrl;    // carousel, contacts, emulators, modules, uploads, feedback
extern std::string updateBaseUrl;     // the update query
extern std::string imageBaseUrl;      // prefixed by the user interface to catalogue picture paths

// The four base addresses together: those configured now, or those of an earlier run.
struct BaseUrls {
    std::string clientApi;
    std::string service;
    std::string update;
    std::string image;

    bool operator==(const BaseUrls&) const = default;
};

BaseUrls configuredBaseUrls();

// The four base addresses in one line, separated by blanks: tells one configured
// service from another.
std::string baseUrlsText(const BaseUrls& urls = configuredBaseUrls());

// The base addresses a line of baseUrlsText names; empty for any other text (an
// empty one included).
std::optional<BaseUrls> baseUrlsFromText(const std::string& text);

// The picture address of a catalogue path: imageBaseUrl in front of a path that
// begins with "/", anything else (a whole address, a resource path) unchanged.
std::string catalogueImageUrl(const std::string& path);
