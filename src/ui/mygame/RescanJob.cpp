/*
 * Runs one library rebuild in two pool jobs with a step on the GUI thread between them. The
 * constructor copies the ROM path and language under the config lock and plans on the pool.
 * onPlanned asks confirmLeaving when games would leave the library, then starts the rebuild job,
 * and end reports the result. Both jobs reach the object only through runInMain and a QPointer, so
 * a destroyed job gets no calls. The Shared state is held by the jobs as well and carries the stop
 * flag and request group that the destructor and the application's quit both trigger.
 */
#include "ui/mygame/RescanJob.h"

#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"

#include <helmkit/Minidmp.h>
#include <helmkit/request_watch.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>

namespace {

// The overlay's progress text needs no more than this: a library of thousands of
// games passes most of them without a request.
constexpr auto kProgressInterval = std::chrono::milliseconds(15);

} // namespace

struct RescanJob::Shared {
    // Set on the GUI thread and read by the rebuild's stop predicate on a pool thread, hence
    // atomic.
    std::atomic<bool> stopped{false};
    // The rebuild's requests, ended together when it stops.
    const std::shared_ptr<helmkit::RequestGroup> requests = std::make_shared<helmkit::RequestGroup>();

    void stop()
    {
        stopped = true;
        requests->cancel();
    }
};

RescanJob::RescanJob(QThreadPool* pool, LibraryScan::ConfirmLeaving confirmLeaving, QObject* parent)
    : QObject(parent), pool(pool), confirmLeaving(std::move(confirmLeaving)), shared(std::make_shared<Shared>())
{
    // The lambda holds the Shared, not the object; the connection ends with the object, whose
    // destructor stops the rebuild itself.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [state = shared] { state->stop(); });
    std::wstring romPath;
    int lang = 0;
    if (OvUtil::config) {
        std::lock_guard lock(OvUtil::config->mutex);
        romPath = OvUtil::config->RomPath;
        lang = OvUtil::config->Lang;
    }
    // The pool job may outlive the object; the QPointer, checked on the GUI thread, drops the plan
    // then.
    const QPointer<RescanJob> self(this);
    pool->start(helmkit::withCrashStack([self, romPath, lang, manager = OvUtil::downloadMgr] {
        std::shared_ptr<LibraryScan::Plan> plan;
        try {
            // A throw leaves plan null, which onPlanned turns into NotWritten.
            plan = std::make_shared<LibraryScan::Plan>(LibraryScan::plan(romPath, lang, manager));
        } catch (const std::exception& e) {
            SPDLOG_ERROR("rescan could not read the library: {}", e.what());
        }
        Handler::runInMain([self, plan] {
            if (self)
                self->onPlanned(plan);
        });
    }));
}

RescanJob::~RescanJob()
{
    shared->stop();
}

void RescanJob::onPlanned(std::shared_ptr<LibraryScan::Plan> plan)
{
    // No plan means the library could not be read.
    if (!plan) {
        end(LibraryScan::RescanResult::NotWritten);
        return;
    }
    if (plan->leaving > 0) {
        SPDLOG_INFO("rescan would take {} games with files on disk out of the library", plan->leaving);
        // The question waits in an event loop of its own, where the page may go.
        const QPointer<RescanJob> alive(this);
        // confirmLeaving may run a nested loop in which the object is deleted, so alive is checked
        // before any member is touched again.
        const bool goOn = confirmLeaving(plan->leaving);
        if (!alive)
            return;
        if (!goOn) {
            SPDLOG_INFO("rescan cancelled; the library stays as it is");
            end(LibraryScan::RescanResult::KeptByUser);
            return;
        }
    }
    // Covers a quit during the question: once stop() has run, the rebuild is not started.
    if (shared->stopped)
        return;
    const QPointer<RescanJob> self(this);
    // state is captured by value so the stop flag and requests stay alive for the job even after
    // the object is gone.
    pool->start(helmkit::withCrashStack([self, plan, state = shared] {
        const helmkit::RequestGroup::Scope scope(state->requests);
        // Starting one interval back lets the first report through at once.
        auto lastShown = std::chrono::steady_clock::now() - kProgressInterval;
        const auto progress = [self, &lastShown](int done, int total) {
            const auto now = std::chrono::steady_clock::now();
            // Reports closer together than 15 ms are dropped except the last: done 40 of 900, 5 ms
            // after the previous report, is skipped, while 900 of 900 always goes. lastShown lives
            // on the job's stack, so progress is only used inside the rebuild call.
            if (now - lastShown < kProgressInterval && done < total)
                return;
            lastShown = now;
            Handler::runInMain([self, done, total] {
                if (self)
                    emit self->progress(done, total);
            });
        };
        const auto showError = [](const QString& text) {
            Handler::runInMain([text] { AppUtil2::error(text); });
        };
        const LibraryScan::RescanResult result = LibraryScan::rebuild(
            std::move(*plan), progress, [&state] { return state->stopped.load(); }, showError);
        Handler::runInMain([self, result] {
            if (self)
                self->end(result);
        });
    }));
}

void RescanJob::end(LibraryScan::RescanResult result)
{
    // Only a library that could not be read or written gets the toast; other results go to
    // finished() alone.
    if (result == LibraryScan::RescanResult::NotWritten)
        AppUtil2::error(LibraryScan::tr("写入游戏库失败"), nullptr);
    emit finished(result);
}
