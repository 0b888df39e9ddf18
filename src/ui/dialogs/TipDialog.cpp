/*
 * Shows a message with a close button that accepts the dialog and a check box that isNoTipChecked
 * reads. The dialog shrinks to fit its text.
 */
#include "ui/dialogs/TipDialog.h"

#include "ui_TipDialog.h"

TipDialog::TipDialog(QWidget* parent, const QString& message)
    : BaseDialog(parent), ui(new Ui::TipDialog)
{
    ui->setupUi(this);
    ui->lblMessage->setText(message);
    setWindowTitle(tr("提示"));
    initTitleBar(ui->wigTitleBar);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    adjustSize();
}

TipDialog::~TipDialog()
{
    delete ui;
}

bool TipDialog::isNoTipChecked() const
{
    return ui->cbNoTip->isChecked();
}
