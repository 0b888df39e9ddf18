#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace helmkit {

// One parsed address: scheme ":" content, the content of a hierarchical
// address being "//" authority "/" path, followed by "?" query and "#" fragment.
// Every part is kept exactly as written (no percent-decoding, no case folding).
//
// The constructor throws std::invalid_argument on a malformed address, or
// std::out_of_range for a port number above 4294967295.
class Uri {
public:
    enum class SchemeCategory { Hierarchical = 0, NonHierarchical = 1 };
    enum class QuerySeparator { Ampersand = 0, Semicolon = 1 };

    explicit Uri(const std::string& uri,
                 SchemeCategory category = SchemeCategory::Hierarchical,
                 QuerySeparator separator = QuerySeparator::Ampersand);

    const std::string& scheme() const { return m_scheme; }
    // Everything after the scheme's ':' up to the query or fragment.
    const std::string& content() const { return m_content; }
    const std::string& username() const { return m_username; }
    const std::string& password() const { return m_password; }

    // The host (brackets of an IPv6 literal kept), the port (0 when none was
    // written) and the path without its leading '/'. These three throw
    // std::domain_error for a non-hierarchical address.
    const std::string& host() const;
    std::uint32_t port() const;
    const std::string& path() const;

    // True when the path followed a '/'.
    bool isRooted() const { return m_rooted; }
    const std::string& query() const { return m_query; }
    const std::string& fragment() const { return m_fragment; }
    // The query's key and value pairs; a piece without '=' is a key with an
    // empty value.
    const std::map<std::string, std::string>& queryDictionary() const { return m_queryDictionary; }

private:
    void parse(const std::string& uri);
    void parseHierarchical(const std::string& uri);
    void parseAuthority(const std::string& uri, const std::string& authority);
    void parseQueryDictionary();

    std::string m_scheme;
    std::string m_content;
    std::string m_username;
    std::string m_password;
    std::string m_host;
    std::string m_path;
    std::string m_query;
    std::string m_fragment;
    std::map<std::string, std::string> m_queryDictionary;
    SchemeCategory m_category;
    std::uint32_t m_port = 0;
    bool m_rooted = false;
    QuerySeparator m_separator;
};

} // namespace helmkit
