#pragma once

#include "utils/web/BaseUrls.h"

#include <optional>
#include <string>

// The library keeps whole addresses made from the service's base addresses: the
// download list's pictures (DownloadTask.ico, the image host), the covers the
// catalogue gave as whole addresses (Game.icon, the image host) and the emulators'
// archives (Emulator.download_url, from the service host's emulator list). When the
// configured base addresses change (the demo service on other ports, a build pointed
// at another service), those made for the old ones must follow, or the program keeps
// asking a service that is no longer there.
//
// GUI thread, at start-up once the library is open and before anything reads it.

// The address moved from the old base onto the new one: an http or https address
// whose scheme, host and port are the old base's (compared without case, a port not
// written taken as the scheme's) gets the new base in front of its path, query and
// fragment, which are kept as written. Empty for an address of any other host, or
// one that is no http or https address.
std::optional<std::string> movedAddress(const std::string& address, const std::string& oldBase,
                                        const std::string& newBase);

// How many stored addresses moveStoredAddresses changed, by kind.
struct StoredAddressMove {
    int downloadPictures = 0;
    int gameCovers = 0;
    int emulatorArchives = 0;
    // With the old base addresses unknown: archive addresses emptied.
    int emulatorArchivesDropped = 0;
};

// In one transaction, every stored address on an old base (from) moves onto the new
// base of its kind (to): the pictures and covers with the image host, the archives
// with the service host; addresses of other hosts stay. Without the old base
// addresses (a library of a build that did not record them) nothing can be moved:
// the archive addresses that are not on the new service host are emptied instead, so
// that no download goes to a service that may be gone; the emulator list, fetched at
// each start, gives them back (EmulatorUtil::checkDownloadAddress tells the user
// meanwhile). A row whose other columns cannot be read moves too. Storage errors
// propagate (std::system_error) with nothing changed.
StoredAddressMove moveStoredAddresses(const std::optional<BaseUrls>& from, const BaseUrls& to);
