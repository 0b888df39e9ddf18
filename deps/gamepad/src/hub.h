#pragma once

#include <gamepad/gamepad.h>

#include <SDL.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace gamepad {

// Owns SDL's controller subsystems on one thread: pumps their events, keeps
// every attached controller open, gives pads their user slots, drives the
// motors and publishes what it sees for the other threads.
struct SdlLibrary;

class Hub {
public:
    // The process's one hub; the first call starts its thread. A query waits until
    // the devices attached at the start are published, but never past kStartLimit
    // from the start: a controller library that hangs while it starts (on a session
    // bus that never answers) leaves the pads unseen instead of holding its callers.
    // The hub is never destroyed; at the process's end its thread is asked to stop
    // and waited for up to kStopLimit, then left to end with the process.
    static Hub& instance();

    static constexpr std::chrono::seconds kStartLimit{3};
    static constexpr std::chrono::seconds kStopLimit{1};

    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    bool getState(int user, PadState* state);
    bool anyPadConnected();
    bool setVibration(int user, std::uint16_t leftMotor, std::uint16_t rightMotor);
    std::vector<DeviceInfo> listDevices();

private:
    struct Device {
        SDL_JoystickID id;
        SDL_GameController* controller;  // null for a joystick that is no pad
        DeviceInfo info;
        int user = -1;
    };
    struct Motors {
        std::uint16_t left = 0;
        std::uint16_t right = 0;
        bool operator==(const Motors&) const = default;
    };
    struct Slot {
        bool connected = false;
        PadState state;
        Motors wanted;  // as last asked through setVibration
    };
    struct AppliedMotors {
        Motors motors;
        std::chrono::steady_clock::time_point at;
    };

    Hub();
    void stop();
    void waitUntilStarted(std::unique_lock<std::mutex>& lock);
    void run();
    void pumpEvents();
    void syncDevices();
    void openDevice(int deviceIndex);
    void assignUsers();
    void publish(bool devicesChanged);
    void driveMotors();
    Device* deviceOfUser(int user);

    // The owner thread's own records.
    const SdlLibrary* sdl_ = nullptr;  // set once the thread runs; null without SDL
    std::vector<Device> devices_;  // in attach order
    std::array<AppliedMotors, kMaxUsers> applied_{};

    // Shared with the callers, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    const std::chrono::steady_clock::time_point startedAt_ = std::chrono::steady_clock::now();
    bool ready_ = false;
    bool stopping_ = false;
    bool ended_ = false;
    std::array<Slot, kMaxUsers> slots_{};
    std::vector<DeviceInfo> deviceList_;

    std::thread thread_;
};

} // namespace gamepad
