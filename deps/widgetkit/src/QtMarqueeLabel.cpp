/*
 * A QLabel that, once startRoll is called, scrolls a plain text line too wide for it from right to
 * left on a timer. checkRoll decides at each start and resize whether the text is wider than the
 * label, and starts the timer or switches rolling off. timerEvent moves offset_ one pixel per tick
 * and wraps it around. paintEvent draws the text shifted by offset_ while rolling and leaves
 * painting to QLabel otherwise. timerId_ is -1 when no timer runs.
 */
#include "widgetkit/QtMarqueeLabel.h"

#include <QPainter>
#include <QTextDocument>
#include <QTimerEvent>

namespace {

// How close to its end the text may scroll before it re-enters from the right.
constexpr int kTailRoom = 20;

} // namespace

QtMarqueeLabel::QtMarqueeLabel(QWidget* parent)
    : QLabel(parent)
{
    setMouseTracking(true);
}

QtMarqueeLabel::~QtMarqueeLabel()
{
    // Stops the timer before the widget goes away.
    killRollTimer();
}

void QtMarqueeLabel::startRoll()
{
    // Only plain text without a pixmap rolls.
    rolling_ = !Qt::mightBeRichText(text()) && pixmap().isNull();
    checkRoll();
}

void QtMarqueeLabel::stopRoll()
{
    rolling_ = false;
    killRollTimer();
}

void QtMarqueeLabel::checkRoll()
{
    if (rolling_) {
        textWidth_ = fontMetrics().horizontalAdvance(text());
        if (textWidth_ > width()) {
            // Each check starts the scroll over at offset 0, so a resize restarts it.
            offset_ = 0;
            separator_ = QStringLiteral(" ");
            separatorWidth_ = fontMetrics().horizontalAdvance(separator_);
            // Kills a running timer first, so a repeated check never leaves two timers.
            killRollTimer();
            // speed_ is the interval in milliseconds between one-pixel steps.
            timerId_ = startTimer(speed_, Qt::CoarseTimer);
            return;
        }
    }
    rolling_ = false;
    killRollTimer();
}

void QtMarqueeLabel::killRollTimer()
{
    if (timerId_ != -1) {
        killTimer(timerId_);
        timerId_ = -1;
    }
}

void QtMarqueeLabel::timerEvent(QTimerEvent* e)
{
    // Only this label's timer counts, and a hidden label's offset stands still.
    if (e->timerId() == timerId_ && isVisible()) {
        ++offset_;
        // Past the end, an offset of 1 - width() places the text's start at the right edge: with a
        // 200 px label, offset -199 puts it at x = 199.
        if (offset_ + kTailRoom > textWidth_ + separatorWidth_)
            offset_ = 1 - width();
        update();
    }
    QLabel::timerEvent(e);
}

void QtMarqueeLabel::paintEvent(QPaintEvent* e)
{
    if (!rolling_) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    QRect area = rect();
    // Moving the left edge by -offset_ shifts the text left, and a negative offset shifts it
    // right.
    area.setLeft(area.left() - offset_);
    painter.drawText(area, Qt::AlignVCenter, separator_ + text());
}

void QtMarqueeLabel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The label's new width decides whether rolling goes on.
    checkRoll();
}
