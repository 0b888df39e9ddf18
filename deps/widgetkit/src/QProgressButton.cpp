/*
 * Draws a push button that fills from the left with a progress colour while its progress lies
 * strictly between 0 and 100, and draws it as a plain button otherwise. setProgress stores the
 * value and emits progressChange, which reaches onProgressChanged through a queued connection.
 * Only that slot sets the value painted and schedules the repaint, so the drawing lags until the
 * event loop delivers the signal. The label is drawn twice, each copy clipped to one fill, in a
 * colour chosen to stay legible on that fill.
 */
#include "widgetkit/QProgressButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace {

double luminance(const QColor& color)
{
    // Linearises each sRGB channel before weighting, so luminance runs from 0 for black to 1 for
    // white.
    auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The ratio of the lighter to the darker, each raised by 0.05, runs from 1 for equal colours
    // up to 21 for black on white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text colour for a label over fill: the preferred one while it stays legible
// (4.5:1), else black or white, whichever stands out more.
QColor legibleOn(const QColor& fill, const QColor& preferred)
{
    if (contrast(preferred, fill) >= 4.5)
        return preferred;
    return contrast(Qt::black, fill) >= contrast(Qt::white, fill) ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace

QProgressButton::QProgressButton(QWidget* parent)
    : QPushButton(parent)
{
    connect(this, &QProgressButton::progressChange, this, &QProgressButton::onProgressChanged, Qt::QueuedConnection);
}

void QProgressButton::setProgress(float percent)
{
    // Written as a negated equality so that a NaN on either side counts as a change.
    if (!(percent == progress_)) {
        progress_ = percent;
        emit progressChange(progress_);
    }
}

void QProgressButton::onProgressChanged(float progress)
{
    shownProgress_ = progress;
    update();
}

void QProgressButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QStyleOptionButton option;
    initStyleOption(&option);
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    // NaN fails both comparisons, so it too gets the plain label.
    if (!(shownProgress_ > 0 && shownProgress_ < 100)) {
        style()->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, this);
        return;
    }

    const QRect inner = rect().adjusted(1, 1, -1, -1);
    QPainterPath outline;
    outline.addRoundedRect(inner, 4, 4, Qt::AbsoluteSize);
    painter.setClipPath(outline);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), backgroundColor_);

    if (option.state & QStyle::State_Sunken)
        painter.setOpacity(0.7);
    else if (option.state & QStyle::State_MouseOver)
        painter.setOpacity(0.6);
    // This is a negative amount taken off the right edge: with 200 px inside and 25 percent, (25 -
    // 100) * 200 / 100 = -150 leaves the left 50 px filled.
    const int shrink = static_cast<int>((shownProgress_ - 100) * static_cast<float>(inner.width()) / 100);
    painter.fillRect(inner.adjusted(0, 0, shrink, 0), progressColor_);

    painter.setOpacity(1.0);
    // The label in a colour that stays legible on each of the two fills under it.
    const QRect filled = inner.adjusted(0, 0, shrink, 0);
    const QColor text = option.palette.color(QPalette::ButtonText);
    drawLabel(painter, option, QRegion(rect()).subtracted(filled), legibleOn(backgroundColor_, text));
    drawLabel(painter, option, filled, legibleOn(progressColor_, text));
}

void QProgressButton::drawLabel(QPainter& painter, const QStyleOptionButton& option, const QRegion& area,
                                const QColor& color)
{
    // Saved and restored so that the intersected clip lasts for this one label only.
    painter.save();
    painter.setClipRegion(area, Qt::IntersectClip);
    QStyleOptionButton label(option);
    label.palette.setColor(QPalette::ButtonText, color);
    style()->drawControl(QStyle::CE_PushButtonLabel, &label, &painter, this);
    painter.restore();
}
