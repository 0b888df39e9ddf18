#pragma once

#include <QString>

// The text with an invisible break opportunity (a zero-width space) in every piece of
// more than kLongestUnbrokenRun characters inside which a line may not break, such as a
// long name from the service: a wrapping label or tool tip wraps such a piece instead
// of growing wider than the screen. Text that breaks anyway (words, paths, Chinese) is
// left as it is.
inline constexpr qsizetype kLongestUnbrokenRun = 24;
QString breakableText(const QString& text);
