#pragma once

#include <string>

// The rules the update check and the update dialog follow: how an offered version
// compares with the program's own, which addresses the update may come from, and
// how the downloaded installer is named and started.

// How an offered version stands to the program's own one.
enum class VersionCheck {
    Same,        // the very same text: nothing to offer
    Older,       // the first differing part is lower
    Newer,       // the first differing part is higher, or the parts are equal in value
    BadOffered,  // the offered text is not three parts separated by "."
    BadLocal,    // the program's own text is not three parts separated by "."
};

// Compares two versions of three "."-separated parts; each part counts as an unsigned
// decimal number, a part that is not one as 0.
VersionCheck compareVersions(const std::string& offered, const std::string& local);

// The address as it is fetched over verified TLS: "http://" at its start becomes
// "https://" (scheme letters in any case), nothing else changes; an https address stays
// as it is; any other address gives the empty text (refused).
std::string httpsAddress(const std::string& address);

// The name the installer at that address is stored under: the last segment of the
// address's path when that is a plain file name, else "OrvaneSetup.exe".
std::wstring installerFileName(const std::string& address);

// Starts the downloaded installer on its own, without arguments: a Windows program
// through Wine, any other file directly once its owner may execute it. False when it
// could not be started.
bool startInstaller(const std::wstring& path);
