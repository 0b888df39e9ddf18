/*
 * Shows a row of picture slides, one of them current, that advance on a single-shot timer and by
 * arrows, indicator bars, keys and clicks. Every change of slide goes through makeCurrent, which
 * emits changed, repaints and restarts the timer for the next autoplay step. Each paint first lays
 * the slides out by mode and stores each slide's place in its item's rect. Clicks and the cursor
 * then test against those rects. After setItems, the first timer tick shows the first slide, and
 * no slide or indicator is drawn before it.
 */
#include "widgetkit/QtCarousel.h"

#include "widgetkit/KeyboardFocus.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kFirstTickMs = 10;
constexpr int kArrowMargin = 64;   // the slide area's loss on each side with the arrows outside
constexpr int kIndicatorStrip = 16; // the slide area's loss at the bottom with the indicators below
constexpr int kArrowSize = 36;
constexpr int kArrowInset = 18;
constexpr int kStripShrink = 16;
constexpr int kBarPitch = 20;
constexpr int kBarWidth = 16;
constexpr int kBarHeight = 4;
constexpr int kBarBottom = 10;

} // namespace

QtCarousel::QtCarousel(QWidget* parent)
    : QWidget(parent)
    , timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QtCarousel::onTimeout);
    // Mouse tracking delivers move events with no button held, which the hover, indicator and
    // cursor handling needs.
    setMouseTracking(true);
}

QtCarousel::~QtCarousel()
{
    timer_->stop();
}

void QtCarousel::setCurrentIndex(int index)
{
    // The index is stored one below the wanted one because the next timer tick steps forward by
    // one, so setCurrentIndex(2) makes slide 2 current on that tick.
    currentIndex_ = index - 1;
}

void QtCarousel::setItemSize(QSize size)
{
    fixedItemSize_ = size;
    // The widget's height follows the item's, with 16 px more when the indicators sit outside the
    // slide area.
    setFixedHeight(size.height() + (indicatorPosition_ == Outside ? kIndicatorStrip : 0));
}

QSize QtCarousel::itemSize() const
{
    if (fixedItemSize_.isValid())
        return fixedItemSize_;
    if (hasCurrent())
        return items_[currentIndex_].rect.size();
    return slideArea().size();
}

void QtCarousel::setIndicatorPosition(int position)
{
    indicatorPosition_ = position;
    if (fixedItemSize_.isValid())
        setItemSize(fixedItemSize_);
}

void QtCarousel::setDimOpacity(float opacity)
{
    if (opacity >= 0.0f && opacity <= 1.0f)
        dimOpacity_ = opacity;
}

bool QtCarousel::hasCurrent() const
{
    return currentIndex_ >= 0 && currentIndex_ < items_.size();
}

void QtCarousel::makeCurrent(int index)
{
    firstTickPending_ = false;
    currentIndex_ = index;
    emit changed(index, items_[index].data);
    update();
    // The timer runs again only with autoplay on and at least two slides.
    if (autoPlay_ && items_.size() >= 2)
        timer_->start(interval_);
}

void QtCarousel::onTimeout()
{
    firstTickPending_ = false;
    if (items_.isEmpty())
        return;
    // Wraps from the last slide to 0; with no current slide (-1) this also yields 0.
    const int index = (currentIndex_ + 1) % items_.size();
    // Without looping, a step past the end clears the current slide and does not start the timer
    // again.
    if (currentIndex_ != -1 && index == 0 && !loop_) {
        // The last slide stays on screen until the next repaint draws the carousel blank.
        currentIndex_ = -1;
        return;
    }
    makeCurrent(index);
}

void QtCarousel::next()
{
    if (items_.isEmpty())
        return;
    makeCurrent(currentIndex_ + 1 >= items_.size() ? 0 : currentIndex_ + 1);
}

void QtCarousel::prev()
{
    if (items_.isEmpty())
        return;
    // Without a current slide a step back shows the last one, as it does from the first.
    const bool wraps = currentIndex_ <= 0 || currentIndex_ > items_.size();
    makeCurrent(wraps ? items_.size() - 1 : currentIndex_ - 1);
}

