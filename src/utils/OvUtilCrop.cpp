/*
 * Copies the last part of a file, at most kTailBytes, into a file of the same name in tmpDir and
 * returns that copy's path. On any open, read or write failure it returns an empty string.
 */
#include "utils/OvUtil.h"

#include "utils/SpdlogUtil.h"

#include <helmkit/input_file.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <vector>

namespace {

// 256 × 1024 bytes, the most that cropFile copies.
constexpr std::uint64_t kTailBytes = 262144;

} // namespace

std::wstring OvUtil::cropFile(const std::wstring& path)
{
    // Only the tail is read, so the file may be of any size.
    helmkit::InputFile in(path, std::numeric_limits<std::uint64_t>::max());
    if (!in.isOpen()) {
        SPDLOG_WARN("open file error. {}: {}", path, in.failureText());
        return {};
    }
    // The logger may still append: the length is read once and that much is copied.
    const std::uint64_t count = std::min<std::uint64_t>(in.size(), kTailBytes);
    std::vector<char> tail(static_cast<size_t>(count));
    bool read = ::lseek(in.fd(), static_cast<off_t>(in.size() - count), SEEK_SET) >= 0;
    // A read may return fewer bytes than asked, so reading repeats until the buffer is full. An
    // empty result or a zero count stops the loop and marks the read as failed.
    for (std::size_t got = 0; read && got < tail.size();) {
        const auto n = in.read(tail.data() + got, tail.size() - got);
        read = n && *n > 0;
        got += n.value_or(0);
    }

    const std::wstring target = helmkit::joinPath(tmpDir, helmkit::fileName(path));
    // Opening with trunc replaces any earlier copy of that name.
    std::ofstream out(helmkit::wideToUtf8(target), std::ios::binary | std::ios::trunc);
    if (!read) {
        SPDLOG_WARN("read file error. {}: {}", path, in.failureText());
        return {};
    }
    if (!out) {
        SPDLOG_DEBUG("open file error");
        return {};
    }
    out.write(tail.data(), static_cast<std::streamsize>(count));
    out.close();
    // close flushes the stream, so this check covers both the write and the flush.
    if (!out) {
        SPDLOG_DEBUG("write file error");
        return {};
    }
    return target;
}
