/*
 * Shows one module as a card whose install button starts a download task and whose status label
 * follows the module's status value. When the card's task ends, the dialog emits installFinished,
 * which the constructor links to onInstallFinished to turn the card to installed.
 */
#include "ui/setting/ModuleItemWidget.h"

#include "ui/dialogs/MessageBox2.h"
#include "ui/setting/CardStatus.h"
#include "utils/DownloadTypes.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/moduleutil.h"

#include "ui_ModuleItemWidget.h"

ModuleItemWidget::ModuleItemWidget(apifox::Module module, QWidget* parent)
    : QWidget(parent), module(std::move(module)), ui(new Ui::ModuleItemWidget)
{
    ui->setupUi(this);
    updateView();
    connect(this, &ModuleItemWidget::installFinished, this, &ModuleItemWidget::onInstallFinished);
}

ModuleItemWidget::~ModuleItemWidget()
{
    delete ui;
}

void ModuleItemWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        updateView();
    }
}

void ModuleItemWidget::updateView()
{
    ui->lblName->setText(QString::fromStdString(module.name));
    ui->lblDesc->setText(trOV(module.desc.c_str()));
    ui->btnInstall->setIdleText(tr("下载"));
    ui->btnInstall->setDoneText(tr("修复"));
    ui->btnInstall->setTarget(static_cast<int>(module.id), MODULE);
    // A module without a status counts as not installed.
    setStatus(module.status.value_or(static_cast<int64_t>(ModuleStatus::NotInstalled)));
}

void ModuleItemWidget::setStatus(int64_t status)
{
    const auto value = static_cast<ModuleStatus>(status);
    // Every status other than installed leaves the button clickable; an installed module cannot be
    // started again from here.
    ui->btnInstall->setEnabled(value != ModuleStatus::Installed);
    switch (value) {
    case ModuleStatus::NotInstalled:
        showCardStatus(ui->lblStatus, CardStatus::NotInstalled);
        ui->btnInstall->setText(tr("下载"));
        break;
    case ModuleStatus::Installed:
        showCardStatus(ui->lblStatus, CardStatus::Installed);
        ui->btnInstall->setText(tr("下载"));
        break;
    // Any other value, installing included, shows the downloading state.
    default:
        showCardStatus(ui->lblStatus, CardStatus::Installing);
        ui->btnInstall->setText(tr("安装中"));
        break;
    }
}

ProgressButton* ModuleItemWidget::installButton() const
{
    return ui->btnInstall;
}

int ModuleItemWidget::taskId() const
{
    return ui->btnInstall->taskId();
}

void ModuleItemWidget::onInstallFinished()
{
    setStatus(static_cast<int64_t>(ModuleStatus::Installed));
}

void ModuleItemWidget::on_btnInstall_clicked()
{
    // A running task ends the click, so one click makes one task.
    if (taskId() != 0)
        return;
    // Names starting with VS2015-2022, for example VS2015-2022 x64, need a confirmation because
    // their install restarts the system; a shorter name never matches.
    if (module.name.compare(0, 11, "VS2015-2022") == 0
        && !MessageBox2::confirm(this, tr("安装时，将会重启系统，确认安装？")))
        return;
    SPDLOG_INFO("download module {}...", module.name);
    ui->btnInstall->start(ModuleUtil::makeModuleTask(module));
}
