#pragma once

#include "ui/basedialog/BaseDialog.h"

#include <QLineEdit>

class QListWidget;

namespace Ui {
class InputDialog;
}

// Asks for one line of text (getText) or for one entry of a list (getRow).
class InputDialog : public BaseDialog {
    Q_OBJECT
public:
    // An empty title shows "提示".
    InputDialog(const QString& title, QWidget* parent);
    ~InputDialog() override;

    // The typed text when the user confirms, otherwise an empty string.
    static QString getText(QWidget* parent, const QString& title, const QString& label,
                           QLineEdit::EchoMode mode = QLineEdit::Normal, const QString& text = QString());

    // The row of the entry the user confirms, -1 otherwise. A valid `size` fixes the
    // dialog's size.
    static int getRow(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                      const QSize& size = QSize());

    void setText(const QString& label);
    // Replaces the list's entries; row 0 becomes current.
    void setItems(const QStringList& items);
    int currentRow() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::InputDialog* ui;
    QListWidget* list = nullptr;
    QLineEdit* edit = nullptr;
    bool firstShow = true;
};
