#include "widgetkit/PlainToolTip.h"

#include "widgetkit/BoundedText.h"
#include "widgetkit/BreakableText.h"

#include <QTextDocument>

QString plainToolTip(const QString& text)
{
    // Qt wraps a tool tip only when it shows it as rich text: a text longer than a
    // short line goes into a paragraph that wraps, also inside a long run of
    // characters without a break (a name with no blanks), in any language.
    if (text.size() <= kToolTipLineLength && !Qt::mightBeRichText(text))
        return text;
    const QString shown = breakableText(boundedText(text, kToolTipTextLimit));
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + shown.toHtmlEscaped() + QStringLiteral("</p>");
}
