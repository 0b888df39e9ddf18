/*
 * Checks helmkit::Uri parsing. A string is split into scheme, optional username and password, host
 * and port, a path with a rooted flag, a query with its key-value dictionary, and a fragment, all
 * kept as written without decoding. Malformed strings throw invalid_argument or out_of_range with
 * exact messages. Non-hierarchical URIs throw domain_error when asked for host, port or path. The
 * separator between query pairs is chosen at construction.
 */
#include "helmkit/uri.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using helmkit::Uri;
using Dictionary = std::map<std::string, std::string>;

// One expected parse. The port is 0 when the string gives none. rooted is true when a slash began
// the path, and the path field leaves that slash out.
struct Parsed {
    const char* name;
    std::string uri;
    std::string scheme;
    std::string username;
    std::string password;
    std::string host;
    std::uint32_t port;
    std::string path;
    bool rooted;
    std::string query;
    Dictionary dictionary;
    std::string fragment;
};

class UriParses : public ::testing::TestWithParam<Parsed> {};

TEST_P(UriParses, IntoItsParts)
{
    const auto& c = GetParam();
    const Uri uri(c.uri, Uri::SchemeCategory::Hierarchical, Uri::QuerySeparator::Ampersand);
    EXPECT_EQ(uri.scheme(), c.scheme);
    EXPECT_EQ(uri.username(), c.username);
    EXPECT_EQ(uri.password(), c.password);
    EXPECT_EQ(uri.host(), c.host);
    EXPECT_EQ(uri.port(), c.port);
    EXPECT_EQ(uri.path(), c.path);
    EXPECT_EQ(uri.isRooted(), c.rooted);
    EXPECT_EQ(uri.query(), c.query);
    EXPECT_EQ(uri.queryDictionary(), c.dictionary);
    EXPECT_EQ(uri.fragment(), c.fragment);
}

