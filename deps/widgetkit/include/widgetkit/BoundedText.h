#pragma once

#include <QString>

// Texts from outside the program (the web service's names, descriptions and
// contacts, its error messages, names in the library) can be of any length, and Qt
// lays out a text whole: a megabyte of it holds the GUI thread for many seconds. A
// widget that shows such a text lays out at most its start, as much as any label,
// text box or tool tip of the program can show; the value itself stays whole
// wherever it is kept or used as data.
//
// The most characters a widget lays out: more than a screen of the program's text.
inline constexpr qsizetype kShownTextLimit = 4096;
// The most characters a tool tip holds: about a dozen wrapped lines.
inline constexpr qsizetype kToolTipTextLimit = 1024;

// The text itself when it has at most `limit` characters; else its start, cut between
// two characters the user sees (never inside a surrogate pair or before a combining
// mark) at or before `limit`, followed by "…". Any thread.
QString boundedText(const QString& text, qsizetype limit = kShownTextLimit);
