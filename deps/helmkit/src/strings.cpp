/*
 * String helpers for joining, splitting, replacing, ASCII-only case changes and trimming; split
 * and splitW share one template, so narrow and wide text split the same way.
 */
#include "helmkit/strings.h"

#include <algorithm>

namespace helmkit {

namespace {

// An empty delimiter returns the text whole; otherwise n delimiters give n + 1 pieces with empty
// ones kept: "a,,b" on "," gives a, an empty piece and b.
template <typename String>
std::vector<String> splitAt(const String& text, const String& delim)
{
    if (delim.empty())
        return {text};
    std::vector<String> pieces;
    typename String::size_type start = 0;
    for (auto found = text.find(delim); found != String::npos; found = text.find(delim, start)) {
        pieces.push_back(text.substr(start, found - start));
        // The search resumes after each match, so matches never overlap: "aaa" on "aa" gives an
        // empty piece and "a".
        start = found + delim.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

} // namespace

std::string join(const std::vector<std::string>& parts, const std::string& sep)
{
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            joined += sep;
        joined += parts[i];
    }
    return joined;
}

std::string replaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    // An empty from would match at every position without advancing, so the text comes back
    // unchanged.
    if (from.empty())
        return text;
    std::string result;
    result.reserve(text.size());
    std::string::size_type start = 0;
    for (auto found = text.find(from); found != std::string::npos; found = text.find(from, start)) {
        result.append(text, start, found - start);
        result += to;
        start = found + from.size();
    }
    result.append(text, start);
    return result;
}

std::vector<std::string> split(const std::string& text, const std::string& delim)
{
    return splitAt(text, delim);
}

std::vector<std::wstring> splitW(const std::wstring& text, const std::wstring& delim)
{
    return splitAt(text, delim);
}

std::string toLower(std::string text)
{
    // Only A to Z change; other bytes, including those of UTF-8 sequences, stay as they are.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

std::wstring toUpperW(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; });
    return text;
}

std::string trim(std::string text)
{
    // Only these four characters count as blanks; an empty or all-blank text gives an empty
    // string.
    static constexpr char kBlanks[] = " \t\n\r";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

} // namespace helmkit
