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
    // NoButton the first button that declines (Cancel, No, ...) is, and without one
    // the first accepting button. The keyboard starts on the default button, so that
    // Enter never goes on with what a question asks about unless the caller says so.
    // Each button is named after its standard button ("btnOk", "btnCancel").
    // Answers the button clicked, NoButton when the dialog was closed without one.
    static QMessageBox::StandardButton exec(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // Asks whether to go on with something that removes, overwrites, restarts or
    // quits with work running: OK and Cancel under the title "提示", Cancel the
    // default. True only when OK was clicked.
    static bool confirm(QWidget* parent, const QString& text);

    void retranslate() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::MessageBox* ui;
    bool firstShow = true;
};
