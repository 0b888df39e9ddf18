#include "utils/ovtasks.h"

#include "utils/Config.h"

#include <gamepad/gamepad.h>
#include <helmkit/Minidmp.h>
#include <helmkit/bits.h>
#include <helmkit/timeutil.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
constexpr int kPassMs = 200;
constexpr int kPassesPerCheck = 10;
// How long the end of a loop is waited for: a pass and four looks take far less.
constexpr auto kEndWait = std::chrono::seconds(1);
}

struct OvTasks::Loop {
    std::mutex mutex;
    std::condition_variable endedChange;
    std::atomic<bool> stopping{false};
    bool ended = false;  // under mutex
};

OvTasks::OvTasks(QObject* parent, PadLook look)
    : QObject(parent)
    , look(look ? std::move(look) : [](int user) {
        gamepad::PadState state;
        return gamepad::getState(user, &state);
    })
{
    setGamepadProbe(&gamepad::anyPadConnected);
}

OvTasks::~OvTasks()
{
    setGamepadProbe({});
    endLoop();
}

void OvTasks::start()
{
    if (thread.joinable()) {
        if (!loop->stopping)
            return;
        // A stopped loop may still be finishing its last pass.
        endLoop();
    }
    loop = std::make_shared<Loop>();
    // The thread owns copies of what it uses: it may outlive this object.
    thread = std::thread(helmkit::withCrashStack([this, shared = loop, padAt = look] { doWork(shared, padAt); }));
}

void OvTasks::stop()
{
    if (loop)
        loop->stopping = true;
}

void OvTasks::endLoop()
{
    if (!thread.joinable())
        return;
    bool ended = false;
    {
        std::unique_lock lock(loop->mutex);
        loop->stopping = true;
        ended = loop->endedChange.wait_for(lock, kEndWait, [this] { return loop->ended; });
    }
    if (ended) {
        thread.join();
    } else {
        spdlog::warn("the gamepad watcher did not end its look within {} ms; it is left to end by itself",
                     std::chrono::milliseconds(kEndWait).count());
        thread.detach();
    }
}

void OvTasks::doWork(const std::shared_ptr<Loop>& shared, const PadLook& padAt)
{
    spdlog::debug("doWork begin");
    Loop& state = *shared;
    int lastPadMask = 0;
    for (int pass = 0; !state.stopping; ++pass) {
        if (pass % kPassesPerCheck == 0) {
            int mask = 0;
            int count = 0;
            for (int user = 0; user < gamepad::kMaxUsers && !state.stopping; ++user) {
                if (padAt(user)) {
                    mask = helmkit::bitOr(mask, 1 << user);
                    ++count;
                }
            }
            // Under the lock that ending the loop takes: once it was asked to end,
            // this object may be gone.
            std::lock_guard lock(state.mutex);
            if (!state.stopping && mask != lastPadMask) {
                lastPadMask = mask;
                gamepadCount = count;
                emit gamepadsChanged(count);
            }
        }
        helmkit::sleepMs(kPassMs);
    }
    spdlog::debug("doWork end");
    std::lock_guard lock(state.mutex);
    state.ended = true;
    state.endedChange.notify_all();
}
