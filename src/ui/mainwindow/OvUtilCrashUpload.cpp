/*
 * Packs a crash dump and a cropped copy of the current log into a zip beside the dump, uploads it,
 * and files a feedback report that carries the uploaded file's address. The dump is deleted only
 * once that report is accepted, so a failure at any step leaves it for a later try. The zip and
 * the cropped log are deleted after every upload attempt, whatever its result.
 */
#include "utils/OvUtil.h"

#include "BuildInfo.h"
#include "utils/SpdlogUtil.h"
#include "utils/ZipUtil.h"
#include "utils/web/OvHttp.h"
#include "utils/web/apifox/Upload.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>

#include <fmt/format.h>

#include <memory>
#include <vector>

namespace {

// The address the service gave the uploaded archive; empty when the upload
// reported success without saying where the file went.
std::string uploadedAddress(const std::vector<apifox::UploadRes>& results)
{
    if (results.empty() || !results.front().data)
        return {};
    return results.front().data->fullurl;
}

} // namespace

void OvUtil::uploadCrashFile()
{
    if (!helmkit::exists(dumpPath))
        return;
    SPDLOG_INFO("upload dump.");

    const std::wstring archive =
        helmkit::joinPath(helmkit::parentPath(dumpPath), helmkit::baseName(dumpPath) + L".zip");
    helmkit::removePath(archive);
    std::vector<std::wstring> files{dumpPath};
    // cropFile may give an empty path; the log joins the archive only when a path came back and
    // that file exists, otherwise the dump is zipped alone.
    const std::wstring cropped = cropFile(currentLogFile());
    if (!cropped.empty() && helmkit::exists(cropped))
        files.push_back(cropped);
    if (!ZipUtil::compress(files, archive)) {
        SPDLOG_WARN("zip compress fail.");
        return;
    }

    auto err = std::make_shared<std::string>();
    std::vector<apifox::UploadRes> results;
    const int code = OVHttp::upload({archive}, results, err);
    // The temporary files go before the result is checked, so a failed upload leaves only the dump
    // behind.
    helmkit::removePath(archive);
    if (!cropped.empty())
        helmkit::removePath(cropped);
    if (code != 1) {
        SPDLOG_WARN("upload crash file error. {}", *err);
        return;
    }
    // Filing the report needs the archive's address; without one the dump stays
    // for the next start.
    const std::string url = uploadedAddress(results);
    if (url.empty()) {
        SPDLOG_WARN("upload crash file error. {}", "no address for the uploaded file");
        return;
    }
    SPDLOG_DEBUG("dump url {}", url);

    // As with the upload, 1 means success; only then is the dump removed.
    if (OVHttp::sendFeedback(fmt::format("崩溃文件-{}", INTERIOR_VERSION), {}, url, "", "", err) == 1) {
        helmkit::removePath(dumpPath);
        SPDLOG_INFO("upload dump file success. {}", dumpPath);
    } else {
        SPDLOG_WARN("upload dump file fail. {}", *err);
    }
}
