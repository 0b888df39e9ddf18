#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The JSON values the library keeps in its columns, read back within bounds. A row
// of the file may have been written by anything (another program, a damaged disk, a
// hand): a value is measured before it costs anything, so that no read holds its
// thread for seconds or takes hundreds of MiB, whatever a row holds. Any thread; no
// state.
namespace db::storage {

// More than any value the program writes: a file list of a game, the programs and
// modules of an emulator, its configuration items.
inline constexpr std::size_t kStoredJsonBytes = 4u << 20;
// More ROM files than any game has; a list is read one entry at a time, so a longer
// one is refused before its entries are all made.
inline constexpr std::size_t kStoredListEntries = 65536;
// Arrays and objects inside each other: the program's own values nest two deep.
inline constexpr int kStoredJsonDepth = 8;

// A list column's text as its strings: one JSON array of strings, of at most
// kStoredJsonBytes and kStoredListEntries. Anything else throws UnreadableValue
// saying why, as soon as it is met (a nested array at its first bracket); nothing is
// built for a text beyond the size.
std::vector<std::string> readStoredList(const std::string& text);

// A JSON text column as the code that parses it may take it: the stored text when it
// is one JSON value within kStoredJsonBytes and kStoredJsonDepth, else "[]" (no
// items), which every reader of such a column takes as nothing configured.
std::string boundedJsonText(const std::string& stored);

} // namespace db::storage
