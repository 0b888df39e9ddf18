#include "ui/dialogs/QrDialog.h"

#include "ui/dialogs/DialogServices.h"

#include "ui_QrDialog.h"

#include <pixmill/ImageLoader.h>

#include <QPointer>

QrDialog::QrDialog(QWidget* parent)
    : BaseDialog(parent), ui(new Ui::QrDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("购买手柄"));
    initTitleBar(ui->wigTitleBar);

    const QString url = dialogServices().clientApiBaseUrl + QStringLiteral("/images/ovsbnew.jpg");
    QPointer<QLabel> label = ui->lblQr;
    ImageLoader::load(url.toStdString())->into([label](const QString& path) {
        if (!label)
            return;
        QPixmap picture(path);
        if (const auto& round = dialogServices().roundedPixmap)
            picture = round(picture, label->size(), 8);
        label->setPixmap(picture);
    });
}

QrDialog::~QrDialog()
{
    delete ui;
}

void QrDialog::retranslate()
{
    ui->retranslateUi(this);
}
