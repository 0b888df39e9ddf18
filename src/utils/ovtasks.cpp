#include "utils/ovtasks.h"

#include "utils/Config.h"

#include <gamepad/gamepad.h>
#include <helmkit/Minidmp.h>
#include <helmkit/bits.h>
#include <helmkit/timeutil.h>
#include <spdlog/spdlog.h>

namespace {
constexpr int kPassMs = 200;
constexpr int kPassesPerCheck = 10;
}

OvTasks::OvTasks(QObject* parent)
    : QObject(parent)
{
    setGamepadProbe(&gamepad::anyPadConnected);
}

OvTasks::~OvTasks()
{
    setGamepadProbe({});
    stopping = true;
    if (thread.joinable())
        thread.join();
}

void OvTasks::start()
{
    if (thread.joinable()) {
        if (!stopping)
            return;
        // A stopped loop may still be finishing its last pass.
        thread.join();
    }
    stopping = false;
    thread = std::thread(helmkit::withCrashStack([this] { doWork(); }));
}

void OvTasks::stop()
{
    stopping = true;
}

void OvTasks::doWork()
{
    spdlog::debug("doWork begin");
    for (int pass = 0; !stopping; ++pass) {
        if (pass % kPassesPerCheck == 0) {
            int mask = 0;
            int count = 0;
            gamepad::PadState state;
            for (int user = 0; user < gamepad::kMaxUsers && !stopping; ++user) {
                if (gamepad::getState(user, &state)) {
                    mask = helmkit::bitOr(mask, 1 << user);
                    ++count;
                }
            }
            if (!stopping && mask != lastPadMask) {
                lastPadMask = mask;
                gamepadCount = count;
                emit gamepadsChanged(count);
            }
        }
        helmkit::sleepMs(kPassMs);
    }
    spdlog::debug("doWork end");
}
