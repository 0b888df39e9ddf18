#pragma once

#include <QObject>

#include <atomic>
#include <thread>

// The background watcher of the gamepads: a loop on a thread of its own looks
// at the pads of users 0 to 3 every 2 seconds and emits gamepadsChanged when
// the set of connected users changed. While it exists it also answers the
// control mode's question whether a pad is connected (setGamepadProbe).
class OvTasks : public QObject {
    Q_OBJECT

public:
    explicit OvTasks(QObject* parent = nullptr);
    // Stops the loop and waits for its thread to end.
    ~OvTasks() override;

    // Starts the loop; does nothing while it runs. After stop() it waits for
    // the old loop to end and starts a new one.
    void start();
    // Asks the loop to end after its current pass.
    void stop();

    // Connected pads as last reported, 0 until the first report.
    std::atomic<int> gamepadCount{0};

signals:
    // Emitted on the loop's thread with the number of connected pads.
    void gamepadsChanged(int num);

private:
    void doWork();

    std::atomic<bool> stopping{false};
    std::thread thread;
    // Bit i set when user i had a pad at the last report; the loop's own.
    int lastPadMask = 0;
};
