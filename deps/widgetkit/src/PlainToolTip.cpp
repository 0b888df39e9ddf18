#include "widgetkit/PlainToolTip.h"

#include "widgetkit/BoundedText.h"

#include <QTextDocument>

QString plainToolTip(const QString& text)
{
    const QString shown = boundedText(text, kToolTipTextLimit);
    // A cut text is a long one: as rich text the tool tip wraps it instead of showing
    // one line wider than the screen.
    const bool cut = shown.size() != text.size();
    if (!cut && !Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + shown.toHtmlEscaped() + QStringLiteral("</p>");
}
