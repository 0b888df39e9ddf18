#pragma once

#include <cstddef>
#include <string>

// Texts from the service can be of any length: a name of 16 MiB went whole into
// window titles, combo boxes, models and every copy of a record on the GUI thread.
// So every string an answer brings is bounded where the answer is read, whatever
// member it comes in:
// - a string of at most kServiceTextLimit characters (UTF-16 units, as the widgets
//   count them) stays as it is: no catalogue text comes near;
// - a longer one that reads as an address (a scheme followed by "://", or a path on
//   the service beginning with "/") is refused: it reads as empty, which every user
//   of an address takes as no address. A cut address would name another file;
// - any other longer one keeps its start, cut between two characters the user sees,
//   followed by "…". A cut id, number or file name ends in "…" and so names nothing
//   the service or the disk has.
// Invalid UTF-8 in a cut text becomes U+FFFD. Any thread; no failure.
namespace servicetext {

// As many characters as any widget of the program lays out (widgetkit's kShownTextLimit).
inline constexpr std::size_t kServiceTextLimit = 4096;

std::string bounded(const std::string& text);

} // namespace servicetext
