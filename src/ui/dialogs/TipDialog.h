#pragma once

#include "ui/basedialog/BaseDialog.h"

namespace Ui {
class TipDialog;
}

// A hint with a "不再提示" box; the caller reads the box after exec(), however the
// dialog was closed.
class TipDialog : public BaseDialog {
    Q_OBJECT
public:
    TipDialog(QWidget* parent, const QString& message);
    ~TipDialog() override;

    bool isNoTipChecked() const;

private:
    Ui::TipDialog* ui;
};
