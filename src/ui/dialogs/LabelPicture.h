#pragma once

#include <pixmill/PictureShape.h>

#include <string>

class QLabel;

// Shows the picture at the address in the label once the image loader has it, made off
// the GUI thread for the area the label draws it in now (its contents rectangle) and
// its screen: cut to that area's proportions or stretched to them (`fit`), corners
// rounded with `radius` (device-independent pixels).
// Nothing happens when the label is gone by then or the picture fails to load.
// GUI thread.
void loadLabelPicture(QLabel* label, const std::string& url, pixmill::Fit fit, int radius);