void QtCarousel::setItems(QList<BannerItem> items)
{
    items_.append(items);
    if (!items_.isEmpty())
        setFocusPolicy(Qt::StrongFocus);
    firstTickPending_ = true;
    // The first slide is shown by a short first tick, not by a paint, at the index setCurrentIndex
    // prepared.
    timer_->start(kFirstTickMs);
}

void QtCarousel::clear()
{
    timer_->stop();
    firstTickPending_ = false;
    items_.clear();
    currentIndex_ = -1;
    // With no slides the widget takes no focus; setItems gives it back.
    setFocusPolicy(Qt::NoFocus);
    update();
}

QRect QtCarousel::slideArea() const
{
    QRect area = rect();
    // An 800 by 300 widget with both arrows and indicators outside lays slides in 672 by 284.
    if (arrowPosition_ == Outside)
        area.adjust(kArrowMargin, 0, -kArrowMargin, 0);
    if (indicatorPosition_ == Outside)
        area.adjust(0, 0, 0, -kIndicatorStrip);
    return area;
}

QRect QtCarousel::leftArrowRect() const
{
    // Centred in the height of the slide area, not of the widget, so indicators outside do not
    // push the arrows down.
    return QRect(kArrowInset, (slideArea().height() - kArrowSize) / 2, kArrowSize, kArrowSize);
}

QRect QtCarousel::rightArrowRect() const
{
    return QRect(width() - kArrowInset - kArrowSize, (slideArea().height() - kArrowSize) / 2, kArrowSize, kArrowSize);
}

bool QtCarousel::overArrow(const QPoint& pos) const
{
    return leftArrowRect().contains(pos) || rightArrowRect().contains(pos);
}

QRect QtCarousel::indicatorRect(int index) const
{
    // The bars span count * 20 - 4 px. With a 400 px width and 5 bars, first = (400 - 100 + 4) / 2
    // = 152, so the bars run from 152 to 248 around 200.
    const int first = (width() - kBarPitch * static_cast<int>(items_.size()) + 4) / 2;
    return QRect(first + kBarPitch * index, height() - kBarBottom, kBarWidth, kBarHeight);
}

QList<int> QtCarousel::placeSlides()
{
    // Every rect is reset first, so a slide not placed this time is neither drawn nor hit by a
    // click.
    for (BannerItem& item : items_)
        item.rect = QRect();
    if (!hasCurrent() || firstTickPending_)
        return {};

    const QRect area = slideArea();
    const int count = static_cast<int>(items_.size());
    const int current = currentIndex_;
    const int prev = current == 0 ? count - 1 : current - 1;
    const int next = (current + 1) % count;
    const int w = area.width();
    // The middle half of the slide area: with w = 800 it covers 200 to 600 past the area's left
    // edge.
    const QRect base(area.x() + w / 4, area.y(), w / 2, area.height());

    switch (mode_) {
    case Single:
        items_[current].rect = area;
        return {current};
    case Strip:
        // Fewer than three slides leave nothing placed in this mode.
        if (count < 3)
            return {};
        // The side slides are shifted a quarter width, so with w = 800 they cover 0 to 400 and 400
        // to 800, 16 px shorter at top and bottom. The current slide, last in the order, is drawn
        // over both.
        items_[prev].rect = base.translated(-w / 4, 0).adjusted(0, kStripShrink, 0, -kStripShrink);
        items_[next].rect = base.translated(w / 4, 0).adjusted(0, kStripShrink, 0, -kStripShrink);
        items_[current].rect = base;
        return {prev, next, current};
    case Cards:
        if (fixedItemSize_.isValid())
            return placeCards(area);
        if (count < 3)
            return {};
        // The side cards sit half a width plus spacing away, partly cut off by the slide area's
        // clip.
        items_[prev].rect = base.translated(-(spacing_ + w / 2), 0);
        items_[next].rect = base.translated(spacing_ + w / 2, 0);
        items_[current].rect = base;
        return {prev, next, current};
    default:
        return {};
    }
}

