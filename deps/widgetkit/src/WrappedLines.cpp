/*
 * Two text helpers. wrappedLines breaks a text into lines that fit a width, and fittedLines caps a
 * list of lines at a count by merging the rest into the last one and eliding it to the width.
 */
#include "widgetkit/WrappedLines.h"

#include <QTextLayout>

#include <algorithm>

QStringList wrappedLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks at word boundaries, or inside a word that is wider than a line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // At least 1 px, so a zero or negative width still makes lines.
        line.setLineWidth(std::max(width, 1));
        // Drops the spaces left at each break.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QStringList fittedLines(const QStringList& lines, const QFontMetrics& metrics, int width, int most)
{
    // Always keeps at least one line.
    most = std::max(most, 1);
    if (lines.size() <= most) {
        // value(0) is empty for an empty list, which then comes back unchanged.
        const QString only = lines.value(0);
        // A single line that is too wide is elided, and several lines within the count come back
        // as they are.
        if (lines.size() == 1 && metrics.horizontalAdvance(only) > width)
            return {metrics.elidedText(only, Qt::ElideRight, width)};
        return lines;
    }
    QStringList shown = lines.mid(0, most - 1);
    const QString rest = QStringList(lines.mid(most - 1)).join(QLatin1Char(' '));
    shown << metrics.elidedText(rest, Qt::ElideRight, width);
    return shown;
}
