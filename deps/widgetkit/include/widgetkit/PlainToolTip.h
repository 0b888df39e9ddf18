#pragma once

#include <QString>

// Qt shows a tool tip as rich text whenever its text looks like markup
// (Qt::mightBeRichText), so a name from the service or the user such as
// "<b>X</b><img src=...>" would be drawn bold and have its picture read.
//
// The tool tip that shows exactly the characters of text: the text itself when Qt
// takes it for plain text, else the text escaped inside a paragraph that keeps its
// line breaks and blanks.
QString plainToolTip(const QString& text);
