#pragma once

#include <cstddef>
#include <string>

// Texts from the service can be of any length and of any make: a name of 16 MiB went
// whole into window titles, combo boxes, models and every copy of a record on the GUI
// thread, and a letter carrying 3000 accents took seconds to lay out. So every string
// an answer brings is bounded where the answer is read, whatever member it comes in,
// by what it costs to lay out:
// - a character keeps at most kMarksPerCharacter combining marks (the most any
//   writing stacks on one letter); the marks after them are dropped;
// - a string of at most kServiceTextLimit characters (UTF-16 units, as the widgets
//   count them) stays as it is: no catalogue text comes near;
// - a longer one, or one that lost marks, that reads as an address (a scheme followed
//   by "://", or a path on the service beginning with "/") is refused: it reads as
//   empty, which every user of an address takes as no address. A changed address
//   would name another file;
// - any other longer one keeps its start, cut before a character that would not fit
//   whole with its marks, followed by "…". A cut id, number or file name ends in "…"
//   and so names nothing the service or the disk has.
// Invalid UTF-8 in a changed text becomes U+FFFD. Any thread; no failure; no Qt, so
// that the library database reads its stored rows with the same bound.
namespace servicetext {

// As many characters as any widget of the program lays out (widgetkit's kShownTextLimit).
inline constexpr std::size_t kServiceTextLimit = 4096;

// Combining marks kept on one character (Vietnamese stacks two, Tibetan and the Indic
// scripts a few more).
inline constexpr std::size_t kMarksPerCharacter = 4;

std::string bounded(const std::string& text);

} // namespace servicetext
