#pragma once

#include "ui/basedialog/BaseDialog.h"

#include <QPoint>

#include <atomic>
#include <thread>

class QButtonGroup;

namespace Ui {
class GamepadTestDialog;
}

// The gamepad test: a picture of a pad whose buttons, triggers and sticks follow the
// chosen pad (users 0 to 3), the number of connected pads, and a vibration test in
// which the triggers drive the chosen pad's motors.
//
// Threads: a polling thread of its own reads the chosen pad every 10 ms and emits
// buttonPress (queued to the GUI thread) when its controls changed; it never
// touches a widget. The destructor stops and joins it and stops the motors.
class GamepadTestDialog : public BaseDialog {
    Q_OBJECT

public:
    explicit GamepadTestDialog(QWidget* parent);
    ~GamepadTestDialog() override;

    void retranslate() override;

signals:
    void buttonPress();

private slots:
    // Draws the last pad state seen and, with the vibration box checked, sends the
    // triggers to the chosen pad's motors (the other pads' motors stop).
    void onButtonPressed();
    void onGamepadsChanged(int num);
    void onIdClicked(int id);
    void on_btnTutorial_clicked();

private:
    void pollThread();
    void stopMotors();

    Ui::GamepadTestDialog* ui;
    std::atomic<bool> stopFlag{false};
    std::atomic<int> padIndex{0};
    QButtonGroup* padGroup = nullptr;
    QPoint leftThumbOrigin;
    QPoint rightThumbOrigin;
    std::thread poller;
};
