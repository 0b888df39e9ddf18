#include "ui/dialogs/ContactUsDialog.h"

#include "ui/dialogs/DialogServices.h"
#include "utils/AppUtil2.h"

#include "ui_ContactUsDialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>

namespace {

constexpr int kWebSiteWidth = 240; // the most the web-site button's text takes

} // namespace

ContactUsDialog::ContactUsDialog(const apifox::ContactUs& info, QWidget* parent)
    : BaseDialog(parent), ui(new Ui::ContactUsDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("联系我们"));
    initTitleBar(ui->wigTitleBar);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);

    ui->lblEmail->setText(QString::fromStdString(info.email));
    ui->lblQQ->setText(QString::fromStdString(info.qq));
    ui->lblQQGroup->setText(QString::fromStdString(info.qq_group));
    // The button shows the address cut to the dialog's width and opens it whole. A
    // button takes "&" for a shortcut mark: doubled, it shows as itself.
    website = QString::fromStdString(info.website);
    const QString shown = ui->btnWebSite->fontMetrics().elidedText(website, Qt::ElideMiddle, kWebSiteWidth);
    ui->btnWebSite->setText(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&")));
    if (shown != website)
        ui->btnWebSite->setToolTip(Qt::convertFromPlainText(website));

    const QIcon copyIcon(QStringLiteral(":/icon/ic_copy_24px.svg"));
    for (QToolButton* button : {ui->tbCopyQQGroup, ui->tbCopyQQ, ui->tbCopyEmail})
        button->setIcon(copyIcon);
    for (QLabel* label : {ui->lblQQ, ui->lblEmail, ui->lblQQGroup})
        label->installEventFilter(this);
}

ContactUsDialog::~ContactUsDialog()
{
    delete ui;
}

bool ContactUsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (const QLabel* label : {ui->lblQQ, ui->lblEmail, ui->lblQQGroup}) {
            if (watched == label)
                copy(label);
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

void ContactUsDialog::copy(const QLabel* label)
{
    QGuiApplication::clipboard()->setText(label->text(), QClipboard::Clipboard);
    if (const auto& toast = dialogServices().infoToast)
        toast(tr("复制成功"));
}

void ContactUsDialog::on_tbCopyEmail_clicked()
{
    copy(ui->lblEmail);
}

void ContactUsDialog::on_tbCopyQQ_clicked()
{
    copy(ui->lblQQ);
}

void ContactUsDialog::on_tbCopyQQGroup_clicked()
{
    copy(ui->lblQQGroup);
}

void ContactUsDialog::on_btnWebSite_clicked()
{
    // The address comes from the service: only web pages are opened.
    const QUrl url(website, QUrl::TolerantMode);
    AppUtil2::openWebPage(url, this);
}
