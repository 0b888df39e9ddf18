#pragma once

#include <string>

// True when the .reg file (UTF-16 with its byte-order mark, as regedit exports,
// or 8-bit text) names at least one key and every key it adds or deletes lies
// under HKEY_CURRENT_USER\Software. False for a file that cannot be read.
bool regKeysLieUnderUserSoftware(const std::wstring& regFile);
