#pragma once

// The bound on the lists the apifox readers take from an answer.
//
// A real catalogue has tens of games in a home list, a page of a search, a few dozen
// emulators, modules, categories or advertisements; every list the program shows is
// built entry by entry on the GUI thread. A list of a hundred thousand entries froze
// the window for minutes and took gigabytes, so every list is cut at this bound, far
// above any real one, and the cut is logged (warn, once per list).

#include <cstddef>

namespace apifox {

inline constexpr std::size_t kMaxListEntries = 1000;

// How many of a list's `size` entries to read when `room` more fit (a list of its own
// has kMaxListEntries): all of them, or `room` when that is fewer, which is logged as
// a cut. Any thread.
std::size_t entriesToRead(std::size_t size, std::size_t room = kMaxListEntries);

} // namespace apifox
