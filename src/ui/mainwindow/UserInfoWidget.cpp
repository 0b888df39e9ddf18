/*
 * Builds the user popup from its Designer form and sets the avatar and entry icons once; each
 * refresh writes the device identifier in as the user name and shows the popup. Each entry other
 * than the copy button hides the popup first, then opens its dialog modally over the window taken
 * at construction, so the popup never stays above a dialog. Escape, and focus leaving the popup
 * and its entries, hide it. A language change retranslates the form.
 */
#include "ui/mainwindow/UserInfoWidget.h"

#include "ui_UserInfoWidget.h"

#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/ContactUsDialog.h"
#include "ui/dialogs/QrDialog.h"
#include "ui/feedback/FeedbackDialog.h"
#include "ui/setting/SettingDialog.h"
#include "utils/AppUtil2.h"

#include <frameless/Compositing.h>
#include <helmkit/strings.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QUrl>

UserInfoWidget::UserInfoWidget(QWidget* parent)
    : QFrame(parent)
    , ui(new Ui::UserInfoWidget)
    , dialogParent(parent ? parent->window() : nullptr)
{
    ui->setupUi(this);
    // The panel's rounded corners need a compositor; without one the transparent
    // corners would show black, so the popup is drawn opaque.
    setAttribute(Qt::WA_TranslucentBackground, frameless::compositingActive());
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setMouseTracking(true);
    // Runs after setupUi, since it reaches the form's labels and buttons.
    init();
}

UserInfoWidget::~UserInfoWidget()
{
    delete ui;
}

void UserInfoWidget::init()
{
    const QSize avatar = ui->lblAvatar->size();
    // The corner radius is half the label's height, so a square label gets a circle: a 48×48 label
    // gives radius 24.
    ui->lblAvatar->setPixmap(AppUtil2::roundedPixmap(QPixmap(":/icon/orvane_new.png"), avatar, avatar.height() / 2));
    ui->btnAbout->setIcon(QIcon(":/icon/ic_about.svg"));
    ui->btnAboutQT->setIcon(QIcon(":/icon/ic_about_qt.svg"));
    ui->btnBuyHandShank->setIcon(QIcon(":/icon/ic_gamepad.svg"));
    ui->btnFeedback->setIcon(QIcon(":/icon/ic_feedback.svg"));
    ui->btnHelp->setIcon(QIcon(":/icon/ic_help.svg"));
    ui->btnContactUs->setIcon(QIcon(":/icon/ic_contact.svg"));
    ui->btnSetting->setIcon(QIcon(":/icon/ic_setting2.svg"));
    ui->tbCopyUsername->setIcon(QIcon(":/icon/ic_copy_24px.svg"));
}

void UserInfoWidget::refresh()
{
    ui->lblUsername->setText(QString::fromStdWString(AppUtil2::getDeviceId()));
    // Sized before it is shown, so a long identifier never appears clipped.
    adjustSize();
    show();
}

void UserInfoWidget::on_btnSetting_clicked()
{
    hide();
    SettingDialog dialog(dialogParent);
    dialog.exec();
}

void UserInfoWidget::on_btnBuyHandShank_clicked()
{
    hide();
    QrDialog dialog(dialogParent);
    dialog.exec();
}

void UserInfoWidget::on_btnFeedback_clicked()
{
    hide();
    FeedbackDialog dialog(dialogParent);
    dialog.exec();
}

void UserInfoWidget::on_btnContactUs_clicked()
{
    hide();
    // The dialog asks for the contacts itself, showing that it waits.
    ContactUsDialog dialog(dialogParent);
    dialog.exec();
}

void UserInfoWidget::on_btnAboutQT_clicked()
{
    hide();
    // With an empty title Qt uses its own default title for the box.
    QMessageBox::aboutQt(dialogParent, QString());
}

void UserInfoWidget::on_btnAbout_clicked()
{
    hide();
    AboutDialog dialog(dialogParent);
    dialog.exec();
}

void UserInfoWidget::on_btnHelp_clicked()
{
    hide();
    AppUtil2::openWebPage(QUrl(QStringLiteral(ORVANE_HELP_URL "/category/7.html")));
}

void UserInfoWidget::on_tbCopyUsername_clicked()
{
    QGuiApplication::clipboard()->setText(ui->lblUsername->text(), QClipboard::Clipboard);
    AppUtil2::info(tr("复制用户名成功"), nullptr);
}

void UserInfoWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        hide();
    // Other keys still reach the base class.
    QFrame::keyPressEvent(event);
}

void UserInfoWidget::focusOutEvent(QFocusEvent* event)
{
    // Tab moves the focus onto the entries: the popup closes only once it leaves them.
    if (!isAncestorOf(QApplication::focusWidget()))
        hide();
    QFrame::focusOutEvent(event);
}

void UserInfoWidget::changeEvent(QEvent* event)
{
    // The base handler runs first; only a language change needs the form's texts set again.
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
