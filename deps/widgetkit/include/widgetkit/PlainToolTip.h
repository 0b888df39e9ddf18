#pragma once

#include <QString>

// Qt shows a tool tip as rich text whenever its text looks like markup
// (Qt::mightBeRichText), so a name from the service or the user such as
// "<b>X</b><img src=...>" would be drawn bold and have its picture read.
//
// The tool tip that shows exactly the characters of text, up to what a tool tip
// holds (kToolTipTextLimit, BoundedText.h): the text itself when Qt takes it for
// plain text and it has at most kToolTipLineLength characters, else the text (cut
// with "…") escaped inside a paragraph that keeps its line breaks and blanks and
// wraps where it is too wide, with invisible break opportunities in long runs that
// have none (BreakableText.h). Qt shows a plain text tool tip on one line however
// long it is.
inline constexpr qsizetype kToolTipLineLength = 32;
QString plainToolTip(const QString& text);
