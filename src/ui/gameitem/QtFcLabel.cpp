#include "ui/gameitem/QtFcLabel.h"

#include "utils/AppUtil2.h"
#include "utils/OvUtil.h"

#include <pixmill/ImageLoader.h>
#include <widgetkit/BoundedText.h>
#include <widgetkit/KeyboardFocus.h>

#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

constexpr int kRadius = 8;
// The badges' text size, and the smallest it shrinks to on a small cover; the room
// around a badge's text and between a badge and the cover's left and right edges.
constexpr int kTagPixels = 12;
constexpr int kLeastTagPixels = 9;
constexpr int kTagPadding = 4;
constexpr int kTagInset = 2;
// The notice's text size, the room above and below it on its band, and the least
// room between its text and the cover's left and right edges.
constexpr int kNoticePixels = 14;
constexpr int kNoticePadding = 6;
constexpr int kNoticeInset = 8;

// The badges along the bottom edge, left to right, each inside the cover: a name too
// wide for the room left is drawn smaller, down to kLeastTagPixels, then cut with "…".
void paintTags(QPainter& painter, const QStringList& tags, QSize cover)
{
    QFont font = painter.font();
    int x = kTagInset;
    for (const QString& tag : tags) {
        const int room = cover.width() - kTagInset - x - 2 * kTagPadding;
        if (room <= 0)
            break;
        int pixels = kTagPixels;
        font.setPixelSize(pixels);
        while (pixels > kLeastTagPixels && QFontMetrics(font).horizontalAdvance(tag) > room)
            font.setPixelSize(--pixels);
        const QFontMetrics metrics(font);
        const QString shown = metrics.elidedText(tag, Qt::ElideRight, room);
        const int tw = metrics.horizontalAdvance(shown);
        const int fh = metrics.height();
        const QRect badge(x, cover.height() - fh - 8, tw + 2 * kTagPadding, fh + 4);
        QLinearGradient gradient(badge.topLeft(), badge.bottomRight());
        gradient.setColorAt(0, QColor("#2552FF"));
        gradient.setColorAt(1, QColor("#C86DFF"));
        painter.setFont(font);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(badge, 4, 4);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, shown);
        x += badge.width() + 2;
    }
}

// The notice across the middle of the cover, on a wash that greys the whole
// picture: white on dark whatever the picture and the theme. A text too wide is cut
// with "…".
void paintNotice(QPainter& painter, const QString& text, QSize cover)
{
    painter.fillRect(QRect(QPoint(0, 0), cover), QColor(0, 0, 0, 140));
    QFont font = painter.font();
    font.setPixelSize(kNoticePixels);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int room = cover.width() - 2 * kNoticeInset;
    const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
    const QRect band(0, (cover.height() - metrics.height()) / 2 - kNoticePadding, cover.width(),
                     metrics.height() + 2 * kNoticePadding);
    painter.fillRect(band, QColor(0, 0, 0, 150));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, shown);
}

// The picture reduced (smoothly) to fit size when it is larger: covers arrive
// decoded at full size, and a page holds dozens of them.
QPixmap atMost(const QPixmap& picture, QSize limit, Qt::AspectRatioMode mode)
{
    if (picture.width() <= limit.width() && picture.height() <= limit.height())
        return picture;
    return picture.scaled(limit, mode, Qt::SmoothTransformation);
}

} // namespace

QtFcLabel::QtFcLabel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
}

void QtFcLabel::addTag(QString text)
{
    // A tag is service text (a platform's short name) that each paint lays out.
    tags.append(boundedText(text));
}

void QtFcLabel::setNotice(const QString& text)
{
    if (text == noticeText)
        return;
    noticeText = text;
    update();
}

void QtFcLabel::setPixmap(const QPixmap& newPixmap)
{
    pixmap = newPixmap;
    prepared = false;
    cache = QPixmap();
    update();
}

void QtFcLabel::setPreparedPixmap(const QPixmap& newPixmap)
{
    setPixmap(newPixmap);
    prepared = true;
}

void QtFcLabel::loadCover(const std::string& url)
{
    coverUrl = url;
    // The tile is laid out first, so that the cover is made at the size it is drawn.
    if (parentWidget() && parentWidget()->layout())
        parentWidget()->layout()->activate();
    requestCover();
}

void QtFcLabel::requestCover()
{
    const bool fixed = pixmapSize.isValid();
    coverSize = fixed ? pixmapSize : size();
    const pixmill::PictureShape shape{coverSize, devicePixelRatioF(), fixed ? kRadius : 0,
                                      fixed ? pixmill::Fit::Stretch : pixmill::Fit::Crop};
    QPointer<QtFcLabel> guard(this);
    const int request = ++coverRequest;
    ImageLoader::load(coverUrl)->into(shape, [guard, request](const QImage& cover) {
        if (guard && guard->coverRequest == request)
            guard->setPreparedPixmap(QPixmap::fromImage(cover));
    });
}

void QtFcLabel::setPixmapSize(QSize size)
{
    pixmapSize = size;
    cache = QPixmap();
    if (!coverUrl.empty())
        requestCover();
}

void QtFcLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!coverUrl.empty() && !pixmapSize.isValid() && size() != coverSize)
        requestCover();
}

void QtFcLabel::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QPainterPath clip;
    clip.addRoundedRect(rect(), kRadius, kRadius);
    if (!allCornersRounded) {
        clip.setFillRule(Qt::WindingFill);
        clip.addRect(0, h / 2, w, h / 2);
    }
    painter.setClipPath(clip);

    if (!pixmap.isNull()) {
        if (pixmapSize.isValid()) {
            const QRect target((w - pixmapSize.width()) / 2, (h - pixmapSize.height()) / 2, pixmapSize.width(),
                               pixmapSize.height());
            if (cache.isNull() && prepared) {
                cache = pixmap;
            } else if (cache.isNull()) {
                // The rounding draws the cover at twice its size; a larger one is
                // reduced to that once, as the rounding would do on every rebuild.
                pixmap = atMost(pixmap, pixmapSize * 2, Qt::KeepAspectRatio);
                cache = AppUtil2::roundedPixmap(pixmap, pixmapSize, kRadius);
            }
            painter.drawPixmap(target, cache);
        } else {
            if (cache.isNull() && prepared) {
                cache = pixmap;
            } else if (cache.isNull()) {
                cache = atMost(OvUtil::cropPixmap(size(), pixmap), size() * devicePixelRatioF(), Qt::IgnoreAspectRatio);
                pixmap = cache;
            }
            painter.drawPixmap(rect(), cache);
        }
    }
    if (!noticeText.isEmpty())
        paintNotice(painter, noticeText, size());
    paintTags(painter, tags, size());
    if (keyboardfocus::hasKeyboardFocus(this)) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(focusRing, 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
}

void QtFcLabel::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void QtFcLabel::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}
