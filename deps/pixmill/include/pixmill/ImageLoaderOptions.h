#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <string>

class DownloadItem;

// The loader's process-wide settings; every request takes its own copy when it is made.
struct ImageLoaderOptions {
    // The cache folder; empty until ImageLoader::init has run.
    std::wstring cacheDir;
    // A picture handed to the callbacks while a download starts (empty: none).
    std::wstring placeholderImage;
    // A picture handed to the callbacks when a download fails (empty: none).
    std::wstring errorImage;
    // Called on the fetching thread when a download fails, with the request and a reason.
    std::function<void(const DownloadItem&, QString)> onError;
    // The longest a download may take from its start to its end, however slowly the
    // server answers.
    std::chrono::seconds requestDeadline{30};
};
