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

    // The typed text when the user confirms (empty, but not null, when nothing was
    // typed), otherwise a null string.
    static QString getText(QWidget* parent, const QString& title, const QString& label,
                           QLineEdit::EchoMode mode = QLineEdit::Normal, const QString& text = QString());

    // The row of the entry the user confirms, -1 otherwise. A valid `size` fixes the
    // dialog's size; toolTips (plain text) go with the entries of the same rows.
    static int getRow(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                      const QSize& size = QSize(), const QStringList& toolTips = {});

    void setText(const QString& label);
    // Replaces the list's entries, each with the plain-text tool tip of its row in
    // toolTips when there is one; row 0 becomes current. Without a fixed size the
    // dialog opens as wide as its longest entry, as far as the screen allows.
    void setItems(const QStringList& items, const QStringList& toolTips = {});
    int currentRow() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::InputDialog* ui;
    QListWidget* list = nullptr;
    QLineEdit* edit = nullptr;
    bool firstShow = true;
};
