#include "widgetkit/BoundedText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

QString boundedText(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // The finder reads the whole string it is given: it gets the part up to the cut
    // only, not a megabyte.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.left(limit + 1));
    graphemes.setPosition(limit);
    const qsizetype cut = graphemes.isAtBoundary() ? limit : graphemes.toPreviousBoundary();
    return text.left(std::max<qsizetype>(cut, 0)) + QChar(0x2026);
}
