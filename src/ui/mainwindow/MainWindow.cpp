#include "ui/mainwindow/MainWindow.h"

#include "utils/Config.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/ovtasks.h"

#include <helmkit/instance.h>
#include <helmkit/strings.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstring>
#include <mutex>

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
{
    OvUtil::mainWindow = this;
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle(QCoreApplication::translate("OV", "奥凡模拟器"));
    {
        std::lock_guard lock(OvUtil::config->mutex);
        resize(OvUtil::config->W, OvUtil::config->H);
    }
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
    {
        std::lock_guard lock(OvUtil::config->mutex);
        const QSize size = isMaximized() ? normalGeometry().size() : this->size();
        OvUtil::config->W = size.width();
        OvUtil::config->H = size.height();
        OvUtil::config->Maximized = isMaximized();
        OvUtil::config->save();
    }
    if (OvUtil::tasks)
        OvUtil::tasks->stop();
    OvUtil::terminateGameProcess();
    QWidget::closeEvent(event);
}
