#pragma once

#include "ui/basedialog/BaseDialog.h"

#include <widgetkit/QtCarousel.h>

namespace Ui {
class PictureDialog;
}

// Shows pictures one at a time, sized to the first one; the arrows and the Left
// and Right keys step through them, wrapping at both ends.
class PictureDialog : public BaseDialog {
    Q_OBJECT
public:
    // title is shown as given. index is the picture shown first.
    PictureDialog(const QString& title, const QList<BannerItem>& pictures, int index, QWidget* parent);
    ~PictureDialog() override;

    void retranslate() override;

    // The dialog's size for a first picture of pictureSize on a screen with
    // availableHeight pixels of height; an empty picture gives the form's size.
    static QSize sizeFor(const QSize& pictureSize, int availableHeight, const QSize& fallback);

private:
    Ui::PictureDialog* ui;
};
