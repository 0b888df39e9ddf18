/*
 * Shows the support contacts, either handed in or fetched from the service. Both constructors
 * build the form through setUpForm, and the one without contacts calls requestContacts. That runs
 * the request on the HTTP pool and posts the answer back to the GUI thread, where showContacts or
 * showFailure fills the form. The loading overlay and the request group exist only while a request
 * runs, and the destructor cancels one still open. Clicks on the value labels, caught by
 * eventFilter, and the copy buttons both end in copy.
 */
#include "ui/dialogs/ContactUsDialog.h"

#include "ui/dialogs/DialogServices.h"
#include "ui/loading/LoadingWidget2.h"
#include "utils/AppUtil2.h"
#include "utils/Handler.h"
#include "utils/SpdlogUtil.h"
#include "utils/web/OvHttp.h"

#include "ui_ContactUsDialog.h"

#include <helmkit/Minidmp.h>
#include <helmkit/request_watch.h>
#include <widgetkit/BoundedText.h>
#include <widgetkit/PlainToolTip.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QThreadPool>

namespace {

constexpr int kWebSiteWidth = 240; // the most the web-site button's text takes

} // namespace

ContactUsDialog::ContactUsDialog(const apifox::ContactUs& info, QWidget* parent)
    : BaseDialog(parent), ui(new Ui::ContactUsDialog)
{
    setUpForm();
    showContacts(info);
}

ContactUsDialog::ContactUsDialog(QWidget* parent)
    : BaseDialog(parent), ui(new Ui::ContactUsDialog)
{
    setUpForm();
    requestContacts();
}

void ContactUsDialog::setUpForm()
{
    ui->setupUi(this);
    setWindowTitle(tr("联系我们"));
    initTitleBar(ui->wigTitleBar);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    ui->lblLoadError->hide();

    const QIcon copyIcon(QStringLiteral(":/icon/ic_copy_24px.svg"));
    for (QToolButton* button : {ui->tbCopyQQGroup, ui->tbCopyQQ, ui->tbCopyEmail})
        button->setIcon(copyIcon);
    for (QLabel* label : {ui->lblQQ, ui->lblEmail, ui->lblQQGroup})
        label->installEventFilter(this);
}

void ContactUsDialog::requestContacts()
{
    // The overlay covers only the values' area and stays until the answer arrives, when resetting
    // it removes it.
    loading = LoadingWidget2::show(ui->wigContacts);
    request = std::make_shared<helmkit::RequestGroup>();
    // The guarded pointer lets the answer, run later on the GUI thread, see whether the dialog was
    // destroyed meanwhile.
    const QPointer<ContactUsDialog> self(this);
    // Falls back to Qt's global pool when the HTTP context sets none.
    QThreadPool* pool = OVHttp::context().threadPool ? OVHttp::context().threadPool : QThreadPool::globalInstance();
    // The task captures the group by value, so the group lives as long as the task does, even
    // after the dialog drops its own copy.
    pool->start(helmkit::withCrashStack([self, group = request] {
        // The scope ties the request made below to the group, so that the group's cancel reaches
        // it.
        const helmkit::RequestGroup::Scope scope(group);
        apifox::ContactUs info;
        // getContactUs writes its error text into this shared string, and the GUI-thread callback
        // reads it from there.
        auto err = std::make_shared<std::string>();
        const int result = OVHttp::getContactUs(info, err);
        Handler::runInMain([self, result, info = std::move(info), err] {
            if (!self)
                return;
            self->loading.reset();
            self->request.reset();
            // Only a result of 1 counts as success; any other value shows the reason getContactUs
            // wrote.
            if (result == 1)
                self->showContacts(info);
            else
                self->showFailure(QString::fromStdString(*err));
        });
    }));
}

void ContactUsDialog::showContacts(const apifox::ContactUs& info)
{
    ui->lblEmail->setText(QString::fromStdString(info.email));
    ui->lblQQ->setText(QString::fromStdString(info.qq));
    ui->lblQQGroup->setText(QString::fromStdString(info.qq_group));
    // A contact the service left empty has nothing to copy.
    ui->tbCopyEmail->setEnabled(!info.email.empty());
    ui->tbCopyQQ->setEnabled(!info.qq.empty());
    ui->tbCopyQQGroup->setEnabled(!info.qq_group.empty());
    // The button shows the address cut to the dialog's width and opens it whole. A
    // button takes "&" for a shortcut mark: doubled, it shows as itself.
    website = QString::fromStdString(info.website);
    const QString shown = ui->btnWebSite->fontMetrics().elidedText(boundedText(website), Qt::ElideMiddle, kWebSiteWidth);
    ui->btnWebSite->setText(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // The comparison uses the text before '&' is doubled, so an address that contains '&' but fits
    // gets no tool tip.
    if (shown != website)
        ui->btnWebSite->setToolTip(plainToolTip(website));
}

void ContactUsDialog::showFailure(const QString& reason)
{
    SPDLOG_ERROR("get contact us fail. {}", reason.toStdString());
    // The values' area is hidden, and the error label takes its place.
    ui->wigContacts->hide();
    ui->lblLoadError->setText(tr("无法获取联系方式：%1").arg(reason));
    ui->lblLoadError->show();
}

ContactUsDialog::~ContactUsDialog()
{
    // A request still running ends now; its answer finds the dialog gone.
    if (request)
        request->cancel();
    // The overlay is released before the form, over whose wigContacts it was shown.
    loading.reset();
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
    // The press is never consumed here; it still goes on to the base class.
    return BaseDialog::eventFilter(watched, event);
}

void ContactUsDialog::copy(const QLabel* label)
{
    // An empty value copies nothing and shows no toast.
    if (label->text().isEmpty())
        return;
    QGuiApplication::clipboard()->setText(label->text(), QClipboard::Clipboard);
    // The toast appears only when the core has set infoToast.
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
