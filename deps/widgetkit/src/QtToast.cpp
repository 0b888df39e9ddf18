/*
 * Short-lived message bubbles shown inside a parent widget. The static show helpers create a toast
 * owned by the parent. showAnimated wraps a message too wide for the parent onto at most
 * kMostLines lines, takes a free row below other toasts from freeTop, and slides and fades the
 * toast in from above. It then waits duration_, plays the entrance backwards and deletes the
 * toast. paintEvent draws the rounded box, icon and text in the style that the type and theme
 * select. reserveTop stores on the parent a height that toasts start below.
 */
#include "widgetkit/QtToast.h"

#include "widgetkit/BoundedText.h"
#include "widgetkit/WrappedLines.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QIcon>
#include <QMap>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

#include <algorithm>

namespace {

constexpr int kTextPixelSize = 16;
constexpr int kExtraWidth = 72;  // 16 margin + 20 icon + 12 gap left of the text, 24 right of it
constexpr int kExtraHeight = 32; // 16 above and below the line
constexpr int kIconOffset = 16;
constexpr int kIconSize = 20;
constexpr int kTextShift = 24;
constexpr int kTextLeft = 48;   // where the lines of a wrapped message start: right of the icon
constexpr int kTextRight = 24;  // and how far from the right they end
constexpr int kSlideMs = 100;
constexpr int kTopMargin = 8;  // also the least room beside a toast as wide as its parent
constexpr int kGap = 8;        // between toasts shown at the same time
constexpr int kMostLines = 3;  // a message wider than its parent wraps onto at most these
// Dynamic property on the parent that holds the reserved height.
const char* const kReservedTop = "QtToast.reservedTop";

using StyleTable = QMap<int, QtToast::ToastStyle>;

const QString kInfoIcon = QStringLiteral(":/icon/ic_info_24px.svg");
const QString kSuccessIcon = QStringLiteral(":/icon/ic_success_24px.svg");
const QString kWarnIcon = QStringLiteral(":/icon/ic_warn_24px.svg");
const QString kErrorIcon = QStringLiteral(":/icon/ic_error_24px.svg");

const StyleTable kDarkStyles = {
    {QtToast::Info, {QColor("#2d2d2f"), QColor("#202121"), QColor("#909399"), kInfoIcon}},
    {QtToast::Success, {QColor("#25371c"), QColor("#1c2518"), QColor("#67c23a"), kSuccessIcon}},
    {QtToast::Warning, {QColor("#3e301c"), QColor("#292218"), QColor("#E6A23C"), kWarnIcon}},
    {QtToast::Error, {QColor("#412626"), QColor("#2b1d1d"), QColor("#f56c6c"), kErrorIcon}},
};

const StyleTable kLightStyles = {
    {QtToast::Info, {QColor("#EBEEF5"), QColor("#ffffff"), QColor("#707276"), kInfoIcon}},
    {QtToast::Success, {QColor("#EBEEF5"), QColor("#ffffff"), QColor("#3b7d1d"), kSuccessIcon}},
    {QtToast::Warning, {QColor("#EBEEF5"), QColor("#ffffff"), QColor("#9a5b00"), kWarnIcon}},
    {QtToast::Error, {QColor("#EBEEF5"), QColor("#ffffff"), QColor("#c93b3b"), kErrorIcon}},
};

} // namespace

// The icon bundle lives in this static library; registering it from here keeps the
// linker from dropping it. Q_INIT_RESOURCE must stand outside any namespace.
static void registerIcons()
{
    // A function-local static, so the bundle is registered once and its initialisation is
    // thread-safe.
    static const bool registered = [] {
        Q_INIT_RESOURCE(widgetkit);
        return true;
    }();
    Q_UNUSED(registered);
}

