#pragma once

#include <QString>
#include <QStringView>

// Whether a text shows a reader anything: the one rule for a name, a description or a
// failure's words that must not be empty. A text is blank when it holds no character
// that is drawn on its own: spaces of every width (U+3000 included), line breaks and
// controls, the invisible format characters (U+200B, U+2060, U+00AD, U+FEFF and their
// kin), the fillers that are letters by class but draw nothing (U+115F, U+1160, U+3164,
// U+FFA0, U+2800), and combining marks, which show only on a character before them.
// Letters, digits, punctuation, symbols and private-use characters are drawn. Any
// thread.
bool isBlank(QStringView text);
