#include "ui/dialogs/AboutDialog.h"

#include "ui_AboutDialog.h"

#include "BuildInfo.h"

#include <QCoreApplication>
#include <QDate>

AboutDialog::AboutDialog(QWidget* parent)
    : BaseDialog(parent), ui(new Ui::AboutDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("关于"));
    initTitleBar(ui->wigTitleBar);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);

    ui->lbl->setPixmap(QPixmap(QStringLiteral(":/icon/orvane.png")));
    ui->lblVersion->setText(QStringLiteral("%1 v%2").arg(QCoreApplication::translate("OV", "奥凡模拟器"),
                                                         QStringLiteral(APP_VERSION)));
    ui->lblBuild->setText(tr("内部版本号 %1 %2 构建").arg(QString::fromLatin1(BUILD_TIME), QString::fromLatin1(INTERIOR_VERSION)));
    ui->lblCopyright->setText(tr("版权所有 © 2023-%1 奥凡模拟器，保留所有权利。").arg(QDate::currentDate().year()));
    // Runs after every text is set, so the dialog takes the size its longest line needs.
    adjustSize();
}

AboutDialog::~AboutDialog()
{
    delete ui;
}

void AboutDialog::retranslate()
{
    ui->retranslateUi(this);
}
