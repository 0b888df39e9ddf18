#pragma once

#include <QString>

#include <functional>
#include <utility>

// A loader run by LoadingWidget off the GUI thread: it returns a result code and
// a message. 200 means loaded, 272 offline; any other code is a failure whose
// message is shown.
using CbTask = std::function<std::pair<int, QString>()>;

inline constexpr int kLoadedCode = 200;
inline constexpr int kOfflineCode = 272;
// What LoadingWidget records for a loader that threw.
inline constexpr int kFailedCode = -1;
