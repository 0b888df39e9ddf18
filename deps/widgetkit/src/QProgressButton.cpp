#include "widgetkit/QProgressButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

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
    const int shrink = static_cast<int>((shownProgress_ - 100) * static_cast<float>(inner.width()) / 100);
    painter.fillRect(inner.adjusted(0, 0, shrink, 0), progressColor_);

    painter.setOpacity(1.0);
    style()->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, this);
}
