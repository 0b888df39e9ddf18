#pragma once

#include "pixmill/CacheIndex.h"

#include <mutex>

namespace pixmill {

// The cache mutex guards the index, the whole start-up of the loader and every
// cache-hit test; it is never held during a transfer or a file write.
std::mutex& cacheMutex();
CacheIndex& cacheIndex();

} // namespace pixmill
