/*
 * Checks pixmill's address handling. splitUrl turns an http or https address into a base with an
 * explicit port and a path, dropping query and fragment, and throws on anything else.
 * redirectedUrl resolves a redirect's Location against the current address and yields nothing when
 * the result would leave https or is no web address.
 */
#include "pixmill/ImageFetch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(ImageAddress, SplitsIntoServerAndPathWithoutQuery)
{
    struct Case {
        const char* url;
        const char* base;
        const char* path;
    };
    const Case cases[] = {
        {"http://img.example/icons/a.png?size=2#top", "http://img.example:80", "/icons/a.png"},
        {"https://img.example/a.png", "https://img.example:443", "/a.png"},
        {"http://127.0.0.1:8080/a.png", "http://127.0.0.1:8080", "/a.png"},
        {"http://img.example", "http://img.example:80", "/"},
    };
    for (const Case& c : cases) {
        std::string base, path;
        pixmill::splitUrl(c.url, base, path);
        EXPECT_EQ(base, c.base) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
    }
}

TEST(ImageAddress, RefusesWhatIsNoWebAddress)
{
    for (const char* url : {"ftp://img.example/a.png", "mailto:someone", "http//img.example/a.png", "http://[bad/a.png"}) {
        std::string base, path;
        EXPECT_ANY_THROW(pixmill::splitUrl(url, base, path)) << url;
    }
}

TEST(ImageAddress, RedirectsNeverLeaveHttps)
{
    struct Case {
        const char* from;
        const char* location;
        std::optional<std::string> next;
    };
    // A location starting with "/" keeps the source's base, port included, and its own query.
    // "//host" takes the source's scheme. Downgrades, uppercase schemes, file addresses and
    // slashless relative paths give nothing.
    const Case cases[] = {
        {"http://a.example/x.png", "/y.png?v=2", "http://a.example:80/y.png?v=2"},
        {"https://a.example:8443/x.png", "/y.png", "https://a.example:8443/y.png"},
        {"https://a.example/x.png", "//b.example/y.png", "https://b.example/y.png"},
        {"https://a.example/x.png", "https://b.example/y.png", "https://b.example/y.png"},
        {"http://a.example/x.png", "https://b.example/y.png", "https://b.example/y.png"},
        {"https://a.example/x.png", "http://b.example/y.png", std::nullopt},
        {"https://a.example/x.png", "HTTP://b.example/y.png", std::nullopt},
        {"http://a.example/x.png", "file:///etc/passwd", std::nullopt},
        {"http://a.example/x.png", "y.png", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pixmill::redirectedUrl(c.from, c.location), c.next) << c.from << " -> " << c.location;
}

} // namespace
