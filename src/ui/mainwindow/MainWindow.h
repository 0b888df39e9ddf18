#pragma once

#include <QWidget>

class QLocalServer;

// The frameless main window. It answers a later copy of the program, which asks it
// through the per-user local socket to come to the front.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Stops answering later copies and frees the socket for a successor.
    void closeInstanceSocket();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void listenForOtherCopies();
    void onOtherCopy();
    void bringToFront();

    QLocalServer* server_ = nullptr;
};
