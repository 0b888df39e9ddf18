/*
 * Runs one background thread that owns SDL's controller subsystems and hands what it sees to
 * callers on other threads. The thread loads SDL, opens each attached controller and gives each
 * pad a user slot. Then, every kPollInterval, it pumps events, resyncs devices when one is added
 * or removed, copies each pad's state into slots_ and sends the wanted motor speeds. Callers touch
 * only slots_ and deviceList_, under mutex_, and each query first waits for ready_ until
 * kStartLimit past construction. devices_, applied_ and sdl_ belong to the thread alone. stop()
 * sets stopping_, which ends the loop; the thread then closes the controllers and quits the
 * subsystems.
 */
#include "hub.h"

#include "device_ids.h"
#include "pad_mapping.h"
#include "sdl_library.h"

#include <helmkit/Minidmp.h>

#include <algorithm>
#include <optional>

namespace gamepad {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK;
// The wait on wake_ between polls also ends early once stop() sets stopping_.
constexpr auto kPollInterval = std::chrono::milliseconds(8);

// SDL stops a rumble after the duration it is given; a running one is renewed
// well before it would stop, so the motors run until they are changed.
constexpr Uint32 kRumbleDurationMs = 2000;
// A rumble sent at t=0 would stop by itself at 2000 ms; driveMotors resends it at the first poll
// at or after 1000 ms.
constexpr auto kRumbleRenewal = std::chrono::milliseconds(1000);

bool validUser(int user)
{
    // Both -1 and kMaxUsers are refused here, before slots_ is indexed.
    return user >= 0 && user < kMaxUsers;
}

bool isDeviceEvent(Uint32 type)
{
    // Only attach and detach trigger a resync; pumpEvents discards every other event it drains.
    return type == SDL_JOYDEVICEADDED || type == SDL_JOYDEVICEREMOVED;
}

} // namespace

Hub& Hub::instance()
{
    // Left alive to the process's end: a thread still inside the controller library
    // then finds its hub where it was.
    static Hub* const hub = new Hub;
    // Its destructor runs during static destruction and calls stop(), which may detach the thread
    // rather than wait for it.
    static const struct StopAtExit {
        ~StopAtExit() { hub->stop(); }
    } stopAtExit;
    return *hub;
}

Hub::Hub()
{
    // withCrashStack gives the thread its own alternate signal stack before run() starts.
    thread_ = std::thread(helmkit::withCrashStack([this] {
        run();
        // run() leaves sdl_ null when SDL2 could not be loaded, so the cleanup is called only when
        // it was.
        if (sdl_)
            sdl_->tlsCleanup();
        std::lock_guard lock(mutex_);
        // ended_ lets stop() tell a finished thread from one still inside the controller library;
        // it joins only the finished one.
        ended_ = true;
        wake_.notify_all();
    }));
}

void Hub::stop()
{
    std::unique_lock lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    // Waits at most kStopLimit; a thread that has not ended by then is detached, so the process's
    // exit is not held up.
    if (wake_.wait_for(lock, kStopLimit, [this] { return ended_; })) {
        lock.unlock();
        thread_.join();
    } else {
        thread_.detach();
    }
}

void Hub::waitUntilStarted(std::unique_lock<std::mutex>& lock)
{
    // Returns at once when ready_ is set. A caller arriving after startedAt_ + kStartLimit does
    // not wait at all, even if the thread never became ready.
    wake_.wait_until(lock, startedAt_ + kStartLimit, [this] { return ready_; });
}

bool Hub::getState(int user, PadState* state)
{
    std::unique_lock lock(mutex_);
    waitUntilStarted(lock);
    // An invalid user and an unconnected slot both give false and leave *state untouched.
    if (!validUser(user) || !slots_[user].connected)
        return false;
    *state = slots_[user].state;
    return true;
}

bool Hub::anyPadConnected()
{
    std::unique_lock lock(mutex_);
    waitUntilStarted(lock);
    return std::any_of(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.connected; });
}

