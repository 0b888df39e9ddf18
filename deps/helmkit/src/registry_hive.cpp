#include "registry_hive.h"

#include "helmkit/strings.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace helmkit::detail {

namespace {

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

// Cuts the text into lines without their line ends.
std::vector<std::wstring> splitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Reads the file's lines as wide text: UTF-16LE after its byte-order mark, else UTF-8.
std::optional<std::vector<std::wstring>> readLines(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.rfind("\xFF\xFE", 0) != 0)
        return splitLines(utf8ToWide(bytes));
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return splitLines(fromUtf16(units));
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

// The data of a value after "=", starting at pos of lines[index]; hexadecimal
// lists may continue on the following lines, and index moves past them.
std::optional<RegistryValue> parseData(const std::vector<std::wstring>& lines, std::size_t& index, std::size_t pos)
{
    const std::wstring& line = lines[index];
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
        for (const std::wstring* text = &line;;) {
            const std::wstring& current = *text;
            while (pos < current.size()) {
                if (const auto byte = readHexNumber(current, pos, 2))
                    value.data.push_back(static_cast<unsigned char>(*byte));
                else
                    ++pos;
            }
            const auto last = current.find_last_not_of(L" \t");
            if (last == std::wstring::npos || current[last] != L'\\' || index + 1 >= lines.size())
                return value;
            text = &lines[++index];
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

std::optional<RegistryHive> RegistryHive::load(const std::string& file, const std::vector<std::wstring>& roots)
{
    const auto lines = readLines(file);
    if (!lines)
        return std::nullopt;
    return parse(*lines, {}, roots);
}

std::optional<RegistryHive> RegistryHive::loadExport(const std::string& file, const std::wstring& rootName,
                                                     const std::vector<std::wstring>& roots)
{
    const auto lines = readLines(file);
    if (!lines)
        return std::nullopt;
    return parse(*lines, rootName, roots);
}

std::optional<bool> RegistryHive::isWin64File(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    for (std::string line; std::getline(in, line) && line.rfind('[', 0) != 0;) {
        if (line == "#arch=win64" || line == "#arch=win64\r")
            return true;
    }
    return false;
}

RegistryHive RegistryHive::parse(const std::vector<std::wstring>& lines, const std::wstring& rootName,
                                 const std::vector<std::wstring>& roots)
{
    std::vector<std::wstring> rootIds;
    for (const auto& root : roots)
        rootIds.push_back(keyId(root));

    RegistryHive hive;
    Key* current = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::wstring& line = lines[i];
        if (startsWith(line, 0, L"[")) {
            current = nullptr;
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
                    current = &hive.addKey(*name);
                    break;
                }
            }
        } else if (current && (startsWith(line, 0, L"\"") || startsWith(line, 0, L"@"))) {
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
            if (auto value = parseData(lines, i, pos + 1))
                current->values[lower(name)] = std::move(*value);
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
    std::vector<std::wstring> seen;
    for (const auto& keyPath : order_) {
        if (keyPath.size() <= id.size() + 1 || !isAtOrBelow(keyPath, id))
            continue;
        const std::size_t start = id.empty() ? 0 : id.size() + 1;
        const std::size_t end = keyPath.find(L'\\', start);
        const std::wstring childId = keyPath.substr(start, end - start);
        if (std::find(seen.begin(), seen.end(), childId) != seen.end())
            continue;
        seen.push_back(childId);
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
