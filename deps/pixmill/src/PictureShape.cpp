/*
 * Turns a wanted shape into one for a given picture, and finds which part of a source a crop
 * keeps. A CropTurned shape becomes a Crop whose target is turned to match the picture's
 * orientation. cropRect keeps the largest part of the target's ratio, centred across and starting
 * at the top.
 */
#include "pixmill/PictureShape.h"

#include <cmath>

namespace pixmill {

PictureShape PictureShape::forPicture(QSize picture) const
{
    if (fit != Fit::CropTurned)
        return *this;
    PictureShape shape = *this;
    shape.fit = Fit::Crop;
    const auto upright = [](QSize s) { return s.height() > s.width(); };
    // For example, a 100 x 200 target on a 300 x 200 picture becomes 200 x 100. An invalid picture
    // size keeps the target as given.
    if (picture.isValid() && upright(picture) != upright(size))
        shape.size = size.transposed();
    return shape;
}

QRect cropRect(QSize source, QSize target)
{
    const QRect whole(QPoint(0, 0), source);
    if (target.isEmpty() || source.isEmpty())
        return whole;
    const float targetRatio = static_cast<float>(target.height()) / static_cast<float>(target.width());
    const float sourceRatio = static_cast<float>(source.height()) / static_cast<float>(source.width());
    // Ratios within 0.01 of each other keep the whole source. For 400 x 300 cut to 100 x 100 the
    // ratios are 1 and 0.75, and since 1 * 400 > 300 the width becomes 300, giving (50, 0, 300,
    // 300).
    if (std::fabs(targetRatio - sourceRatio) < 0.01f)
        return whole;
    const int w = source.width();
    const int h = source.height();
    int cropWidth = w;
    int cropHeight = h;
    if (targetRatio * static_cast<float>(w) > static_cast<float>(h))
        cropWidth = static_cast<int>(static_cast<float>(h) / targetRatio);
    else
        cropHeight = static_cast<int>(targetRatio * static_cast<float>(w));
    return QRect((w - cropWidth) / 2, 0, cropWidth, cropHeight);
}

} // namespace pixmill