// An at sign counts as user information only before the first slash, question mark or hash after
// the host, as the path, query and fragment cases show. A query pair with no equals sign maps to
// an empty value, only the first equals sign splits a pair, and a trailing separator adds an empty
// key.
INSTANTIATE_TEST_SUITE_P(Cases, UriParses, ::testing::Values(
    Parsed{"all_parts", "ftp://host:8080/a/b?x=1&y=2#top",
           "ftp", "", "", "host", 8080, "a/b", true, "x=1&y=2", {{"x", "1"}, {"y", "2"}}, "top"},
    Parsed{"no_port", "ftp://host/dl/f.zip", "ftp", "", "", "host", 0, "dl/f.zip", true, "", {}, ""},
    Parsed{"host_only", "ftp://host", "ftp", "", "", "host", 0, "", false, "", {}, ""},
    Parsed{"host_and_slash", "http://host/", "http", "", "", "host", 0, "", true, "", {}, ""},
    Parsed{"no_authority", "ftp:/a/b", "ftp", "", "", "", 0, "a/b", true, "", {}, ""},
    Parsed{"not_rooted", "mailto:a/b", "mailto", "", "", "", 0, "a/b", false, "", {}, ""},
    Parsed{"empty_content", "x:", "x", "", "", "", 0, "", false, "", {}, ""},
    Parsed{"bracketed_host", "ftp://[::1]:81/x", "ftp", "", "", "[::1]", 81, "x", true, "", {}, ""},
    Parsed{"user_information", "ftp://u:p@host:21/f", "ftp", "u", "p", "host", 21, "f", true, "", {}, ""},
    Parsed{"empty_password", "ftp://u:@host", "ftp", "u", "", "host", 0, "", false, "", {}, ""},
    Parsed{"at_sign_in_path", "http://cdn.example/a@2x.png", "http", "", "", "cdn.example", 0, "a@2x.png", true, "", {}, ""},
    Parsed{"user_like_path", "http://h/u:p@evil/x", "http", "", "", "h", 0, "u:p@evil/x", true, "", {}, ""},
    Parsed{"at_sign_in_query", "http://h?mail=a@b", "http", "", "", "h", 0, "", false, "mail=a@b", {{"mail", "a@b"}}, ""},
    Parsed{"at_sign_in_fragment", "http://h#a@b", "http", "", "", "h", 0, "", false, "", {}, "a@b"},
    Parsed{"largest_port", "http://h:4294967295/", "http", "", "", "h", 4294967295u, "", true, "", {}, ""},
    Parsed{"kept_as_written", "HTTPS://H/%41+b?k+1=%20", "HTTPS", "", "", "H", 0, "%41+b", true, "k+1=%20", {{"k+1", "%20"}}, ""},
    Parsed{"trailing_separator", "s://h?x=1&", "s", "", "", "h", 0, "", false, "x=1&", {{"x", "1"}, {"", ""}}, ""},
    Parsed{"key_without_value", "s://h?a", "s", "", "", "h", 0, "", false, "a", {{"a", ""}}, ""},
    Parsed{"value_with_equals", "s://h?a=b=c", "s", "", "", "h", 0, "", false, "a=b=c", {{"a", "b=c"}}, ""},
    Parsed{"question_mark_in_fragment", "s://h/p#f?q", "s", "", "", "h", 0, "p", true, "", {}, "f?q"},
    Parsed{"empty_query", "s://h/p?#", "s", "", "", "h", 0, "p", true, "", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UriParses, QueryWithSemicolons)
{
    // With the semicolon separator, an ampersand is ordinary value text, so b maps to "2&c".
    const Uri uri("s://h?a=1;b=2&c", Uri::SchemeCategory::Hierarchical, Uri::QuerySeparator::Semicolon);
    EXPECT_EQ(uri.queryDictionary(), (Dictionary{{"a", "1"}, {"b", "2&c"}}));
}

TEST(UriParses, NonHierarchicalKeepsOnlyTheContent)
{
    // Everything between the scheme's colon and the query or fragment is kept whole as the
    // content.
    const Uri uri("urn:isbn:0451450523?q=1#f", Uri::SchemeCategory::NonHierarchical, Uri::QuerySeparator::Ampersand);
    EXPECT_EQ(uri.scheme(), "urn");
    EXPECT_EQ(uri.content(), "isbn:0451450523");
    EXPECT_EQ(uri.query(), "q=1");
    EXPECT_EQ(uri.fragment(), "f");
    EXPECT_THROW(uri.host(), std::domain_error);
    EXPECT_THROW(uri.port(), std::domain_error);
    try {
        uri.path();
        FAIL() << "no exception";
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "The path component is only valid for hierarchical URIs.");
    }
}

enum class Thrown { InvalidArgument, OutOfRange };

struct Malformed {
    const char* name;
    std::string uri;
    Thrown type;
    std::string message;
};

// Appends the URI in double quotes and a full stop to the fixed text. The parentheses matter:
// adding the char directly to the const char* would offset the pointer instead of concatenating.
std::string quoted(const char* text, const std::string& uri)
{
    return text + ('"' + uri + "\".");
}

class UriRejects : public ::testing::TestWithParam<Malformed> {};

// A case fails if parsing succeeds, if the exception type differs from the expected one, or if the
// message differs. An exception of any other type escapes and fails the test as well.
TEST_P(UriRejects, WithItsMessage)
{
    const auto& c = GetParam();
    // Constructs and discards a Uri; only whether it throws, and what it throws, is checked.
    const auto parse = [&] { Uri(c.uri, Uri::SchemeCategory::Hierarchical, Uri::QuerySeparator::Ampersand); };
    try {
        parse();
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(c.type, Thrown::OutOfRange);
        EXPECT_EQ(e.what(), c.message);
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(c.type, Thrown::InvalidArgument);
        EXPECT_EQ(e.what(), c.message);
    }
}

// Shared message prefixes for cases whose messages differ only in the quoted URI.
constexpr auto kUserError = "Username must be followed by a password. Supplied URI was: ";
constexpr auto kHostError = "End of content component encountered while parsing the host component. Supplied URI was: ";
constexpr auto kPortError = "Invalid character while parsing the port. Supplied URI was: ";

// The empty-input, port-number and repeated-key messages carry no URI. An empty port gives
// invalid_argument with std::stoul's wording. A port one above 4294967295 throws out_of_range with
// the same message as an overflowing number, while 4294967295 itself parses.
INSTANTIATE_TEST_SUITE_P(Cases, UriRejects, ::testing::Values(
    Malformed{"empty", "", Thrown::InvalidArgument, "URIs cannot be of zero length."},
    Malformed{"empty_scheme", "://x", Thrown::InvalidArgument,
              quoted("Scheme component cannot be zero-length. Supplied URI was: ", "://x")},
    Malformed{"no_colon", "abc", Thrown::InvalidArgument,
              quoted("End of URI found while parsing the scheme. Supplied URI was: ", "abc")},
    Malformed{"blank_in_scheme", "a b:c", Thrown::InvalidArgument,
              quoted("Invalid character found in the scheme component. Supplied URI was: ", "a b:c")},
    Malformed{"user_without_password", "ftp://u@host/x", Thrown::InvalidArgument, quoted(kUserError, "ftp://u@host/x")},
    Malformed{"unclosed_bracket", "ftp://[::1", Thrown::InvalidArgument, quoted(kHostError, "ftp://[::1")},
    Malformed{"bracket_closed_in_path", "ftp://[::1/x]", Thrown::InvalidArgument, quoted(kHostError, "ftp://[::1/x]")},
    Malformed{"text_after_bracket", "ftp://[::1]x/", Thrown::InvalidArgument,
              quoted("Invalid character after the host component. Supplied URI was: ", "ftp://[::1]x/")},
    Malformed{"letter_in_port", "ftp://host:8a/x", Thrown::InvalidArgument, quoted(kPortError, "ftp://host:8a/x")},
    Malformed{"sign_in_port", "ftp://host:-1", Thrown::InvalidArgument, quoted(kPortError, "ftp://host:-1")},
    Malformed{"empty_port", "ftp://host:/x", Thrown::InvalidArgument, "invalid stoul argument"},
    Malformed{"port_above_32_bits", "ftp://host:4294967296/x", Thrown::OutOfRange, "stoul argument out of range"},
    Malformed{"huge_port", "ftp://host:99999999999999999999999", Thrown::OutOfRange, "stoul argument out of range"},
    Malformed{"repeated_key", "s://h?a=1&a=2", Thrown::InvalidArgument, "Bad key in the query string!"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
