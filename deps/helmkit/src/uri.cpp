/*
 * Parses a URI once, in the constructor, into scheme, content, query, fragment and a map of query
 * keys, and for hierarchical ones also user, password, host, port and path. parse cuts the scheme
 * at the first ':' and the content at the first '?' or '#'; parseHierarchical and parseAuthority
 * split the content further. Malformed input throws invalid_argument or out_of_range; host, port
 * and path throw domain_error unless the category is hierarchical.
 */
#include "helmkit/uri.h"

#include <limits>
#include <stdexcept>

namespace helmkit {

namespace {

[[noreturn]] void throwMalformed(const char* what, const std::string& uri)
{
    throw std::invalid_argument(std::string(what) + '"' + uri + "\".");
}

bool isSchemeChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '+' || c == '-' || c == '.';
}

// The port as an unsigned 32-bit number; the caller has checked that the text
// holds digits only.
std::uint32_t parsePort(const std::string& digits)
{
    if (digits.empty())
        throw std::invalid_argument("invalid stoul argument");
    std::uint64_t value = 0;
    for (char c : digits) {
        // Checked after every digit, so the 64-bit sum never wraps: 4294967296 throws
        // out_of_range.
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max())
            throw std::out_of_range("stoul argument out of range");
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

Uri::Uri(const std::string& uri, SchemeCategory category, QuerySeparator separator)
    : m_category(category), m_separator(separator)
{
    parse(uri);
}

const std::string& Uri::host() const
{
    if (m_category != SchemeCategory::Hierarchical)
        throw std::domain_error("The host component is only valid for hierarchical URIs.");
    return m_host;
}

std::uint32_t Uri::port() const
{
    if (m_category != SchemeCategory::Hierarchical)
        throw std::domain_error("The port component is only valid for hierarchical URIs.");
    return m_port;
}

const std::string& Uri::path() const
{
    if (m_category != SchemeCategory::Hierarchical)
        throw std::domain_error("The path component is only valid for hierarchical URIs.");
    return m_path;
}

void Uri::parse(const std::string& uri)
{
    if (uri.empty())
        throw std::invalid_argument("URIs cannot be of zero length.");

    const auto colon = uri.find(':');
    const auto schemeEnd = colon == std::string::npos ? uri.size() : colon;
    // The scheme characters are checked before a missing colon is reported, so "a b" fails on the
    // space.
    for (std::size_t i = 0; i < schemeEnd; ++i) {
        if (!isSchemeChar(uri[i]))
            throwMalformed("Invalid character found in the scheme component. Supplied URI was: ", uri);
    }
    if (colon == std::string::npos)
        throwMalformed("End of URI found while parsing the scheme. Supplied URI was: ", uri);
    if (colon == 0)
        throwMalformed("Scheme component cannot be zero-length. Supplied URI was: ", uri);
    m_scheme = uri.substr(0, colon);

    const auto contentStart = colon + 1;
    // Content runs up to the first '?' or '#': "mailto:x?s=1#f" has content "x".
    const auto contentEnd = std::min(uri.find_first_of("?#", contentStart), uri.size());
    m_content = uri.substr(contentStart, contentEnd - contentStart);

    if (m_category == SchemeCategory::Hierarchical)
        parseHierarchical(uri);

    // A query exists only when '?' comes first; in "a:b#f?x" the '?' is part of the fragment
    // "f?x".
    if (contentEnd < uri.size() && uri[contentEnd] == '?') {
        const auto queryEnd = std::min(uri.find('#', contentEnd), uri.size());
        m_query = uri.substr(contentEnd + 1, queryEnd - contentEnd - 1);
    }
    const auto hash = uri.find('#', contentStart);
    if (hash != std::string::npos)
        m_fragment = uri.substr(hash + 1);

    parseQueryDictionary();
}

void Uri::parseHierarchical(const std::string& uri)
{
    // Without a leading "//" there is no authority; a leading '/' only sets m_rooted and is
    // dropped from the path.
    if (m_content.compare(0, 2, "//") != 0) {
        m_rooted = !m_content.empty() && m_content.front() == '/';
        m_path = m_content.substr(m_rooted ? 1 : 0);
        return;
    }
    // The authority ends at the first '/' (the query and fragment are already
    // cut off), so an '@' or ':' in the path never counts as part of it.
    const auto slash = m_content.find('/', 2);
    parseAuthority(uri, m_content.substr(2, slash == std::string::npos ? std::string::npos : slash - 2));
    if (slash != std::string::npos) {
        m_rooted = true;
        m_path = m_content.substr(slash + 1);
    }
}

void Uri::parseAuthority(const std::string& uri, const std::string& authority)
{
    std::size_t hostStart = 0;
    // User info needs a password: "u:p@h" gives user u and password p, while "u@h" throws.
    if (authority.find('@') != std::string::npos) {
        const auto colon = authority.find_first_of(":@");
        if (authority[colon] == '@')
            throwMalformed("Username must be followed by a password. Supplied URI was: ", uri);
        // The first '@' after the colon ends the user info, so "u:p@q@h" leaves "q@h" as the host.
        const auto at = authority.find('@', colon);
        m_username = authority.substr(0, colon);
        m_password = authority.substr(colon + 1, at - colon - 1);
        hostStart = at + 1;
    }

    std::size_t hostEnd;
    // A bracketed host keeps its brackets and may hold colons: "[::1]:80" gives host "[::1]" and
    // port 80.
    if (hostStart < authority.size() && authority[hostStart] == '[') {
        const auto bracket = authority.find(']', hostStart);
        if (bracket == std::string::npos)
            throwMalformed("End of content component encountered while parsing the host component. Supplied URI was: ", uri);
        hostEnd = bracket + 1;
        if (hostEnd < authority.size() && authority[hostEnd] != ':')
            throwMalformed("Invalid character after the host component. Supplied URI was: ", uri);
    } else {
        hostEnd = std::min(authority.find(':', hostStart), authority.size());
    }
    m_host = authority.substr(hostStart, hostEnd - hostStart);

    // No ':' after the host means no port, and m_port is not set here.
    if (hostEnd == authority.size())
        return;
    const std::string portText = authority.substr(hostEnd + 1);
    // Only digits pass, so a sign or space is refused before parsePort.
    if (portText.find_first_not_of("0123456789") != std::string::npos)
        throwMalformed("Invalid character while parsing the port. Supplied URI was: ", uri);
    m_port = parsePort(portText);
}

void Uri::parseQueryDictionary()
{
    if (m_query.empty())
        return;
    // A piece without '=' is a key with an empty value: "a&b=2" maps a to empty and b to 2.
    const char separator = m_separator == QuerySeparator::Semicolon ? ';' : '&';
    std::size_t start = 0;
    while (true) {
        const auto end = std::min(m_query.find(separator, start), m_query.size());
        const std::string piece = m_query.substr(start, end - start);
        const auto equals = piece.find('=');
        const std::string key = piece.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : piece.substr(equals + 1);
        // A repeated key makes the whole URI invalid; empty pieces count too, so "a=1&&b&" fails
        // on its second empty key.
        if (!m_queryDictionary.emplace(key, value).second)
            throw std::invalid_argument("Bad key in the query string!");
        if (end == m_query.size())
            break;
        start = end + 1;
    }
}

} // namespace helmkit
