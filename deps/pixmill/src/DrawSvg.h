#pragma once

#include "Reckoning.h"
#include "pixmill/DecodePicture.h"

#include <functional>

namespace pixmill {

// What drawing the reckoned document into the shape holds: its parse, the picture
// drawn at the shape's size (its own without one) and its rounded copy.
qint64 svgCost(const Reckoning& reckoning, const PictureShape& shape);

// The reckoned SVG document drawn at the shape's size (its own when the shape has
// none), cut as the shape asks, its share of the budget taken before it is parsed.
DecodedPicture drawSvg(const Reckoning& reckoning, const PictureShape& wanted, const std::function<bool()>& cancelled);

} // namespace pixmill
