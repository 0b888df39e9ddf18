#pragma once

#include "ui/basedialog/BaseDialog.h"

namespace Ui {
class AboutDialog;
}

// The product's name and version, the build and a copyright notice.
class AboutDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
    ~AboutDialog() override;

    // Only the form's texts; the three lines keep the language they were made in.
    void retranslate() override;

private:
    Ui::AboutDialog* ui;
};
