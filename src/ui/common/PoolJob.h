#pragma once

#include "utils/Handler.h"
#include "utils/OvUtil.h"

#include <helmkit/Minidmp.h>

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <memory>

// Runs work on the application's pool and hands what it returns to done on the GUI
// thread, unless the receiver went first. The result travels by pointer: however
// large, it is not copied. Call on the GUI thread.
template <class Receiver, class Work, class Done>
void runOnPool(Receiver* receiver, Work work, Done done)
{
    QThreadPool* pool = OvUtil::threadPool ? OvUtil::threadPool : QThreadPool::globalInstance();
    pool->start(helmkit::withCrashStack([receiver = QPointer<Receiver>(receiver), work, done] {
        auto result = std::make_shared<decltype(work())>(work());
        Handler::runInMain([receiver, result, done] {
            if (receiver)
                done(*result);
        });
    }));
}
