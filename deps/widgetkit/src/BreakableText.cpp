/*
 * Copies the text with a zero-width space (U+200B) put into each stretch between two line-break
 * opportunities that is longer than kLongestUnbrokenRun, so that line layout can break a long path
 * or word there.
 */
#include "widgetkit/BreakableText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

QString breakableText(const QString& text)
{
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype end = lines.toNextBoundary(); end != -1; end = lines.toNextBoundary()) {
        for (qsizetype at = start; at < end;) {
            qsizetype next = std::min(end, at + kLongestUnbrokenRun);
            // The cut moves one past a low surrogate so that a surrogate pair is never split; that
            // piece is then one character longer.
            if (next < end && text.at(next).isLowSurrogate())
                ++next;
            out += QStringView(text).mid(at, next - at);
            if (next < end)
                out += QChar(0x200B);
            at = next;
        }
        start = end;
    }
    return out;
}
