// Activation from a later copy of the program over the per-user local socket.

#include "ui/mainwindow/MainWindow.h"

#include "utils/SpdlogUtil.h"

#include <helmkit/instance.h>
#include <helmkit/strings.h>

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstring>

void MainWindow::listenForOtherCopies()
{
    const QString path = QString::fromStdString(helmkit::wideToUtf8(helmkit::instanceSocketPath(L"Orvane")));
    if (path.isEmpty())
        return;
    QLocalServer::removeServer(path);
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        SPDLOG_WARN("cannot listen for other copies. {}", server->errorString());
        return;
    }
    connect(server, &QLocalServer::newConnection, this, &MainWindow::onOtherCopy);
}

void MainWindow::onOtherCopy()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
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
    // Before its first show the window is still being built (the settings dialog of
    // an unusable download folder runs inside its constructor): it stays hidden.
    if (placed) {
        showNormal();
        raise();
        activateWindow();
    }
    // An open modal dialog stays in front of the window and takes the input.
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        dialog->raise();
        dialog->activateWindow();
    }
}

void MainWindow::closeInstanceSocket()
{
    if (server)
        server->close();
}