QtToast::QtToast(const QString& text, int type, int theme, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , shownText_(boundedText(text))
    , type_(type)
    , theme_(theme)
{
    registerIcons();
    setObjectName(QStringLiteral("QtToast"));
    const QFontMetrics metrics(textFont());
    // Sized for one line: a 200 px text makes the toast 272 px wide and the line height plus 32 px
    // high.
    resize(metrics.horizontalAdvance(shownText_) + kExtraWidth, metrics.height() + kExtraHeight);
}

QtToast::~QtToast() = default;

const QtToast::ToastStyle& QtToast::style(int type, int theme)
{
    // Theme 2 selects the dark styles, and any other value the light ones.
    const StyleTable& table = theme == 2 ? kDarkStyles : kLightStyles;
    const auto it = table.constFind(type);
    // An unknown type falls back to Info.
    return it != table.cend() ? *it : *table.constFind(Info);
}

QFont QtToast::textFont() const
{
    QFont f = font();
    // The text size is fixed in pixels, whatever the parent's font is.
    f.setPixelSize(kTextPixelSize);
    return f;
}

void QtToast::showInfo(QWidget* parent, const QString& text, int theme) { start(parent, text, Info, theme); }
void QtToast::showSuccess(QWidget* parent, const QString& text, int theme) { start(parent, text, Success, theme); }
void QtToast::showWarning(QWidget* parent, const QString& text, int theme) { start(parent, text, Warning, theme); }
void QtToast::showError(QWidget* parent, const QString& text, int theme) { start(parent, text, Error, theme); }

void QtToast::start(QWidget* parent, const QString& text, int type, int theme)
{
    (new QtToast(text, type, theme, parent))->showAnimated();
}

void QtToast::reserveTop(QWidget* parent, int height)
{
    // Read by freeTop when a toast is placed.
    parent->setProperty(kReservedTop, height);
}

void QtToast::showAnimated()
{
    show();

    const QFontMetrics metrics(textFont());
    const QWidget* parent = parentWidget();
    // Width left for text: a 400 px parent leaves 400 - 16 - 72 = 312 px.
    const int room = std::max(parent->width() - 2 * kTopMargin - kExtraWidth, 0);
    if (metrics.horizontalAdvance(shownText_) > room) {
        // Wraps to the room and folds lines past kMostLines into the last one, with an ellipsis.
        shownText_ = fittedLines(wrappedLines(shownText_, textFont(), room), metrics, room, kMostLines)
                         .join(QLatin1Char('\n'));
        const int lines = static_cast<int>(shownText_.count(QLatin1Char('\n'))) + 1;
        // room + kExtraWidth is the parent's width less kTopMargin on each side.
        resize(room + kExtraWidth, lines * metrics.lineSpacing() + kExtraHeight);
    }
    const int x = (parent->width() - width()) / 2;
    // Stored before any later toast calls freeTop, so later toasts stack below this one.
    restY_ = freeTop();

    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(kSlideMs);
    // Starts wholly above the parent's top edge.
    slide->setStartValue(QPoint(x, -height()));
    slide->setEndValue(QPoint(x, restY_));

    auto* effect = new QGraphicsOpacityEffect(this);
    // Half opacity is set before the animation starts, so the first frame is not opaque.
    effect->setOpacity(0.5);
    setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(kSlideMs);
    fade->setStartValue(0.5);
    fade->setEndValue(1.0);

    auto* entrance = new QParallelAnimationGroup(this);
    entrance->addAnimation(slide);
    entrance->addAnimation(fade);

    auto* sequence = new QSequentialAnimationGroup(this);
    sequence->addAnimation(entrance);
    sequence->addPause(duration_);

    // After the entrance and the pause, leaving_ frees this toast's row for new ones, and the
    // entrance is played backwards to slide up and fade out.
    connect(sequence, &QSequentialAnimationGroup::finished, this, [this, entrance] {
        leaving_ = true;
        entrance->setDirection(QAbstractAnimation::Backward);
        // SingleShotConnection keeps deleteLater connected only once.
        connect(entrance, &QAbstractAnimation::finished, this, &QObject::deleteLater, Qt::SingleShotConnection);
        entrance->start();
    });
    sequence->start();
}

int QtToast::freeTop() const
{
    const QWidget* parent = parentWidget();
    // The reserved height (0 when none is set) plus the margin.
    const int top = parent->property(kReservedTop).toInt() + kTopMargin;
    int next = top;
    for (const QtToast* other : parent->findChildren<QtToast*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Toasts not yet placed, with a negative restY_, and leaving ones take no room.
        if (other != this && other->restY_ >= 0 && !other->leaving_)
            next = std::max(next, other->restY_ + other->height() + kGap);
    }
    // A column of toasts that would run off the parent starts again at the top.
    return next + height() <= parent->height() ? next : top;
}

void QtToast::paintEvent(QPaintEvent*)
{
    const ToastStyle& look = style(type_, theme_);

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::LosslessImageRendering);

    painter.setPen(QPen(look.border, 2));
    painter.setBrush(look.fill);
    // A 2 px border with 8 px corners.
    painter.drawRoundedRect(rect(), 8, 8, Qt::AbsoluteSize);

    if (!look.icon.isEmpty()) {
        const QRect iconRect(kIconOffset, kIconOffset, kIconSize, kIconSize);
        // The icon is 20 px square, 16 px from the top-left corner.
        painter.drawPixmap(iconRect, QIcon(look.icon).pixmap(iconRect.size(), QIcon::Normal, QIcon::Off));
    }

    painter.setPen(look.text);
    painter.setFont(textFont());
    // A wrapped message stands at the left of its lines, a line of its own in the middle.
    if (shownText_.contains(QLatin1Char('\n')))
        painter.drawText(rect().adjusted(kTextLeft, 0, -kTextRight, 0), Qt::AlignVCenter | Qt::AlignLeft, shownText_);
    else
        painter.drawText(rect().adjusted(kTextShift, 0, 0, 0), Qt::AlignCenter, shownText_);
}
