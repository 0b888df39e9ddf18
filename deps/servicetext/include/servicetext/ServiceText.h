#pragma once

#include <cstddef>
#include <string>

// Texts from the service can be of any length and of any make: a name of 16 MiB went
// whole into window titles, combo boxes, models and every copy of a record on the GUI
// thread, and a letter carrying 3000 accents took seconds to lay out, as did one whose
// accents each stood behind an invisible character (a word joiner, a soft hyphen),
// which the layout drops and whose accents it stacks on the letter all the same. So
// every string an answer brings is bounded where the answer is read, whatever member
// it comes in, by what it costs to lay out, per character as drawn: a grapheme cluster
// of Unicode's text segmentation, in which every character drawn as nothing (default
// ignorable or a format character) belongs to the cluster before it:
// - a character as drawn keeps at most kMarksPerCharacter combining marks (the most
//   any writing stacks on one letter) and kCodePointsPerCharacter code points in all
//   (the longest emoji sequences, a family with skin tones, take 11; a run of Hangul
//   jamo, of prepended marks or of emoji joined by zero width joiners is one
//   cluster however long); the code points after them are dropped;
// - a string of at most kServiceTextLimit characters (UTF-16 units, as the widgets
//   count them) stays as it is: no catalogue text comes near;
// - a longer one, or one that lost code points, that reads as an address (a scheme followed
//   by "://", or a path on the service beginning with "/") is refused: it reads as
//   empty, which every user of an address takes as no address. A changed address
//   would name another file;
// - any other longer one keeps its start, cut before a character as drawn that would
//   not fit whole, followed by "…". A cut id, number or file name ends in "…"
//   and so names nothing the service or the disk has.
// Invalid UTF-8 in a changed text becomes U+FFFD. Any thread; no failure; no Qt, so
// that the library database reads its stored rows with the same bound.
namespace servicetext {

// As many characters as any widget of the program lays out (widgetkit's kShownTextLimit).
inline constexpr std::size_t kServiceTextLimit = 4096;

// Combining marks kept on one character (Vietnamese stacks two, Tibetan and the Indic
// scripts a few more).
inline constexpr std::size_t kMarksPerCharacter = 4;

// Code points kept in one character as drawn, its marks and invisible characters
// included.
inline constexpr std::size_t kCodePointsPerCharacter = 16;

std::string bounded(const std::string& text);

} // namespace servicetext
