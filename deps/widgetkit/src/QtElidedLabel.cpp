/*
 * A QLabel that paints its plain text itself, cutting it to the lines and width it has and ending
 * the cut part with an ellipsis, and that shows the whole text as a tooltip only when something
 * was cut. linesFor splits the text: one simplified line without word wrap, or lines wrapped to a
 * width with each paragraph starting a new line. shownLines caps those lines at what the area's
 * height holds, paintEvent draws them, and isElided reports whether that cap, the width or
 * boundedText shortened anything. The size hints and heightForWidth share textArea and the frame
 * measures, so the size the layout grants matches what paintEvent fills.
 */
#include "widgetkit/QtElidedLabel.h"

#include "widgetkit/BoundedText.h"
#include "widgetkit/PlainToolTip.h"
#include "widgetkit/WrappedLines.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace {

// minimumSizeHint keeps room for this many characters plus an ellipsis, or for the whole text when
// it is no longer.
constexpr int kLeastCharacters = 6;      // the characters a label shows at least
// sizeHint caps its width at this many average character widths; at 7 px per character that is 560
// px plus the frame.
constexpr int kPreferredCharacters = 80; // the most width a label would like

} // namespace

QtElidedLabel::QtElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    // Plain text only, because paintEvent draws raw lines and the widths are measured on raw
    // characters.
    setTextFormat(Qt::PlainText);
}

QRect QtElidedLabel::textArea() const
{
    // The contents rect, inside the frame, shrunk by margin() on every side; a 100x30 contents
    // rect with margin 2 gives 96x26.
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

int QtElidedLabel::frameWidth() const
{
    // Everything in the width that is not text (frame plus both margins), which the size hints add
    // back to a text width.
    return width() - textArea().width();
}

int QtElidedLabel::frameHeight() const
{
    return height() - textArea().height();
}

int QtElidedLabel::oneLineHeight() const
{
    // One text line plus the vertical frame and margins.
    return fontMetrics().height() + frameHeight();
}

QString QtElidedLabel::laidOutText() const
{
    return boundedText(text());
}

QStringList QtElidedLabel::linesFor(int width) const
{
    // simplified() turns newlines and runs of whitespace into single spaces, so the text stays one
    // line.
    if (!wordWrap())
        return {laidOutText().simplified()};
    QString paragraphs = laidOutText();
    // Each paragraph then starts a new line in the text layout.
    paragraphs.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return wrappedLines(paragraphs, font(), width);
}

QStringList QtElidedLabel::shownLines(const QRect& area) const
{
    // Whole lines the height holds, at least one so that a short label still shows a line; 40 px
    // at 15 px spacing gives 2.
    const int room = std::max(1, area.height() / fontMetrics().lineSpacing());
    // fittedLines folds any surplus lines into the last one it keeps and elides it.
    return fittedLines(linesFor(area.width()), fontMetrics(), area.width(), room);
}

bool QtElidedLabel::isElided() const
{
    const QRect area = textArea();
    const QStringList lines = linesFor(area.width());
    const int room = std::max(1, area.height() / fontMetrics().lineSpacing());
    // value(0) gives an empty string for an empty list. A text that boundedText shortened also
    // counts as cut.
    return lines.size() > room || fontMetrics().horizontalAdvance(lines.value(0)) > area.width()
        || laidOutText().size() != text().size();
}

QSize QtElidedLabel::minimumSizeHint() const
{
    // Room for the first few characters and "…", or for the whole of a short text.
    const QString line = boundedText(text(), kLeastCharacters + 1).simplified();
    // With kLeastCharacters 6, "Document name" becomes "Docume…" and "Notes" stays whole; the
    // bound of 7 characters lets the length show whether more follows.
    const QString shortest = line.size() <= kLeastCharacters ? line : line.left(kLeastCharacters) + QChar(0x2026);
    const int least = fontMetrics().horizontalAdvance(shortest) + frameWidth();
    if (wordWrap())
        return {least, fontMetrics().height() + frameWidth()};
    return {least, oneLineHeight()};
}

QSize QtElidedLabel::sizeHint() const
{
    // Room for the whole text, but no more than a comfortable line: a longer text is cut
    // or wrapped rather than making the window ask for more than the screen has.
    const int comfortable = fontMetrics().averageCharWidth() * kPreferredCharacters + frameWidth();
    // The text's own width, or the comfortable width when that is less: a 300 px text with a 560
    // px cap asks for 300 plus the frame.
    const int width = std::min(fontMetrics().horizontalAdvance(laidOutText().simplified()) + frameWidth(), comfortable);
    if (!wordWrap())
        return {width, oneLineHeight()};
    // A wrapping label asks for the height its lines need at that width.
    return {width, heightForWidth(width)};
}

int QtElidedLabel::heightForWidth(int width) const
{
    if (!wordWrap())
        return oneLineHeight();
    // The given width is the widget's, so the frame is taken off to get the text's width; an empty
    // text still keeps one line's height.
    const int lines = std::max<int>(1, linesFor(width - frameWidth()).size());
    return lines * fontMetrics().lineSpacing() + frameWidth();
}

bool QtElidedLabel::event(QEvent* event)
{
    // Only when the label has no tooltip of its own.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (isElided()) {
            // The full, uncut text.
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plainToolTip(text()), this);
        } else {
            // Hides a tooltip left over from when the text was still cut.
            QToolTip::hideText();
        }
        // Marks the event handled, so QLabel does not show a tooltip of its own.
        return true;
    }
    return QLabel::event(event);
}

void QtElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // QFrame's frame first; the text goes on top of it.
    drawFrame(&painter);
    const QRect area = textArea();
    const QStringList lines = shownLines(area);
    const int lineSpacing = fontMetrics().lineSpacing();
    // visualAlignment turns leading and trailing into left and right for the layout direction;
    // only the horizontal bits are kept, since the vertical placement is done below.
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    // The block of lines sits in the area as the label's vertical alignment says.
    const int blockHeight = static_cast<int>(lines.size()) * lineSpacing;
    // Top alignment. For the bottom, area.bottom() + 1 is the row below the area. Centred with 40
    // px height and two 15 px lines, top is area.top() + 5.
    int top = area.top();
    if (alignment() & Qt::AlignBottom)
        top = area.bottom() + 1 - blockHeight;
    else if (!(alignment() & Qt::AlignTop))
        top = area.top() + (area.height() - blockHeight) / 2;
    for (const QString& line : lines) {
        // Each line gets its own strip one line spacing high, with the text centred vertically in
        // it.
        const QRect lineArea(area.left(), top, area.width(), lineSpacing);
        style()->drawItemText(&painter, lineArea, static_cast<int>(horizontal | Qt::AlignVCenter), palette(),
                              isEnabled(), line, foregroundRole());
        top += lineSpacing;
    }
}
