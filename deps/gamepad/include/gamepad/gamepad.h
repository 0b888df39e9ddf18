#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The program's one view of the attached game controllers. A background
// thread owns the controller library, keeps every controller open and
// publishes a snapshot that any thread may read; it starts on the first call
// of any function here and ends when the process exits.
//
// Pads are seen the way the emulators' own pad code sees them:
// - Users 0 to 3 are four pad slots. A pad that arrives takes the lowest free
//   slot and keeps it while attached; a fifth pad waits and takes the first
//   slot that frees up. Every device the controller library can map as a
//   game controller counts as a pad.
// - The device list holds every attached controller, pads and other joysticks,
//   in the order they were attached.
namespace gamepad {

inline constexpr int kMaxUsers = 4;

// Button bits of PadState::buttons.
enum Button : std::uint16_t {
    DPAD_UP = 0x0001,
    DPAD_DOWN = 0x0002,
    DPAD_LEFT = 0x0004,
    DPAD_RIGHT = 0x0008,
    START = 0x0010,
    BACK = 0x0020,
    LEFT_THUMB = 0x0040,
    RIGHT_THUMB = 0x0080,
    LEFT_SHOULDER = 0x0100,
    RIGHT_SHOULDER = 0x0200,
    A = 0x1000,
    B = 0x2000,
    X = 0x4000,
    Y = 0x8000,
};

// One pad's controls. Triggers run from 0 (released) to 255, sticks from
// -32768 to 32767 with positive Y pointing up. packetNumber changes whenever
// any control of that user's pad changes.
struct PadState {
    std::uint32_t packetNumber = 0;
    std::uint16_t buttons = 0;
    std::uint8_t leftTrigger = 0;
    std::uint8_t rightTrigger = 0;
    std::int16_t thumbLX = 0;
    std::int16_t thumbLY = 0;
    std::int16_t thumbRX = 0;
    std::int16_t thumbRY = 0;

    bool operator==(const PadState&) const = default;
};

// A 128-bit identifier in the Windows GUID layout.
struct Guid {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    bool operator==(const Guid&) const = default;
};

struct DeviceInfo {
    // Stays the same while the device is attached and differs between
    // devices attached at the same time, identical models included.
    Guid instanceGuid;
    // Identifies the model: Data1 holds (productId << 16 | vendorId) and
    // Data4 ends in "PIDVID", as Windows builds it.
    Guid productGuid;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string name;  // UTF-8
    // An Xbox 360 or Xbox One style pad, or a device of Microsoft's.
    bool xinputKind = false;
};

// Fills *state with the pad of user 0 to 3 and returns true; false, with
// *state untouched, when no pad holds that slot or the user is out of range.
bool getState(int user, PadState* state);

// Whether any of users 0 to 3 has a pad.
bool anyPadConnected();

// Runs the two motors of the user's pad (0 stops a motor) until changed.
// False when no pad holds that slot or the user is out of range.
bool setVibration(int user, std::uint16_t leftMotor, std::uint16_t rightMotor);

// The attached devices, oldest first.
std::vector<DeviceInfo> listDevices();

} // namespace gamepad