bool Hub::setVibration(int user, std::uint16_t leftMotor, std::uint16_t rightMotor)
{
    std::unique_lock lock(mutex_);
    waitUntilStarted(lock);
    if (!validUser(user) || !slots_[user].connected)
        return false;
    // Only recorded here; driveMotors sends it at its next poll, up to kPollInterval later.
    slots_[user].wanted = {leftMotor, rightMotor};
    return true;
}

std::vector<DeviceInfo> Hub::listDevices()
{
    std::unique_lock lock(mutex_);
    waitUntilStarted(lock);
    // A copy taken under the lock; publish replaces deviceList_ only when devices changed.
    return deviceList_;
}

void Hub::run()
{
    // The program handles its own signals; SDL must not turn SIGINT and SIGTERM
    // into events nobody reads.
    sdl_ = sdlLibrary();
    bool started = false;
    bool haptic = false;
    if (sdl_) {
        sdl_->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // started needs a return of 0. On failure the thread still sets ready_ below, so callers
        // stop waiting.
        started = sdl_->initSubSystem(kSubsystems) == 0;
        // Some pads rumble only through the haptic subsystem; pads work without it.
        haptic = started && sdl_->initSubSystem(SDL_INIT_HAPTIC) == 0;
    }
    if (started) {
        syncDevices();
        // The devices found at the start are published before ready_ is set, so the first query
        // already sees them.
        publish(true);
    }
    {
        std::lock_guard lock(mutex_);
        ready_ = true;
    }
    wake_.notify_all();
    // Without SDL the thread ends here with every slot disconnected, so every query gives false or
    // an empty list.
    if (!started)
        return;

    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // The lock covers only the wait; SDL calls run without it, so callers are never held
            // by a slow poll.
            if (wake_.wait_for(lock, kPollInterval, [this] { return stopping_; }))
                break;
        }
        pumpEvents();
        driveMotors();
    }

    for (Device& device : devices_) {
        if (device.controller)
            sdl_->gameControllerClose(device.controller);
    }
    devices_.clear();
    // The haptic subsystem is quit only when it was started.
    sdl_->quitSubSystem(haptic ? kSubsystems | SDL_INIT_HAPTIC : kSubsystems);
}

