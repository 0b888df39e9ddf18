#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

// Text laid out on lines of a width in pixels, for the widgets that paint it themselves.

// The lines the text takes wrapped to `width` in `font`: at word boundaries, anywhere
// where a line has none (a path, a Chinese sentence); each without blanks at its ends.
QStringList wrappedLines(const QString& text, const QFont& font, int width);

// The lines shown in room for `most` of them: all when they fit; otherwise the first
// ones, and the last line holds the rest cut with "…". A single line wider than
// `width` is cut too.
QStringList fittedLines(const QStringList& lines, const QFontMetrics& metrics, int width, int most);