QList<int> QtCarousel::placeCards(const QRect& area)
{
    const int count = static_cast<int>(items_.size());
    const int c = fixedItemSize_.width();
    const QRect base(area.x() + area.width() / 2 - c / 2, area.y(), c, fixedItemSize_.height());
    const int areaEnd = area.x() + area.width();

    // Side pairs are capped by half the count and by half of maxVisible_, where -1 means no cap.
    int sides = count / 2;
    if (maxVisible_ != -1)
        sides = std::min(sides, maxVisible_ / 2);
    int k = 0;
    // A card cut off at the edge still counts. With area 0 to 1000, c = 200 and spacing 20,
    // base.x() = 400, and the tests pass at 620 and 840 but fail at 1060, so k = 2.
    while (k < sides && base.x() + c + spacing_ + k * (c + spacing_) <= areaEnd)
        ++k;

    int gap = spacing_;
    // Once every card fits, justified cards spread over the whole width. Three cards of 200 in
    // 1000 px give a gap of (1000 - 600) / 2 = 200, at 0, 400 and 800.
    if (alignment_ == Qt::AlignJustify && count >= 2 && 2 * k + 1 >= count) {
        gap = std::max((area.width() - count * c) / (count - 1), spacing_);
        k = (count - 1) / 2;
    }
    // With an even count, count / 2 cards on each side would put the slide opposite
    // the current one on both sides.
    k = std::min(k, (count - 1) / 2);

    const int current = currentIndex_;
    QList<int> order{current};
    // With maxVisible_ below 2 the pair layout is skipped and k is 0, leaving the current card
    // alone.
    if (count == 2 && (maxVisible_ == -1 || maxVisible_ >= 2)) {
        // Two slides: the other one on the right, the pair centred in the area.
        const int other = 1 - current;
        // With c = 200, gap 20 and base.x() = 400, the cards land at 290 and 510, spanning 290 to
        // 710 around 500.
        items_[current].rect = base.translated(-(c + gap) / 2, 0);
        items_[other].rect = items_[current].rect.translated(c + gap, 0);
        return order << other;
    }
    items_[current].rect = base;
    for (int j = 0; j < k; ++j) {
        const int shift = (j + 1) * (c + gap);
        // With 5 slides and current 0, two pairs place 1 and 2 on the right and 4 and 3 on the
        // left.
        const int right = (current + j + 1) % count;
        const int left = (current + count - j - 1) % count;
        items_[right].rect = base.translated(shift, 0);
        items_[left].rect = base.translated(-shift, 0);
        order << right << left;
    }
    return order;
}

void QtCarousel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QList<int> order = placeSlides();
    // Layout always runs and clears old rects, but slides and indicators are drawn only after the
    // first tick.
    if (hasCurrent() && !firstTickPending_) {
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        paintSlides(painter, order);
        paintIndicators(painter);
    }
    const bool arrowsShown = items_.isEmpty() || arrowMode_ == ArrowsAlways
        || (arrowMode_ == ArrowsOnHover && hovered_);
    if (arrowsShown)
        paintArrows(painter);
    if (keyboardfocus::hasKeyboardFocus(this))
        paintFocusRing(painter);
}

void QtCarousel::paintSlides(QPainter& painter, const QList<int>& order)
{
    painter.save();
    painter.setClipRect(slideArea());
    for (int index : order) {
        const BannerItem& item = items_[index];
        if (!item.rect.isValid())
            continue;
        // Each slide gets its own rounded clip inside the slide area.
        painter.save();
        painter.setOpacity(1.0);
        QPainterPath outline;
        outline.addRoundedRect(item.rect, radius_, radius_);
        if (radius_ > 0)
            painter.setClipPath(outline, Qt::IntersectClip);
        // A slide made for its card (at the screen's pixel ratio) is drawn as it is; any
        // other picture is scaled to the card first.
        if (item.pixmap.deviceIndependentSize().toSize() == item.rect.size())
            painter.drawPixmap(item.rect, item.pixmap);
        else
            painter.drawPixmap(item.rect.topLeft(),
                               item.pixmap.scaled(item.rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // A dim of 1.0 means none; any other value lays black at that opacity over each side
        // slide, inside its outline.
        if (dimOpacity_ != 1.0f && index != currentIndex_) {
            painter.setOpacity(dimOpacity_);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor("#000000"));
            painter.drawPath(outline);
        }
        painter.restore();
    }
    painter.restore();
}

void QtCarousel::paintIndicators(QPainter& painter)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(indicatorColor_);
    for (int i = 0; i < items_.size(); ++i) {
        painter.setOpacity(i == currentIndex_ ? 1.0 : 0.2);
        painter.drawRoundedRect(indicatorRect(i), 2, 2);
    }
    painter.restore();
}

