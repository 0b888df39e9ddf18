#include "utils/OvUtil.h"

#include "utils/SpdlogUtil.h"

#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <fstream>
#include <vector>

namespace {

constexpr std::streamoff kTailBytes = 262144;

} // namespace

std::wstring OvUtil::cropFile(const std::wstring& path)
{
    std::ifstream in(helmkit::wideToUtf8(path), std::ios::binary | std::ios::ate);
    if (!in) {
        SPDLOG_DEBUG("open file error");
        return {};
    }
    // The logger may still append: the length is read once and that much is copied.
    const std::streamoff size = in.tellg();
    const std::streamoff count = std::min(size, kTailBytes);
    std::vector<char> tail(static_cast<size_t>(count));
    in.seekg(size - count);
    in.read(tail.data(), count);

    const std::wstring target = helmkit::joinPath(tmpDir, helmkit::fileName(path));
    std::ofstream out(helmkit::wideToUtf8(target), std::ios::binary | std::ios::trunc);
    if (!in || !out) {
        SPDLOG_DEBUG("open file error");
        return {};
    }
    out.write(tail.data(), count);
    out.close();
    if (!out) {
        SPDLOG_DEBUG("write file error");
        return {};
    }
    return target;
}
