/*
 * A single QObject made on the GUI thread: exec calls a function directly there, and elsewhere
 * emits coming, which is queued back to exec on that thread.
 */
#include "Handler.h"

#include <QCoreApplication>
#include <QThread>

#include <spdlog/spdlog.h>

Handler* Handler::instance = nullptr;

namespace {

bool onGuiThread()
{
    const auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

Handler::Handler(QObject* parent)
    : QObject(parent)
{
    // Queued, so exec runs in the Handler's thread, not the emitter's.
    connect(this, &Handler::coming, this, &Handler::exec, Qt::QueuedConnection);
}

bool Handler::init()
{
    // Creating the object here would tie it to a worker thread.
    if (!onGuiThread())
        return instance != nullptr;
    if (!instance)
        instance = new Handler();
    return true;
}

void Handler::runInMain(std::function<void()> f)
{
    if (!instance) {
        SPDLOG_WARN("not initialized.");
        return;
    }
    instance->exec(std::move(f));
}

void Handler::exec(std::function<void()> f)
{
    if (onGuiThread())
        f();
    else
        emit coming(std::move(f));
}
