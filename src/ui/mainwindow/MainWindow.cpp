#include "ui/mainwindow/MainWindow.h"

#include "db/DbUtil.h"
#include "ui/dialogs/DialogServices.h"
#include "ui/dialogs/MessageBox2.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/ovtasks.h"
#include "utils/systray.h"
#include "utils/web/BaseUrls.h"

#include <helmkit/instance.h>
#include <helmkit/strings.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstring>
#include <mutex>

namespace {

// The common dialogs reach the core through these; set before any dialog opens.
void provideDialogServices()
{
    DialogServices& services = dialogServices();
    services.infoToast = [](const QString& text) { AppUtil2::info(text, nullptr); };
    services.roundedPixmap = AppUtil2::roundedPixmap;
    services.clientApiBaseUrl = QString::fromStdString(clientApiBaseUrl);
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
{
    OvUtil::mainWindow = this;
    provideDialogServices();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle(QCoreApplication::translate("OV", "奥凡模拟器"));
    {
        std::lock_guard lock(OvUtil::config->mutex);
        resize(OvUtil::config->W, OvUtil::config->H);
    }
    systray_ = new Systray(this);
    // New tasks continue the ids of the stored ones.
    OvUtil::downloadMgr->taskIdCounter = static_cast<int>(DbUtil::getMaxDownloadTaskId());
    listenForOtherCopies();
}

MainWindow::~MainWindow() = default;

void MainWindow::listenForOtherCopies()
{
    const QString path = QString::fromStdString(helmkit::wideToUtf8(helmkit::instanceSocketPath(L"Orvane")));
    if (path.isEmpty())
        return;
    QLocalServer::removeServer(path);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        SPDLOG_WARN("cannot listen for other copies. {}", server_->errorString());
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &MainWindow::onOtherCopy);
}

void MainWindow::onOtherCopy()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray message(helmkit::kActivateMessage, std::strlen(helmkit::kActivateMessage));
            if (socket->bytesAvailable() < message.size())
                return;
            if (socket->read(message.size()) == message)
                bringToFront();
            socket->disconnectFromServer();
        });
    }
}

void MainWindow::bringToFront()
{
    SPDLOG_INFO("another copy asked for the window");
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::closeInstanceSocket()
{
    if (server_)
        server_->close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    bool toTray = false;
    {
        std::lock_guard lock(OvUtil::config->mutex);
        const QSize size = isMaximized() ? normalGeometry().size() : this->size();
        OvUtil::config->W = size.width();
        OvUtil::config->H = size.height();
        OvUtil::config->Maximized = isMaximized();
        OvUtil::config->save();
        toTray = OvUtil::config->IsTray;
    }
    if (toTray) {
        if (systray_->hideWindow() && firstHideToTray_) {
            systray_->showMessage(tr("提示"), tr("已最小化到托盘"), QSystemTrayIcon::NoIcon, 1000);
            firstHideToTray_ = false;
        }
        event->ignore();
        return;
    }
    if (!confirmQuitDuringDownload()) {
        event->ignore();
        return;
    }
    if (OvUtil::tasks)
        OvUtil::tasks->stop();
    OvUtil::terminateGameProcess();
    QWidget::closeEvent(event);
}

bool MainWindow::confirmQuitDuringDownload()
{
    if (OvUtil::downloadMgr->currentTaskId == 0)
        return true;
    return MessageBox2::warning(this, tr("提示"), tr("下载任务还未完成，确认退出？"), QMessageBox::Ok,
                                QMessageBox::Cancel)
        == QMessageBox::Ok;
}
