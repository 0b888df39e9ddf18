#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Reading the text form of a Wine registry hive (system.reg, user.reg):
//
//   WINE REGISTRY Version 2
//   #arch=win64
//   [Software\\Vendor\\Program] 1700000000
//   "Name"="text with \\ and \" escaped"
//   @="the default value"
//   "Path"=str(2):"%ProgramFiles%\\Program"
//   "Size"=dword:00001234
//   "Data"=hex:01,02,03     (long lists go on over lines ending in a backslash)
//
// and of the files that Wine's regedit exports ("regedit /e"): UTF-16LE with a
// byte-order mark, "Windows Registry Editor Version 5.00", key lines naming their
// root ("[HKEY_LOCAL_MACHINE\Software\Vendor]", without escapes), values as in a
// hive but without the str(n): form (expandable text comes as hex(2):).
//
// Key and value names are compared without regard to ASCII letter case.
//
// Nothing of a hive's text is decoded before its size is known: a key line or a value
// (its name, its data and the lines its data goes on over) longer than kMaxValueBytes
// as the file writes it is not decoded at all. The largest value the program reads
// (510 bytes of text) takes a few KiB however it is written, while decoding and
// keeping a line cost some 30 bytes of memory for each of its bytes. Nor are more than
// kMaxKeptBytes of key lines and values kept for the keys read (a prefix's uninstall
// key holds some hundreds of entries of a few hundred bytes): a file past that reads
// as one that cannot be read. Every line read looks for the program's quit
// (ChildWaitsEnded), which ends the reading.
namespace helmkit::detail {

inline constexpr std::size_t kMaxValueBytes = 8192;
inline constexpr std::size_t kMaxKeptBytes = std::size_t(2) << 20;

class HiveLines;

struct RegistryValue {
    unsigned type = 0;               // the Windows value type (1 text, 2 expandable text, 4 dword, ...)
    std::vector<unsigned char> data; // as the registry holds it: text is UTF-16LE with its NUL
    // Written longer than any value the program reads (kMaxValueBytes): its data is
    // not decoded and stays empty.
    bool overlong = false;
};

class RegistryHive {
public:
    // Reads the hive file once, and for each of `roots` (key paths separated by '\')
    // gives the hive of the keys at or below it, with the values named `valueName`
    // only when it is given (a hive holds many values that a lookup does not need).
    // Only a regular file of a sane size is read (see helmkit/input_file.h). Empty when
    // the file cannot be read; then, unless it is missing, `failure` (when given) says
    // which file and why.
    static std::optional<std::vector<RegistryHive>> loadEach(const std::string& file,
                                                             const std::vector<std::wstring>& roots,
                                                             const std::optional<std::wstring>& valueName,
                                                             std::string* failure = nullptr);

    // Reads an exported file in the same way; its keys lie under `rootName`
    // ("HKEY_LOCAL_MACHINE"), which is left out of their paths, and keys under
    // other roots are skipped. Empty when the file cannot be read or holds too much.
    static std::optional<RegistryHive> loadExport(const std::string& file, const std::wstring& rootName,
                                                  const std::vector<std::wstring>& roots);

    // Whether the hive file is that of a 64-bit prefix, read from its header only.
    // Empty when the file cannot be read.
    static std::optional<bool> isWin64File(const std::string& file);

    // True when the key is in the hive, also when only keys below it are listed.
    bool hasKey(const std::wstring& path) const;

    // The names of the key's direct subkeys, in the order of the file.
    std::vector<std::wstring> subkeys(const std::wstring& path) const;

    // The value of the key; an empty name is the key's default value.
    const RegistryValue* value(const std::wstring& path, const std::wstring& name) const;

private:
    struct Key {
        std::wstring path; // as the file writes it, letter case kept
        std::map<std::wstring, RegistryValue> values;
    };

    // Both file forms; an empty rootName reads a Wine hive. Nothing when the keys read
    // would keep more than kMaxKeptBytes of lines.
    static std::optional<RegistryHive> parse(HiveLines& lines, const std::wstring& rootName,
                                             const std::vector<std::wstring>& roots,
                                             const std::optional<std::wstring>& valueName = std::nullopt);
    Key& addKey(const std::wstring& path);

    std::map<std::wstring, Key> keys_;    // by lower-case path
    std::vector<std::wstring> order_;     // lower-case paths in the order of the file
};

// The text of a value's data read as UTF-16LE, up to its first NUL.
std::wstring registryText(const std::vector<unsigned char>& data);

} // namespace helmkit::detail
