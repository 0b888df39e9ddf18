#include "pixmill/ImageLoader.h"

#include "CacheState.h"
#include "DecodedCache.h"
#include "DownloadItemMgr.h"
#include "pixmill/CacheFolder.h"

#include <helmkit/files.h>
#include <helmkit/input_file.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>
#include <helmkit/timeutil.h>

#include <iostream>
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

// The index lists one short record for each picture of the cache.
constexpr std::uint64_t kMaxIndexBytes = 64u << 20;

// The index's text; empty (no index) when it cannot be read.
std::string readIndex(const std::wstring& path)
{
    const helmkit::FileBytes read = helmkit::readFile(path, kMaxIndexBytes);
    if (!read && read.failure != helmkit::ReadFailure::Missing)
        std::cerr << "cannot read the picture cache's index " << helmkit::wideToUtf8(path) << ": " << read.failureText
                  << std::endl;
    return read.bytes;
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
        if (auto stored = pixmill::parseCacheIndex(readIndex(indexPath)))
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
