/*
 * Shows a QR picture from the client API's base address plus a fixed image path, stretched into
 * its label. The title is set before the title bar is built.
 */
#include "ui/dialogs/QrDialog.h"

#include "ui/dialogs/DialogServices.h"
#include "ui/dialogs/LabelPicture.h"

#include "ui_QrDialog.h"

QrDialog::QrDialog(QWidget* parent)
    : BaseDialog(parent), ui(new Ui::QrDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("购买手柄"));
    initTitleBar(ui->wigTitleBar);

    const QString url = dialogServices().clientApiBaseUrl + QStringLiteral("/images/ovsbnew.jpg");
    loadLabelPicture(ui->lblQr, url.toStdString(), pixmill::Fit::Stretch, 8);
}

QrDialog::~QrDialog()
{
    delete ui;
}

void QrDialog::retranslate()
{
    ui->retranslateUi(this);
}
