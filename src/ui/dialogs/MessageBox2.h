#pragma once

#include "ui/basedialog/BaseDialog.h"

#include <QMessageBox>

namespace Ui {
class MessageBox;
}

// A question or message with standard buttons: a QMessageBox inside the
// program's own frameless dialog.
class MessageBox2 : public BaseDialog {
    Q_OBJECT
public:
    explicit MessageBox2(QWidget* parent);
    ~MessageBox2() override;

    // Shows buttons plus defaultButton, with defaultButton as the default; with
    // NoButton the first accepting button is. The keyboard starts on the default
    // button. Each button is named after its standard button ("btnOk", "btnCancel").
    // Answers the button clicked, NoButton when the dialog was closed without one.
    static QMessageBox::StandardButton exec(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    void retranslate() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::MessageBox* ui;
    bool firstShow = true;
};
