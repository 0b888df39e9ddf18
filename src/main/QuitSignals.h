#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// The signals by which the system or a terminal asks the program to end: SIGTERM
// (a logout, a shutdown, kill), SIGINT (Ctrl+C) and SIGHUP (its terminal went away).
// Their handler only writes the signal's number into a pipe; the GUI thread reads it
// from its event loop, logs it and calls `onQuit` there, so that the program ends
// along its normal path (event loop, release) instead of dying half-way. A signal
// that comes before the event loop runs waits in the pipe for it.
//
// After the first signal has been taken the three get their default action back, so
// that a second one ends a program whose shutdown hangs; so they do when the object
// goes. A signal that the program was started with ignored (nohup) stays ignored.
// The crash signals (helmkit/Minidmp.h) are not touched.
//
// One object per process, made, used and destroyed on the GUI thread. When the pipe
// cannot be made the signals keep their default action (logged).
class QuitSignals : public QObject {
public:
    explicit QuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);
    ~QuitSignals() override;

    // True once a signal has been taken (and `onQuit` called).
    bool received() const { return taken; }

private:
    void readPipe();

    std::function<void()> onQuit;
    QSocketNotifier* notifier = nullptr;
    int readEnd = -1;
    int writeEnd = -1;
    bool taken = false;
};
