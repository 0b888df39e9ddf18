#pragma once

#include <QObject>

#include <functional>

// Runs functions on the GUI thread. Worker threads hand their GUI work to it;
// on the GUI thread itself a function runs at once, inside the caller's stack.
class Handler : public QObject {
    Q_OBJECT

public:
    explicit Handler(QObject* parent = nullptr);

    // Creates the one dispatcher when called on the GUI thread; elsewhere it creates
    // nothing and tells whether the dispatcher exists.
    static bool init();

    // Runs f on the GUI thread: at once when called there, otherwise queued in the order
    // of the calling thread's calls. Before init() the function is dropped with a warning.
    static void runInMain(std::function<void()> f);

    static Handler* instance;

signals:
    void coming(std::function<void()> f);

public slots:
    void exec(std::function<void()> f);
};
