/*
 * Asks the image loader for a picture shaped to the label's current contents size, pixel ratio and
 * radius; a guarded pointer sets it only if the label still exists.
 */
#include "ui/dialogs/LabelPicture.h"

#include <pixmill/ImageLoader.h>

#include <QLabel>
#include <QPointer>

void loadLabelPicture(QLabel* label, const std::string& url, pixmill::Fit fit, int radius)
{
    const pixmill::PictureShape shape{label->contentsRect().size(), label->devicePixelRatioF(), radius, fit};
    QPointer<QLabel> guard(label);
    ImageLoader::load(url)->into(shape, [guard](const QImage& picture) {
        if (guard)
            guard->setPixmap(QPixmap::fromImage(picture));
    });
}
