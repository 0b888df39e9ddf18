#pragma once

#include "pixmill/DownloadItem.h"
#include "pixmill/ImageLoaderOptions.h"

#include <string>

// The facade of the image loader. Everything here runs on the GUI thread.
namespace ImageLoader {

// Sets up the cache folder, empties it when the last emptying is 12 hours or more
// ago (or lies in the future) and reads the cache index. Called once at start-up.
void init();

// The live request for the address, or a new one registered for it. Throws
// std::runtime_error "Please call init()" before init. The registry owns the request
// and may delete it once it has delivered its picture: call into() at once and do not
// keep the pointer.
DownloadItem* load(std::string url);

// Gives up every running download and waits for its worker, which ends at once
// however slowly its server answers. Called once at exit while the process is
// whole: a download still running when the statics go would use what the HTTP
// library keeps in statics of its own.
void shutdown();

// The process-wide options that new requests copy.
ImageLoaderOptions& options();

} // namespace ImageLoader
