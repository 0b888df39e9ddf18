#include "pixmill/ImageLoader.h"

#include "CacheState.h"
#include "DecodedCache.h"
#include "DownloadItemMgr.h"
#include "pixmill/CacheFolder.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>
#include <helmkit/timeutil.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pixmill {

std::mutex& cacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

CacheIndex& cacheIndex()
{
    static CacheIndex index;
    return index;
}

} // namespace pixmill

namespace ImageLoader {

namespace {

std::string readBytes(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(helmkit::wideToUtf8(path)), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

ImageLoaderOptions& options()
{
    static ImageLoaderOptions theOptions;
    return theOptions;
}

void init()
{
    // The index is made here, before the request registry: statics go in the reverse
    // order of their making, so at exit the registry stops the running downloads while
    // the index they write to still exists. Made first by a download's worker, it went
    // before them and a late download wrote into freed memory.
    CacheIndex& index = pixmill::cacheIndex();
    DownloadItemMgr::instance();
    std::lock_guard lock(pixmill::cacheMutex());
    const std::wstring dir = pixmill::cacheFolderPath();
    pixmill::prepareCacheFolder(dir);
    pixmill::emptyWhenDue(dir, static_cast<std::uint64_t>(helmkit::unixTime()));

    const std::wstring indexPath = helmkit::joinPath(dir, L"CacheInfo.json");
    if (helmkit::exists(indexPath)) {
        if (auto stored = pixmill::parseCacheIndex(readBytes(indexPath)))
            index = std::move(*stored);
    }
    options().cacheDir = dir;
    // Decoded pictures follow the files they came from.
    pixmill::DecodedCache::instance().clear();
}

DownloadItem* load(std::string url)
{
    if (options().cacheDir.empty())
        throw std::runtime_error("Please call init()");
    DownloadItemMgr* registry = DownloadItemMgr::instance();
    if (DownloadItem* item = registry->findItem(url))
        return item;
    auto* item = new DownloadItem(std::move(url), options());
    registry->addItem(item);
    return item;
}

void shutdown()
{
    DownloadItemMgr::instance()->stopAll();
}

} // namespace ImageLoader