void Hub::pumpEvents()
{
    sdl_->pumpEvents();
    bool devicesChanged = false;
    SDL_Event events[32];
    int count;
    // Drains the queue in batches of 32 until it is empty; a negative count from an error ends the
    // loop as zero does.
    while ((count = sdl_->peepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
        devicesChanged = devicesChanged || std::any_of(events, events + count, [](const SDL_Event& event) {
            return isDeviceEvent(event.type);
        });
    }
    if (devicesChanged)
        syncDevices();
    // Pad states are read on every poll; the device list is copied only when devicesChanged is
    // true.
    publish(devicesChanged);
}

void Hub::syncDevices()
{
    std::vector<SDL_JoystickID> attached;
    // Devices whose instance id is already in devices_ stay open as they are; only new ids are
    // opened.
    for (int index = 0; index < sdl_->numJoysticks(); ++index) {
        const SDL_JoystickID id = sdl_->joystickGetDeviceInstanceID(index);
        attached.push_back(id);
        const bool known = std::any_of(devices_.begin(), devices_.end(), [id](const Device& device) {
            return device.id == id;
        });
        if (!known)
            openDevice(index);
    }

    // Drops each device whose instance id is no longer attached, closing its controller and
    // freeing its slot under the lock.
    std::erase_if(devices_, [&](Device& device) {
        if (std::find(attached.begin(), attached.end(), device.id) != attached.end())
            return false;
        if (device.controller)
            sdl_->gameControllerClose(device.controller);
        if (device.user >= 0) {
            // The slot is free from now on: no more vibration requests for it.
            std::lock_guard lock(mutex_);
            slots_[device.user].connected = false;
            slots_[device.user].wanted = {};
        }
        return true;
    });
    // Runs after the removals, so slots freed just now can go to pads that had none.
    assignUsers();
}

void Hub::openDevice(int deviceIndex)
{
    Device device;
    device.id = sdl_->joystickGetDeviceInstanceID(deviceIndex);
    // A joystick that is not a game controller is kept with a null controller: it appears in
    // deviceList_ but never gets a user.
    device.controller = sdl_->isGameController(deviceIndex) ? sdl_->gameControllerOpen(deviceIndex) : nullptr;
    DeviceInfo& info = device.info;
    info.vendorId = sdl_->joystickGetDeviceVendor(deviceIndex);
    info.productId = sdl_->joystickGetDeviceProduct(deviceIndex);
    info.productGuid = productGuid(info.vendorId, info.productId);
    info.instanceGuid = instanceGuid(device.id, info.vendorId, info.productId, sdl_->joystickGetDeviceGUID(deviceIndex));
    const char* name = sdl_->joystickNameForIndex(deviceIndex);
    // A null name is stored as an empty string.
    info.name = name ? name : "";
    info.xinputKind = isXInputKind(sdl_->gameControllerTypeForIndex(deviceIndex), info.vendorId);
    devices_.push_back(std::move(device));
}

void Hub::assignUsers()
{
    std::array<bool, kMaxUsers> taken{};
    for (const Device& device : devices_) {
        if (device.user >= 0)
            taken[device.user] = true;
    }
    for (Device& device : devices_) {
        if (!device.controller || device.user >= 0)
            continue;
        // The lowest free slot comes first: with users 0 and 2 taken, the next pad gets 1.
        const auto free = std::find(taken.begin(), taken.end(), false);
        // Once all kMaxUsers slots are taken, the remaining pads stay without a user until a later
        // sync frees one.
        if (free == taken.end())
            return;
        *free = true;
        device.user = int(free - taken.begin());
    }
}

Hub::Device* Hub::deviceOfUser(int user)
{
    const auto it = std::find_if(devices_.begin(), devices_.end(), [user](const Device& device) {
        return device.user == user;
    });
    // assignUsers hands out each slot once, so at most one device matches; null when none holds
    // the user.
    return it == devices_.end() ? nullptr : &*it;
}

void Hub::publish(bool devicesChanged)
{
    // Pads are read outside the lock; only the copy into slots_ is locked.
    std::array<std::optional<PadState>, kMaxUsers> pads;
    for (int user = 0; user < kMaxUsers; ++user) {
        if (const Device* device = deviceOfUser(user))
            pads[user] = readPad(*sdl_, device->controller);
    }

    std::lock_guard lock(mutex_);
    for (int user = 0; user < kMaxUsers; ++user) {
        Slot& slot = slots_[user];
        const bool connected = pads[user].has_value();
        if (!connected) {
            // A slot with no device is marked disconnected but keeps its last state and packet
            // number.
            slot.connected = false;
            continue;
        }
        PadState next = *pads[user];
        // The packet number carries over and rises by one only when the state changed or the pad
        // just reconnected, so an idle pad keeps its number.
        next.packetNumber = slot.state.packetNumber;
        if (!slot.connected || next != slot.state)
            ++next.packetNumber;
        slot.state = next;
        slot.connected = true;
    }
    if (devicesChanged) {
        deviceList_.clear();
        for (const Device& device : devices_)
            deviceList_.push_back(device.info);
    }
}

void Hub::driveMotors()
{
    std::array<Motors, kMaxUsers> wanted;
    {
        std::lock_guard lock(mutex_);
        for (int user = 0; user < kMaxUsers; ++user)
            wanted[user] = slots_[user].wanted;
    }
    const auto now = std::chrono::steady_clock::now();
    for (int user = 0; user < kMaxUsers; ++user) {
        AppliedMotors& applied = applied_[user];
        Device* device = deviceOfUser(user);
        if (!device) {
            // Forgetting the applied motors makes a pad that later takes this user start from
            // zero.
            applied = {};
            continue;
        }
        // {0,0} is sent with duration 0 to stop the motors and is never renewed.
        const bool running = wanted[user] != Motors{};
        // Skips unless the wanted speeds changed or a running rumble is due. For example,
        // {100,200} applied at t is resent at the first poll at or after t+1000 ms.
        if (wanted[user] == applied.motors && !(running && now - applied.at >= kRumbleRenewal))
            continue;
        sdl_->gameControllerRumble(device->controller, wanted[user].left, wanted[user].right,
                                 running ? kRumbleDurationMs : 0);
        applied = {wanted[user], now};
    }
}

} // namespace gamepad
