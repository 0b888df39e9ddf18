/*
 * Reads and writes text as one byte per character, with CR LF line ends on disk and LF in memory.
 */
#include "helmkit/files.h"

#include "fs_path.h"
#include "helmkit/input_file.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace helmkit {

namespace {

constexpr char kEndOfText = '\x1A';
constexpr std::uint64_t kMaxTextFileBytes = 16u << 20;

} // namespace

std::wstring readTextFile(const std::wstring& path)
{
    const FileBytes read = readFile(detail::toFsPath(path).string(), kMaxTextFileBytes);
    const std::string& bytes = read.bytes;
    // Text ends at the first 0x1A byte; when there is none, find gives npos and min turns it into
    // the size.
    const std::string::size_type end = std::min(bytes.find(kEndOfText), bytes.size());

    std::wstring text;
    text.reserve(end);
    for (std::string::size_type i = 0; i < end; ++i) {
        // Only the CR of a CR LF pair is dropped; a lone CR is kept.
        if (bytes[i] == '\r' && i + 1 < end && bytes[i + 1] == '\n')
            continue;
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i])));
    }
    return text;
}

bool writeTextFile(const std::wstring& text, const std::wstring& path)
{
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (const wchar_t c : text) {
        // A character above 0xFF has no single-byte form, so the write is refused before the file
        // is even opened.
        if (static_cast<unsigned long>(c) > 0xFF)
            return false;
        if (c == L'\n')
            bytes.push_back('\r');
        bytes.push_back(static_cast<char>(c));
    }

    std::ofstream out(detail::toFsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

} // namespace helmkit
