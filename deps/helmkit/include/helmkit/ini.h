#pragma once

#include <string>
#include <vector>

// INI files in UTF-8 with private-profile rules: sections and keys match without
// regard to letter case, values are trimmed, the first matching section and key
// win, keys before the first header belong to the section "", and lines the
// reader does not know are kept as they are. Only a regular file of up to 4 MiB is
// read (helmkit/input_file.h): anything else reads as a missing file, and is never
// rewritten.
namespace helmkit {

// Why the file cannot be read, for a log line ("Is a directory", "Permission
// denied"); empty when it can, or when it is not there.
std::string iniReadFailure(const std::wstring& file);

// The key's value cut to 259 characters, or def when the file, section or key is missing.
std::wstring iniReadString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& def, const std::wstring& file);

// The key's leading decimal number ("7 apples" gives 7); def when the value has no
// leading number or it lies outside the 32-bit signed range.
int iniReadInt(const std::wstring& section, const std::wstring& key, int def,
               const std::wstring& file);

// Sets the key, creating the file and section when missing. The file is rewritten
// through a temporary file and a rename, keeping its mode (0600 for a new file),
// with writes serialised across the process. False when the file cannot be
// written, and when the text would change the file's structure: a line break or
// NUL anywhere, a ']' in the section, an empty key, a key with '=' or one that
// starts with '['.
bool iniWriteString(const std::wstring& section, const std::wstring& key,
                    const std::wstring& value, const std::wstring& file);

struct IniEntry {
    std::wstring section;
    std::wstring key;
    std::wstring value;
};

// Sets the keys in their order as iniWriteString does one after another, with a
// single rewrite of the file. An entry that cannot be stored is left out; false when
// any was left out or the file cannot be written.
bool iniWriteStrings(const std::vector<IniEntry>& entries, const std::wstring& file);

// Writes the value in decimal as iniWriteString does; the outcome is not reported.
void iniWriteInt(const std::wstring& section, const std::wstring& key, int value,
                 const std::wstring& file);

} // namespace helmkit
