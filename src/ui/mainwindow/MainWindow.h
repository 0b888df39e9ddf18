#pragma once

#include <QWidget>

class QLocalServer;
class Systray;

// The frameless main window. It answers a later copy of the program, which asks it
// through the per-user local socket to come to the front. With the setting IsTray
// closing it only hides it to the tray icon.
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
    // Asks before a close would cut the running download short; true to go on.
    bool confirmQuitDuringDownload();

    QLocalServer* server_ = nullptr;
    Systray* systray_ = nullptr;
    bool firstHideToTray_ = true;  // the balloon tells the user where the window went, once
};
