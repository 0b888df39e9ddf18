#include "registry_hive.h"

#include "child_waits.h"
#include "helmkit/input_file.h"
#include "helmkit/strings.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace helmkit::detail {

namespace {

// A hive far larger than any real one (a prefix's system.reg is a few MiB) is not
// read: its reading would hold whoever waits for it.
constexpr std::uint64_t kMaxHiveBytes = 64u << 20;
// The hive's header, where it says whether the prefix is a 64-bit one, lies within
// its first lines.
constexpr std::size_t kHeaderBytes = 4096;

std::wstring lower(std::wstring text)
{
    for (auto& c : text) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

// A key path without surrounding separators, lower-case.
std::wstring keyId(const std::wstring& path)
{
    const auto first = path.find_first_not_of(L'\\');
    if (first == std::wstring::npos)
        return {};
    return lower(path.substr(first, path.find_last_not_of(L'\\') - first + 1));
}

bool isAtOrBelow(const std::wstring& id, const std::wstring& root)
{
    return root.empty() || id == root || (id.size() > root.size() && id.compare(0, root.size(), root) == 0 &&
                                          id[root.size()] == L'\\');
}

int hexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

void appendUtf16(std::u16string& out, wchar_t c)
{
    const auto cp = static_cast<std::uint32_t>(c);
    if (cp >= 0x10000) {
        out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

std::wstring fromUtf16(const std::u16string& units)
{
    std::wstring text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            text += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            text += L'\uFFFD';
        } else {
            text += static_cast<wchar_t>(u);
        }
    }
    return text;
}

// Decodes the escaped text from pos up to the unescaped terminator and moves pos past
// it. Empty when the terminator is missing.
std::optional<std::u16string> unescape(const std::wstring& line, std::size_t& pos, wchar_t terminator)
{
    std::u16string out;
    while (pos < line.size()) {
        const wchar_t c = line[pos++];
        if (c == terminator)
            return out;
        if (c != L'\\' || pos >= line.size()) {
            appendUtf16(out, c);
            continue;
        }
        const wchar_t e = line[pos++];
        switch (e) {
        case L'a': out += u'\a'; break;
        case L'b': out += u'\b'; break;
        case L'e': out += u'\x1B'; break;
        case L'f': out += u'\f'; break;
        case L'n': out += u'\n'; break;
        case L'r': out += u'\r'; break;
        case L't': out += u'\t'; break;
        case L'v': out += u'\v'; break;
        case L'x': {
            unsigned value = 0;
            for (int n = 0; n < 4 && pos < line.size() && hexDigit(line[pos]) >= 0; ++n)
                value = value * 16 + static_cast<unsigned>(hexDigit(line[pos++]));
            out += static_cast<char16_t>(value);
            break;
        }
        default:
            if (e >= L'0' && e <= L'7') {
                unsigned value = static_cast<unsigned>(e - L'0');
                for (int n = 1; n < 3 && pos < line.size() && line[pos] >= L'0' && line[pos] <= L'7'; ++n)
                    value = value * 8 + static_cast<unsigned>(line[pos++] - L'0');
                out += static_cast<char16_t>(value);
            } else {
                appendUtf16(out, e);
            }
        }
    }
    return std::nullopt;
}

std::vector<unsigned char> textData(const std::u16string& units)
{
    std::vector<unsigned char> data;
    data.reserve(2 * units.size() + 2);
    for (const char16_t u : units) {
        data.push_back(static_cast<unsigned char>(u & 0xFF));
        data.push_back(static_cast<unsigned char>(u >> 8));
    }
    data.insert(data.end(), {0, 0});
    return data;
}

bool startsWith(const std::wstring& text, std::size_t pos, const wchar_t* prefix)
{
    return text.compare(pos, std::char_traits<wchar_t>::length(prefix), prefix) == 0;
}

// A hexadecimal number at pos, moving pos past it.
std::optional<unsigned> readHexNumber(const std::wstring& text, std::size_t& pos, int maxDigits)
{
    unsigned value = 0;
    int digits = 0;
    for (; digits < maxDigits && pos < text.size() && hexDigit(text[pos]) >= 0; ++digits)
        value = value * 16 + static_cast<unsigned>(hexDigit(text[pos++]));
    return digits > 0 ? std::optional<unsigned>(value) : std::nullopt;
}

} // namespace

// The lines of a hive's UTF-8 text one at a time, without their line ends, so
// that only the lines of the wanted keys are ever decoded.
class HiveLines {
public:
    explicit HiveLines(std::string_view text) : text_(text) {}

