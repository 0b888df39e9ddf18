#pragma once

#include <cstdint>
#include <string>

namespace pixmill {

// The user's own cache folder for pictures: "QtPixmillCaches" under $XDG_CACHE_HOME
// (else ~/.cache), so no other user can read or plant files in it.
std::wstring cacheFolderPath();

// Makes the folder and its parents and restricts it to its owner (mode 0700).
bool prepareCacheFolder(const std::wstring& dir);

// Empties the folder when more than 43200 seconds have passed since the time in its
// stamp file "QtPixmill.json" (a missing, empty or unreadable stamp counts as 0, a
// stamp in the future as due), then writes `now` as the new stamp. True when emptied.
bool emptyWhenDue(const std::wstring& dir, std::uint64_t now);

} // namespace pixmill
