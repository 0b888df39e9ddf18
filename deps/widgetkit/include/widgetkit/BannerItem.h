#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QVariant>

// One slide of a QtCarousel.
struct BannerItem {
    // Always drawn stretched to the slide's rectangle.
    QPixmap pixmap;
    // Not drawn.
    QString text;
    // Handed back with the carousel's clicked and changed signals.
    QVariant data;
    // Where the carousel drew the slide at its last paint; invalid when not drawn.
    QRect rect;
};