    // The next line; nothing after the last, or once the program's quit began.
    std::optional<std::string_view> next()
    {
        if (pos_ > text_.size() || childWaitsAreEnded())
            return std::nullopt;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            end = text_.size();
        std::string_view line(text_.data() + pos_, end - pos_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos_ = end + 1;
        return line;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

namespace {

std::wstring wideLine(std::string_view line)
{
    return utf8ToWide(std::string(line));
}

// Whether the line (its blanks at the end aside) goes on over the next one.
bool continues(std::string_view line)
{
    const auto last = line.find_last_not_of(" \t");
    return last != std::string_view::npos && line[last] == '\\';
}

// Takes the lines a value goes on over, without decoding them.
void skipContinuation(std::string_view line, HiveLines& lines)
{
    while (continues(line)) {
        const auto next = lines.next();
        if (!next)
            return;
        line = *next;
    }
}

// Whether a hive's key line may name a key at or below one of the roots, judged on
// the line's escaped bytes, so that the lines of every other key (nearly all of
// them) are not decoded at all. A root the hive would write with escapes (other than
// its separators) lets every line through.
class KeyLineFilter {
public:
    explicit KeyLineFilter(const std::vector<std::wstring>& rootIds)
    {
        for (const auto& root : rootIds) {
            std::string escaped;
            for (const wchar_t c : root) {
                if (c == L'\\')
                    escaped += "\\\\";
                else if (c > L' ' && c < 0x7F && c != L'[' && c != L']' && c != L'"')
                    escaped += static_cast<char>(c);
                else
                    everyLine_ = true;
            }
            everyLine_ = everyLine_ || escaped.empty();
            prefixes_.push_back(std::move(escaped));
        }
    }

    bool mayMatch(std::string_view line) const
    {
        if (everyLine_)
            return true;
        std::string_view path = line.substr(1);
        while (path.substr(0, 2) == "\\\\")
            path.remove_prefix(2);
        return std::any_of(prefixes_.begin(), prefixes_.end(), [path](const std::string& prefix) {
            return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin(), [](char a, char b) {
                       return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
                   });
        });
    }

private:
    std::vector<std::string> prefixes_; // lower case, as the root ids
    bool everyLine_ = false;
};

// The file's text as UTF-8: an export (UTF-16LE after its byte-order mark)
// converted, a hive as it is. Nothing, with `failure` set unless the file is
// missing, when it cannot be read.
std::optional<std::string> readHiveText(const std::string& file, std::string* failure)
{
    FileBytes read = readFile(file, kMaxHiveBytes);
    if (!read) {
        if (failure && read.failure != ReadFailure::Missing)
            *failure = file + ": " + read.failureText;
        return std::nullopt;
    }
    const std::string& bytes = read.bytes;
    if (bytes.rfind("\xFF\xFE", 0) != 0)
        return std::move(read.bytes);
    return utf16LeToUtf8(std::string_view(bytes).substr(2));
}

// The path of an exported key line ("[HKEY_LOCAL_MACHINE\Software]" gives
// "Software"), nothing when it lies under another root than rootName.
std::optional<std::wstring> exportedKeyPath(const std::wstring& line, const std::wstring& rootName)
{
    const auto close = line.rfind(L']');
    if (close == std::wstring::npos || close < 1)
        return std::nullopt;
    const std::wstring path = line.substr(1, close - 1);
    const std::wstring root = lower(rootName);
    const std::wstring start = lower(path.substr(0, root.size()));
    if (start != root || (path.size() > root.size() && path[root.size()] != L'\\'))
        return std::nullopt;
    return path.substr(root.size());
}

// The data of a value after "=", starting at pos of the line; hexadecimal lists
// may continue on the lines that follow, which are taken from `lines`. `written`:
// the bytes the file gives the value, its first line's at first, the lines it goes
// on over added; lines that would take it past kMaxValueBytes are not decoded, and
// the value is overlong.
std::optional<RegistryValue> parseData(const std::wstring& line, std::size_t pos, HiveLines& lines,
                                       std::size_t& written)
{
    RegistryValue value;
    if (startsWith(line, pos, L"\"")) {
        value.type = 1;
    } else if (startsWith(line, pos, L"str(")) {
        pos += 4;
        const auto type = readHexNumber(line, pos, 8);
        if (!type || !startsWith(line, pos, L"):\""))
            return std::nullopt;
        value.type = *type;
        pos += 2;
    } else if (startsWith(line, pos, L"dword:")) {
        pos += 6;
        const auto number = readHexNumber(line, pos, 8);
        if (!number)
            return std::nullopt;
        value.type = 4;
        for (int shift = 0; shift < 32; shift += 8)
            value.data.push_back(static_cast<unsigned char>(*number >> shift));
        return value;
    } else if (startsWith(line, pos, L"hex")) {
        pos += 3;
        value.type = 3;
        if (startsWith(line, pos, L"(")) {
            ++pos;
            const auto type = readHexNumber(line, pos, 8);
            if (!type || !startsWith(line, pos, L")"))
                return std::nullopt;
            value.type = *type;
            ++pos;
        }
        if (!startsWith(line, pos, L":"))
            return std::nullopt;
        ++pos;
        for (std::wstring current = line;;) {
            while (pos < current.size()) {
                if (const auto byte = readHexNumber(current, pos, 2))
                    value.data.push_back(static_cast<unsigned char>(*byte));
                else
                    ++pos;
            }
            const auto last = current.find_last_not_of(L" \t");
            if (last == std::wstring::npos || current[last] != L'\\')
                return value;
            const auto next = lines.next();
            if (!next)
                return value;
            written += next->size();
            if (written > kMaxValueBytes) {
                skipContinuation(*next, lines);
                return RegistryValue{value.type, {}, true};
            }
            current = wideLine(*next);
            pos = 0;
        }
    } else {
        return std::nullopt;
    }
    ++pos; // the opening quote
    const auto units = unescape(line, pos, L'"');
    if (!units)
        return std::nullopt;
    value.data = textData(*units);
    return value;
}

} // namespace

std::optional<std::vector<RegistryHive>> RegistryHive::loadEach(const std::string& file,
                                                                const std::vector<std::wstring>& roots,
                                                                const std::optional<std::wstring>& valueName,
                                                                std::string* failure)
{
    const auto text = readHiveText(file, failure);
    if (!text)
        return std::nullopt;
    std::vector<RegistryHive> hives;
    for (const auto& root : roots) {
        HiveLines lines(*text);
        auto hive = parse(lines, {}, {root}, valueName);
        // A read cut short by the program's quit found nothing for certain.
        if (childWaitsAreEnded()) {
            if (failure)
                *failure = file + ": not read to its end, the program is ending";
            return std::nullopt;
        }
        if (!hive) {
            if (failure)
                *failure = file + ": more than " + std::to_string(kMaxKeptBytes) + " bytes of keys and values";
            return std::nullopt;
        }
        hives.push_back(std::move(*hive));
    }
    return hives;
}

std::optional<RegistryHive> RegistryHive::loadExport(const std::string& file, const std::wstring& rootName,
                                                     const std::vector<std::wstring>& roots)
{
    const auto text = readHiveText(file, nullptr);
    if (!text)
        return std::nullopt;
    HiveLines lines(*text);
    return parse(lines, rootName, roots);
}

std::optional<bool> RegistryHive::isWin64File(const std::string& file)
{
    InputFile in(file, kMaxHiveBytes);
    std::string head(kHeaderBytes, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const auto n = in.read(head.data() + got, head.size() - got);
        if (!n)
            return std::nullopt;
        if (*n == 0)
            break;
        got += *n;
    }
    head.resize(got);
    HiveLines lines(head);
    while (const auto line = lines.next()) {
        if (line->rfind('[', 0) == 0)
            break;
        if (*line == "#arch=win64")
            return true;
    }
    return false;
}

std::optional<RegistryHive> RegistryHive::parse(HiveLines& lines, const std::wstring& rootName,
                                                const std::vector<std::wstring>& roots,
                                                const std::optional<std::wstring>& valueName)
{
    const std::optional<std::wstring> wantedValue = valueName ? std::optional(lower(*valueName)) : std::nullopt;
    std::vector<std::wstring> rootIds;
    for (const auto& root : roots)
        rootIds.push_back(keyId(root));

    const KeyLineFilter filter(rootIds);
    RegistryHive hive;
    Key* current = nullptr;
    std::size_t kept = 0;  // bytes of the lines kept
    const auto keep = [&kept](std::size_t bytes) { return (kept += bytes) <= kMaxKeptBytes; };
    while (const auto raw = lines.next()) {
        if (raw->rfind('[', 0) == 0) {
            current = nullptr;
            if (raw->size() > kMaxValueBytes || (rootName.empty() && !filter.mayMatch(*raw)))
                continue;
            const std::wstring line = wideLine(*raw);
            std::optional<std::wstring> name;
            if (!rootName.empty()) {
                name = exportedKeyPath(line, rootName);
            } else {
                std::size_t pos = 1;
                if (const auto path = unescape(line, pos, L']'))
                    name = fromUtf16(*path);
            }
            if (!name)
                continue;
            const std::wstring id = keyId(*name);
            for (const auto& root : rootIds) {
                if (isAtOrBelow(id, root)) {
                    if (!keep(raw->size()))
                        return std::nullopt;
                    current = &hive.addKey(*name);
                    break;
                }
            }
        } else if (current && (raw->rfind('"', 0) == 0 || raw->rfind('@', 0) == 0)) {
            // Of a line longer than any value, only the start is decoded, for its name.
            const bool overlong = raw->size() > kMaxValueBytes;
            const std::wstring line = wideLine(overlong ? leadingUtf8(*raw, kMaxValueBytes) : *raw);
            std::size_t pos = 1;
            std::wstring name;
            if (line[0] == L'"') {
                const auto units = unescape(line, pos, L'"');
                if (!units)
                    continue;
                name = fromUtf16(*units);
            }
            if (!startsWith(line, pos, L"="))
                continue;
            name = lower(name);
            if (wantedValue && name != *wantedValue)
                continue;
            std::size_t written = raw->size();
            std::optional<RegistryValue> value;
            if (overlong) {
                skipContinuation(*raw, lines);
                value = RegistryValue{0, {}, true};
            } else {
                value = parseData(line, pos + 1, lines, written);
            }
            if (!keep(std::min(written, kMaxValueBytes)))
                return std::nullopt;
            if (value)
                current->values[name] = std::move(*value);
        }
    }
    return hive;
}

RegistryHive::Key& RegistryHive::addKey(const std::wstring& path)
{
    const std::wstring id = keyId(path);
    auto [it, added] = keys_.try_emplace(id);
    if (added) {
        // "[]" and "[\\]" name the hive's root: no path at all.
        const auto first = path.find_first_not_of(L'\\');
        it->second.path = first == std::wstring::npos ? std::wstring() : path.substr(first);
        order_.push_back(id);
    }
    return it->second;
}

bool RegistryHive::hasKey(const std::wstring& path) const
{
    const std::wstring id = keyId(path);
    if (keys_.count(id))
        return true;
    const auto below = keys_.lower_bound(id + L'\\');
    return below != keys_.end() && isAtOrBelow(below->first, id);
}

std::vector<std::wstring> RegistryHive::subkeys(const std::wstring& path) const
{
    const std::wstring id = keyId(path);
    std::vector<std::wstring> names;
    std::unordered_set<std::wstring> seen;
    for (const auto& keyPath : order_) {
        if (keyPath.size() <= id.size() + 1 || !isAtOrBelow(keyPath, id))
            continue;
        const std::size_t start = id.empty() ? 0 : id.size() + 1;
        const std::size_t end = keyPath.find(L'\\', start);
        const std::wstring childId = keyPath.substr(start, end - start);
        if (!seen.insert(childId).second)
            continue;
        names.push_back(keys_.at(keyPath).path.substr(start, childId.size()));
    }
    return names;
}

const RegistryValue* RegistryHive::value(const std::wstring& path, const std::wstring& name) const
{
    const auto key = keys_.find(keyId(path));
    if (key == keys_.end())
        return nullptr;
    const auto found = key->second.values.find(lower(name));
    return found == key->second.values.end() ? nullptr : &found->second;
}

std::wstring registryText(const std::vector<unsigned char>& data)
{
    std::u16string units;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0)
            break;
        units += unit;
    }
    return fromUtf16(units);
}

} // namespace helmkit::detail