void QtCarousel::paintArrows(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QRect& square : {leftArrowRect(), rightArrowRect()}) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor("#000000"));
        painter.setOpacity(hovered_ && square.contains(mousePos_) ? arrowHoverOpacity_ : arrowOpacity_);
        painter.drawEllipse(square);

        const QPointF c = QRectF(square).center();
        // The chevron's point lies 2 px left of centre for the left arrow and 2 px right for the
        // right one, with arms 4 px up and down.
        const qreal tip = square == leftArrowRect() ? -2 : 2;
        painter.setOpacity(1.0);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(c.x() + tip, c.y()), QPointF(c.x() - tip, c.y() - 4));
        painter.drawLine(QPointF(c.x() + tip, c.y()), QPointF(c.x() - tip, c.y() + 4));
    }
    painter.restore();
}

void QtCarousel::paintFocusRing(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(focusRing_, 2));
    painter.setClipRect(slideArea());
    // Around the slide shown, else, while its slides come, around their place.
    const bool slideShown = hasCurrent() && !firstTickPending_;
    const QRectF ring = QRectF(slideShown ? items_[currentIndex_].rect : slideArea()).adjusted(1, 1, -1, -1);
    painter.drawRoundedRect(ring, radius_, radius_);
    painter.restore();
}

void QtCarousel::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A release on either arrow steps the slides in every arrow mode but ArrowsNever.
    if (arrowMode_ != ArrowsNever && overArrow(pos)) {
        if (leftArrowRect().contains(pos))
            prev();
        else
            next();
        // Left ignored, so Qt passes the release on to the parent widget.
        event->ignore();
        return;
    }
    if (hasCurrent()) {
        // clicked is emitted for each slide whose rect holds the point.
        for (int i = 0; i < items_.size(); ++i) {
            if (items_[i].rect.contains(pos))
                emit clicked(i, items_[i].data);
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void QtCarousel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const bool wasOverArrow = overArrow(mousePos_);
    mousePos_ = pos;
    for (int i = 0; i < items_.size(); ++i) {
        // Moving over an indicator bar makes its slide current, emitting changed on each such
        // move.
        if (indicatorRect(i).contains(pos))
            makeCurrent(i);
    }

    if (arrowMode_ != ArrowsNever && overArrow(pos)) {
        update();
    } else {
        if (arrowMode_ != ArrowsNever && wasOverArrow)
            update(); // takes the hover shade off the arrow just left
        if (hasCurrent()) {
            // The hand cursor shows only when clicked has a receiver and the pointer is over a
            // placed slide.
            const bool clickable = isSignalConnected(QMetaMethod::fromSignal(&QtCarousel::clicked))
                && std::any_of(items_.cbegin(), items_.cend(), [&](const BannerItem& item) { return item.rect.contains(pos); });
            const Qt::CursorShape shape = clickable ? Qt::PointingHandCursor : Qt::ArrowCursor;
            if (cursor().shape() != shape)
                setCursor(shape);
        }
    }
    QWidget::mouseMoveEvent(event);
}

void QtCarousel::keyPressEvent(QKeyEvent* event)
{
    // Enter or Space, not auto-repeated, activates the current slide as a click would.
    if (keyboardfocus::isActivation(*event) && hasCurrent()) {
        emit clicked(currentIndex_, items_[currentIndex_].data);
        return;
    }
    QWidget::keyPressEvent(event);
}

void QtCarousel::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left)
        prev();
    else if (event->key() == Qt::Key_Right)
        next();
    QWidget::keyReleaseEvent(event);
}

void QtCarousel::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    // Hovering pauses the autoplay, never the first tick that shows the chosen slide.
    if (pauseOnHover_ && hasCurrent() && !firstTickPending_)
        timer_->stop();
    update();
    QWidget::enterEvent(event);
}

void QtCarousel::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void QtCarousel::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void QtCarousel::leaveEvent(QEvent* event)
{
    hovered_ = false;
    // Ends the pause that entering began, if autoplay is on and the timer is idle.
    if (autoPlay_ && !timer_->isActive())
        timer_->start(interval_);
    update();
    QWidget::leaveEvent(event);
}
