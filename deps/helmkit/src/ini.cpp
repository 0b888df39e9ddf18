/*
 * Reads and writes keys of INI-style settings files. Each read loads the whole size-bounded file
 * into IniLines and takes the first section and the first key within it whose names match under
 * ASCII case folding. Writes do the same lookup while holding one process-wide mutex. They change
 * the matching line, add a new key at the end of its section or add a new section at the end of
 * the file. The whole file is then written back through a temporary file and a rename, keeping the
 * byte order mark, the first line's line end and the existing mode. Entries whose text could break
 * the line structure are skipped, and the write then reports false.
 */
#include "helmkit/ini.h"

#include "fs_path.h"
#include "helmkit/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace helmkit {

namespace {

// Read values, defaults included, are cut to this many wide characters.
constexpr std::wstring::size_type kMaxValueLength = 259;
// Carriage returns count as blanks, so that a line end of several never reaches a value.
constexpr const char* kBlanks = " \t\r";
// New files are readable and writable by the owner only; existing files keep their mode.
constexpr mode_t kNewFileMode = 0600;
// Settings files are a few KiB; one far larger is not read (each read of a key
// reads the whole file).
constexpr std::uint64_t kMaxIniBytes = 4u << 20;

// The file as lines without their line ends. Lines are kept byte for byte so that
// a rewrite changes nothing but the key it sets.
struct IniLines {
    std::string byteOrderMark;
    std::vector<std::string> lines;
    // Kept as "\n" for a file with no line feed at all, or a new one.
    std::string lineEnd = "\n";
};

const std::string kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// "  a b \r" gives "a b"; all-blank text gives "".
std::string trimmed(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

char asciiLower(char c)
{
    // Only ASCII letters are folded; other UTF-8 bytes must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// The section name of a header line "[name]"; nothing for any other line.
std::optional<std::string> headerName(const std::string& line)
{
    const std::string text = trimmed(line);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    // With no ']', find returns npos and the rest of the line is taken, so "[x" gives "x"; text
    // after ']' is ignored, so "[a]b" gives "a".
    return trimmed(text.substr(1, text.find(']') - 1));
}

std::optional<std::pair<std::string, std::string>> keyAndValue(const std::string& line)
{
    const std::string::size_type equals = line.find('=');
    // A header is never a key, even one holding '=' such as "[a=b]".
    if (equals == std::string::npos || headerName(line))
        return std::nullopt;
    // Split at the first '=', so the value may itself contain '='.
    return std::make_pair(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
}

std::optional<IniLines> readIni(const fs::path& file)
{
    const FileBytes read = readFile(file.string(), kMaxIniBytes);
    if (!read)
        return std::nullopt;
    const std::string& bytes = read.bytes;

    IniLines ini;
    std::string::size_type start = 0;
    // For "a=1\r\nb=2\r\n", lineEnd becomes "\r\n", and one "\r" is stripped from the end of each
    // line.
    if (bytes.compare(0, kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0) {
        ini.byteOrderMark = kUtf8ByteOrderMark;
        start = kUtf8ByteOrderMark.size();
    }
    // The first line's end (its carriage returns and the line feed) is the file's;
    // carriage returns beyond it stay part of their line and are written back.
    if (const auto lineFeed = bytes.find('\n', start); lineFeed != std::string::npos) {
        auto endStart = lineFeed;
        while (endStart > start && bytes[endStart - 1] == '\r')
            --endStart;
        ini.lineEnd = bytes.substr(endStart, lineFeed + 1 - endStart);
    }
    const std::string returns = ini.lineEnd.substr(0, ini.lineEnd.size() - 1);
    while (start < bytes.size()) {
        // min turns npos into the end for a last line without a line feed; a final line feed adds
        // no empty line, since the loop stops when start reaches the size.
        const std::string::size_type lineFeed = std::min(bytes.find('\n', start), bytes.size());
        std::string line = bytes.substr(start, lineFeed - start);
        if (line.size() >= returns.size() && line.compare(line.size() - returns.size(), returns.size(), returns) == 0)
            line.resize(line.size() - returns.size());
        ini.lines.push_back(std::move(line));
        start = lineFeed + 1;
    }
    return ini;
}

// The lines [first, last) of the first section with that name; the section "" is
// everything before the first header.
struct Span {
    std::size_t first;
    std::size_t last;
};

std::size_t nextHeader(const std::vector<std::string>& lines, std::size_t from)
{
    // Returns lines.size() when no header follows.
    while (from < lines.size() && !headerName(lines[from]))
        ++from;
    return from;
}

std::optional<Span> findSection(const std::vector<std::string>& lines, const std::string& section)
{
    // The "" section always exists, even when it is empty.
    if (section.empty())
        return Span{0, nextHeader(lines, 0)};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<std::string> name = headerName(lines[i]);
        // Only the first header with this name counts; later ones with the same name are never
        // searched.
        if (name && equalsIgnoringCase(*name, section))
            return Span{i + 1, nextHeader(lines, i + 1)};
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<std::string>& lines, Span span, const std::string& key)
{
    for (std::size_t i = span.first; i < span.last; ++i) {
        const auto entry = keyAndValue(lines[i]);
        if (entry && equalsIgnoringCase(entry->first, key))
            return i;
    }
    return std::nullopt;
}

bool hasAny(const std::string& text, const std::string& forbidden)
{
    return text.find_first_of(forbidden) != std::string::npos;
}

// The length is given so that the NUL is part of the string; a plain literal would end before it.
const std::string kLineBreaksAndNul("\r\n\0", 3);

// Text that would add, end or split a line, section or key is refused.
bool canStore(const std::string& section, const std::string& key, const std::string& value)
{
    // A ']' in the section would close the header early; a key starting with '[' would read as a
    // header, and an '=' in it would move the split.
    return !hasAny(section, kLineBreaksAndNul + "]") && !key.empty() && key.front() != '['
        && !hasAny(key, kLineBreaksAndNul + "=") && !hasAny(value, kLineBreaksAndNul);
}

void setKey(IniLines& ini, const std::string& section, const std::string& key, const std::string& value)
{
    std::vector<std::string>& lines = ini.lines;
    const std::optional<Span> span = findSection(lines, section);
    if (!span) {
        // A blank line separates the new section from the last one unless the file already ends
        // blank.
        if (!lines.empty() && !trimmed(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + section + "]");
        lines.push_back(key + "=" + value);
        return;
    }
    if (const std::optional<std::size_t> at = findKey(lines, *span, key)) {
        const std::string& line = lines[*at];
        // Keeps carriage returns that the reader left on this line: "Key=old\r" keeps its "\r".
        const std::string ownReturns = line.substr(line.find_last_not_of('\r') + 1);
        // The key keeps its spelling as written in the file, whatever case the caller used.
        lines[*at] = keyAndValue(line)->first + "=" + value + ownReturns;
        return;
    }
    std::size_t insertAt = span->last;
    // The new key goes after the section's last non-blank line, so blank lines before the next
    // header stay in place.
    while (insertAt > span->first && trimmed(lines[insertAt - 1]).empty())
        --insertAt;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), key + "=" + value);
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure, so the loop cannot spin forever.
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the file under a temporary name in its folder and renames it over the
// file, so that a reader sees the old or the new file, never a part of one.
bool replaceFile(const fs::path& file, const std::string& bytes, mode_t mode)
{
    std::string pattern = file.parent_path().string();
    // The temporary file sits in the same folder, so the rename stays on one file system.
    pattern.append("/.").append(file.filename().string()).append(".XXXXXX");
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // The mode is set before the rename, since mkostemp creates the file as 0600.
    const bool written = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0;
    // Errors may only appear at close; on any failure the temporary file is removed and the target
    // is left untouched.
    if (::close(fd) != 0 || !written || ::rename(pattern.c_str(), file.c_str()) != 0) {
        ::unlink(pattern.c_str());
        return false;
    }
    return true;
}

std::mutex& writeMutex()
{
    // One mutex for all files serializes writers within this process only.
    static std::mutex mutex;
    return mutex;
}

} // namespace

std::string iniReadFailure(const std::wstring& file)
{
    const InputFile in(detail::toFsPath(file).string(), kMaxIniBytes);
    // Only opens the file, so it reports failures known at open (missing, not a file, unreadable,
    // too large); a missing file gives an empty string.
    return in.failure() == ReadFailure::Missing ? std::string() : in.failureText();
}

std::wstring iniReadString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& def, const std::wstring& file)
{
    std::wstring result = def;
    // Section and key are trimmed, the same way they are trimmed when written.
    if (const std::optional<IniLines> ini = readIni(detail::toFsPath(file))) {
        const std::optional<Span> span = findSection(ini->lines, trimmed(wideToUtf8(section)));
        const std::optional<std::size_t> at = span ? findKey(ini->lines, *span, trimmed(wideToUtf8(key))) : std::nullopt;
        if (at)
            result = utf8ToWide(keyAndValue(ini->lines[*at])->second);
    }
    return result.substr(0, kMaxValueLength);
}

int iniReadInt(const std::wstring& section, const std::wstring& key, int def, const std::wstring& file)
{
    // The default goes in as text, so a missing key parses back to def.
    const std::wstring text = iniReadString(section, key, std::to_wstring(def), file);
    // Accepts leading whitespace, an optional sign and digits; anything after the digits is
    // ignored, so "12ab" gives 12.
    std::wstring::size_type i = text.find_first_not_of(L" \t\n\v\f\r");
    if (i == std::wstring::npos)
        return def;
    const bool negative = text[i] == L'-';
    if (text[i] == L'-' || text[i] == L'+')
        ++i;
    // The limit is 2^31, so "-2147483648" is accepted while "2147483648" gives def; magnitude is
    // checked after each digit, so it cannot overflow.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    const std::wstring::size_type firstDigit = i;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - L'0');
        if (magnitude > limit)
            return def;
    }
    if (i == firstDigit || (!negative && magnitude == limit))
        return def;
    return static_cast<int>(negative ? -magnitude : magnitude);
}

bool iniWriteString(const std::wstring& section, const std::wstring& key,
                    const std::wstring& value, const std::wstring& file)
{
    return iniWriteStrings({IniEntry{section, key, value}}, file);
}

bool iniWriteStrings(const std::vector<IniEntry>& entries, const std::wstring& file)
{
    struct Utf8Entry {
        std::string section;
        std::string key;
        std::string value;
    };
    std::vector<Utf8Entry> storable;
    storable.reserve(entries.size());
    for (const IniEntry& entry : entries) {
        // The value is not trimmed, so its surrounding blanks are written out; the reader trims
        // them again.
        Utf8Entry text{trimmed(wideToUtf8(entry.section)), trimmed(wideToUtf8(entry.key)), wideToUtf8(entry.value)};
        if (canStore(text.section, text.key, text.value))
            storable.push_back(std::move(text));
    }
    // When nothing can be stored, the file is not touched.
    if (storable.empty())
        return false;

    const std::lock_guard<std::mutex> lock(writeMutex());
    fs::path target = detail::toFsPath(file);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        // A link is resolved so that the rename replaces the file it points to, not the link.
        target = fs::canonical(target, ec);
        if (ec)
            return false;
    }

    IniLines ini;
    mode_t mode = kNewFileMode;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        std::optional<IniLines> existing = readIni(target);
        // A file that exists but cannot be read is not overwritten.
        if (!existing)
            return false;
        ini = std::move(*existing);
        // Only the permission bits are kept for the new file.
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }

    // Applied in order, so a later entry for the same section and key wins.
    for (const Utf8Entry& entry : storable)
        setKey(ini, entry.section, entry.key, entry.value);
    // A first line that begins with the mark's bytes (a key starting with U+FEFF)
    // gets a mark in front, or it would be read back as the mark.
    if (!ini.lines.empty() && ini.lines.front().compare(0, kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0)
        ini.byteOrderMark = kUtf8ByteOrderMark;
    std::string bytes = ini.byteOrderMark;
    for (const std::string& line : ini.lines)
        bytes += line + ini.lineEnd;
    // Reports false when some entries were skipped, even though the rest were written.
    return replaceFile(target, bytes, mode) && storable.size() == entries.size();
}

void iniWriteInt(const std::wstring& section, const std::wstring& key, int value, const std::wstring& file)
{
    iniWriteString(section, key, std::to_wstring(value), file);
}

} // namespace helmkit
