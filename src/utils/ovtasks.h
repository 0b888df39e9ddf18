#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// The background watcher of the gamepads: a loop on a thread of its own looks
// at the pads of users 0 to 3 every 2 seconds and emits gamepadsChanged when
// the set of connected users changed. While it exists it also answers the
// control mode's question whether a pad is connected (setGamepadProbe).
//
// A look may block for ever (the controller library's start can hang on the
// system's session bus): stopping never waits for the loop longer than a pass
// takes. A loop still in its look by then is left to end by itself, logged; it
// touches nothing of this object afterwards.
class OvTasks : public QObject {
    Q_OBJECT

public:
    // Whether user 0 to 3 has a pad; called on the loop's thread.
    using PadLook = std::function<bool(int user)>;

    // `look`: the controller library's answer unless a test gives another.
    explicit OvTasks(QObject* parent = nullptr, PadLook look = {});
    // Stops the loop and waits for its thread to end, at most about a second.
    ~OvTasks() override;

    // Starts the loop; does nothing while it runs. After stop() it waits for
    // the old loop to end (at most about a second) and starts a new one.
    void start();
    // Asks the loop to end after its current pass.
    void stop();

    // Connected pads as last reported, 0 until the first report.
    std::atomic<int> gamepadCount{0};

signals:
    // Emitted on the loop's thread with the number of connected pads.
    void gamepadsChanged(int num);

private:
    // What a loop's thread shares with this object (ovtasks.cpp).
    struct Loop;

    // The loop; once it was asked to end it touches nothing of this object.
    void doWork(const std::shared_ptr<Loop>& loop, const PadLook& padAt);
    // Stops the loop and joins its thread, or leaves it when it does not end in time.
    void endLoop();

    PadLook look;
    std::shared_ptr<Loop> loop;
    std::thread thread;
};
