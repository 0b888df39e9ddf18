#pragma once

#include "ui/basedialog/BaseDialog.h"

namespace Ui {
class QrDialog;
}

// Buying a gamepad: the QR picture the service provides, with the caption
// "微信扫一扫". The picture is set when the image loader delivers it.
class QrDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit QrDialog(QWidget* parent);
    ~QrDialog() override;

    void retranslate() override;

private:
    Ui::QrDialog* ui;
};
