/*
 * Tests the gamepad library against virtual pads. It checks where each button and axis lands in
 * the state getState reports, how attached game controllers fill the user slots, what listDevices
 * reports for each device, and that setVibration reaches one pad's motors. PadTest owns every
 * VirtualPad a test attaches and waits in TearDown for the device list to empty, so no test sees
 * another's devices. The back end notices changes some time later, so checks poll with waitFor
 * rather than reading once.
 */
#include "virtual_pad.h"

#include "support/wait.h"

#include <gamepad/gamepad.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

using testsupport::VirtualPad;
using testsupport::waitFor;

namespace {

// Empty when getState refuses the slot, that is, when no pad holds it.
std::optional<gamepad::PadState> stateOf(int user)
{
    gamepad::PadState state;
    if (!gamepad::getState(user, &state))
        return std::nullopt;
    return state;
}

// The pad's controls with the packet number left out.
gamepad::PadState controlsOf(int user)
{
    // An empty slot reads as the default state; clearing the packet number leaves only the
    // controls to compare.
    gamepad::PadState state = stateOf(user).value_or(gamepad::PadState{});
    state.packetNumber = 0;
    return state;
}

// Each test starts and ends with no device attached.
class PadTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        pads.clear();
        // Asserted, so a device that does not go away fails the test that attached it.
        ASSERT_TRUE(waitFor([] { return gamepad::listDevices().empty(); }));
    }

    // The pads are held through unique_ptr, so the returned reference stays valid while the vector
    // grows, until the pad is reset or cleared.
    VirtualPad& attach(const VirtualPad::Model& model = {})
    {
        pads.push_back(std::make_unique<VirtualPad>(model));
        return *pads.back();
    }

    std::vector<std::unique_ptr<VirtualPad>> pads;
};

// --- one control at a time, as the pad of user 0 reports it -----------------

struct ControlCase {
    // A set button means the case presses it; otherwise the axis is moved to value.
    const char* name;
    std::optional<SDL_GameControllerButton> button;
    SDL_GameControllerAxis axis;
    Sint16 value;
    // The whole state expected after the change, all other controls at rest.
    gamepad::PadState expected;
};

// A rest state with only the given button bits set.
gamepad::PadState withButtons(std::uint16_t bits)
{
    gamepad::PadState state;
    state.buttons = bits;
    return state;
}

// Two overloads: 8-bit members are triggers, 16-bit members are sticks.
gamepad::PadState withAxis(std::uint8_t gamepad::PadState::*trigger, std::uint8_t value)
{
    gamepad::PadState state;
    state.*trigger = value;
    return state;
}

gamepad::PadState withAxis(std::int16_t gamepad::PadState::*stick, std::int16_t value)
{
    gamepad::PadState state;
    state.*stick = value;
    return state;
}

// Button cases never touch an axis, so the axis is INVALID and its value unused.
ControlCase button(const char* name, SDL_GameControllerButton b, std::uint16_t bits)
{
    return {name, b, SDL_CONTROLLER_AXIS_INVALID, 0, withButtons(bits)};
}

template <typename Field>
ControlCase axis(const char* name, SDL_GameControllerAxis a, Sint16 value, Field field, int expected)
{
    // The cast through the member's own type picks the matching withAxis overload.
    return {name, std::nullopt, a, value, withAxis(field, decltype(gamepad::PadState{}.*field)(expected))};
}

using S = gamepad::PadState;

// Triggers map 32767 to 255 and 0 to 127, so an SDL trigger at 0 is halfway. Stick X passes as is.
// Stick Y is flipped: -32768 up gives 32767, and 32767 down gives -32767. Guide sets no bit, so
// the state must stay at rest.
const ControlCase kControlCases[] = {
    button("DpadUp", SDL_CONTROLLER_BUTTON_DPAD_UP, gamepad::DPAD_UP),
    button("DpadDown", SDL_CONTROLLER_BUTTON_DPAD_DOWN, gamepad::DPAD_DOWN),
    button("DpadLeft", SDL_CONTROLLER_BUTTON_DPAD_LEFT, gamepad::DPAD_LEFT),
    button("DpadRight", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, gamepad::DPAD_RIGHT),
    button("Start", SDL_CONTROLLER_BUTTON_START, gamepad::START),
    button("Back", SDL_CONTROLLER_BUTTON_BACK, gamepad::BACK),
    button("LeftStick", SDL_CONTROLLER_BUTTON_LEFTSTICK, gamepad::LEFT_THUMB),
    button("RightStick", SDL_CONTROLLER_BUTTON_RIGHTSTICK, gamepad::RIGHT_THUMB),
    button("LeftShoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, gamepad::LEFT_SHOULDER),
    button("RightShoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, gamepad::RIGHT_SHOULDER),
    button("A", SDL_CONTROLLER_BUTTON_A, gamepad::A),
    button("B", SDL_CONTROLLER_BUTTON_B, gamepad::B),
    button("X", SDL_CONTROLLER_BUTTON_X, gamepad::X),
    button("Y", SDL_CONTROLLER_BUTTON_Y, gamepad::Y),
    button("GuideHasNoBit", SDL_CONTROLLER_BUTTON_GUIDE, 0),
    axis("LeftTriggerFull", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, &S::leftTrigger, 255),
    axis("LeftTriggerHalfway", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0, &S::leftTrigger, 127),
    axis("RightTriggerFull", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, &S::rightTrigger, 255),
    axis("LeftStickRight", SDL_CONTROLLER_AXIS_LEFTX, 32767, &S::thumbLX, 32767),
    axis("LeftStickLeft", SDL_CONTROLLER_AXIS_LEFTX, -32768, &S::thumbLX, -32768),
    axis("LeftStickUp", SDL_CONTROLLER_AXIS_LEFTY, -32768, &S::thumbLY, 32767),
    axis("LeftStickDown", SDL_CONTROLLER_AXIS_LEFTY, 32767, &S::thumbLY, -32767),
    axis("RightStickRight", SDL_CONTROLLER_AXIS_RIGHTX, 20000, &S::thumbRX, 20000),
    axis("RightStickUp", SDL_CONTROLLER_AXIS_RIGHTY, -20000, &S::thumbRY, 20000),
};

// Makes gtest print a case by its name.
void PrintTo(const ControlCase& c, std::ostream* out)
{
    *out << c.name;
}

class GamepadControls : public PadTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(GamepadControls, ReachTheirPlaceInThePadLayout)
{
    const ControlCase& c = GetParam();
    VirtualPad& pad = attach();
    ASSERT_TRUE(waitFor([] { return stateOf(0).has_value(); }));
    EXPECT_EQ(controlsOf(0), gamepad::PadState{}) << "a pad at rest";
    // Kept to tell whether the change bumped the packet number.
    const std::uint32_t packetAtRest = stateOf(0)->packetNumber;

    if (c.button)
        pad.setButton(*c.button, true);
    else
        pad.setAxis(c.axis, c.value);

    // A case that expects no change cannot wait for one, so it sleeps a fixed time, then checks
    // that both the controls and the packet number stayed.
    if (c.expected == gamepad::PadState{}) {
        // Nothing may change: give the back-end time to see the control.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(controlsOf(0), gamepad::PadState{});
        EXPECT_EQ(stateOf(0)->packetNumber, packetAtRest);
    } else {
        // Otherwise it waits for the expected controls and requires a new packet number.
        EXPECT_TRUE(waitFor([&] { return controlsOf(0) == c.expected; }));
        EXPECT_NE(stateOf(0)->packetNumber, packetAtRest);
    }
}

INSTANTIATE_TEST_SUITE_P(EachControl, GamepadControls, ::testing::ValuesIn(kControlCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- users 0 to 3 -------------------------------------------------------------

// Pad i of a test holds its left stick at (i + 1) * 1000, so a user's stick
// tells which pad holds the slot.
Sint16 markOf(int pad)
{
    // Pad 0 gives 1000, pad 4 gives 5000; the new pad in KeepTheirSlotWhileOthersLeave gives 6000.
    return Sint16((pad + 1) * 1000);
}

class GamepadUsers : public PadTest {
protected:
    void attachMarked(int count)
    {
        // Each pad gets its own name and holds its left stick at its mark.
        for (int i = 0; i < count; ++i)
            attach({.name = "Pad " + std::to_string(i)}).setAxis(SDL_CONTROLLER_AXIS_LEFTX, markOf(i));
    }

    // Which pad holds each user slot: its index, or -1 for an empty slot.
    static std::vector<int> holders()
    {
        std::vector<int> result;
        for (int user = 0; user < gamepad::kMaxUsers; ++user) {
            const auto state = stateOf(user);
            // Reads the mark back: a stick at 3000 gives 3000 / 1000 - 1 = 2. This relies on stick
            // X passing unchanged, as LeftStickRight shows.
            result.push_back(state ? state->thumbLX / 1000 - 1 : -1);
        }
        return result;
    }

    static bool holdersAre(const std::vector<int>& expected)
    {
        // Polls until the slots match, since joins and leaves are seen late.
        return waitFor([&] { return holders() == expected; });
    }
};

class GamepadUsersByCount : public GamepadUsers, public ::testing::WithParamInterface<int> {};

TEST_P(GamepadUsersByCount, FirstFourPadsTakeTheSlotsInAttachOrder)
{
    const int count = GetParam();
    attachMarked(count);
    std::vector<int> expected;
    // Pads 0 to count - 1 fill the lowest slots; with 5 pads the fifth gets none.
    for (int user = 0; user < gamepad::kMaxUsers; ++user)
        expected.push_back(user < count ? user : -1);

    EXPECT_TRUE(holdersAre(expected)) << ::testing::PrintToString(holders());
    // Every attached device is listed, also the fifth, which holds no slot.
    EXPECT_EQ(gamepad::anyPadConnected(), count > 0);
    EXPECT_EQ(gamepad::listDevices().size(), std::size_t(count));
}

INSTANTIATE_TEST_SUITE_P(Counts, GamepadUsersByCount, ::testing::Values(0, 1, 2, 5),
                         [](const auto& info) { return "Pads" + std::to_string(info.param); });

TEST_F(GamepadUsers, KeepTheirSlotWhileOthersLeave)
{
    attachMarked(5);
    // Asserted, because the later steps assume this layout.
    ASSERT_TRUE(holdersAre({0, 1, 2, 3}));

    // The waiting fifth pad takes the freed slot; the others stay where they are.
    pads[1].reset();
    EXPECT_TRUE(holdersAre({0, 4, 2, 3})) << ::testing::PrintToString(holders());

    // No pad waits any more: the slot stays empty.
    pads[0].reset();
    EXPECT_TRUE(holdersAre({-1, 4, 2, 3})) << ::testing::PrintToString(holders());

    // A new pad takes the lowest free slot.
    attach().setAxis(SDL_CONTROLLER_AXIS_LEFTX, markOf(5));
    EXPECT_TRUE(holdersAre({5, 4, 2, 3})) << ::testing::PrintToString(holders());
}

TEST_F(GamepadUsers, OutOfRangeUsersHaveNoPad)
{
    attachMarked(1);
    ASSERT_TRUE(holdersAre({0, -1, -1, -1}));
    gamepad::PadState state;
    // A marker, to show a refused call writes nothing into the state.
    state.packetNumber = 77;
    EXPECT_FALSE(gamepad::getState(-1, &state));
    EXPECT_FALSE(gamepad::getState(gamepad::kMaxUsers, &state));
    EXPECT_EQ(state.packetNumber, 77u) << "state left untouched";
}

// --- the device list ----------------------------------------------------------

using GamepadDevices = PadTest;

TEST_F(GamepadDevices, ListDescribesEveryAttachedDevice)
{
    // An attached model and whether listDevices must report it as of XInput kind.
    struct Expected {
        VirtualPad::Model model;
        bool xinputKind;
    };
    // Two identical models check that instance GUIDs still differ. The PS4 style, no-id and
    // flight-stick devices are not of XInput kind; the Microsoft-id ones are.
    const Expected devices[] = {
        {{0x045E, 0x028E, "Xbox 360 style"}, true},
        {{0x045E, 0x028E, "Xbox 360 style"}, true},
        {{0x054C, 0x09CC, "PS4 style"}, false},
        {{0x045E, 0x0FFF, "Other Microsoft"}, true},
        {{0x0000, 0x0000, "No ids"}, false},
        {{0x046D, 0xC215, "Flight stick", SDL_JOYSTICK_TYPE_FLIGHT_STICK}, false},
    };
    for (const Expected& device : devices)
        attach(device.model);
    // All six devices, the flight stick included, must be listed.
    ASSERT_TRUE(waitFor([&] { return gamepad::listDevices().size() == std::size(devices); }));

    const std::vector<gamepad::DeviceInfo> listed = gamepad::listDevices();
    // Listed devices are matched by index, so the list must keep attach order.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(devices[i].model.name);
        const gamepad::DeviceInfo& info = listed[i];
        const VirtualPad::Model& model = devices[i].model;
        EXPECT_EQ(info.name, model.name);
        EXPECT_EQ(info.vendorId, model.vendorId);
        EXPECT_EQ(info.productId, model.productId);
        EXPECT_EQ(info.xinputKind, devices[i].xinputKind);
        // Product id in the high 16 bits, vendor id in the low: 0x028E << 16 | 0x045E is
        // 0x028E045E.
        EXPECT_EQ(info.productGuid.Data1, std::uint32_t(model.productId) << 16 | model.vendorId);
        // Bytes 2 to 7 of Data4 hold the letters PIDVID.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.productGuid.Data4 + 2), 6), "PIDVID");
        // Each instance GUID is non-zero and differs from every device listed before it.
        EXPECT_NE(info.instanceGuid, gamepad::Guid{});
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(info.instanceGuid, listed[j].instanceGuid) << "same as device " << j;
    }

    // Only game controllers are pads: the flight stick takes no slot.
    EXPECT_TRUE(waitFor([] { return stateOf(3).has_value(); }));
    gamepad::PadState state;
    // Slot 4 gives no state.
    EXPECT_FALSE(gamepad::getState(4, &state));

    // Instance GUIDs stay while a device is attached, also when others leave.
    pads[0].reset();
    // After the first device leaves, the remaining devices keep their order and their instance
    // GUIDs.
    ASSERT_TRUE(waitFor([&] { return gamepad::listDevices().size() == std::size(devices) - 1; }));
    const std::vector<gamepad::DeviceInfo> after = gamepad::listDevices();
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].instanceGuid, listed[i + 1].instanceGuid) << after[i].name;
}

// --- vibration ----------------------------------------------------------------

using GamepadVibration = PadTest;

TEST_F(GamepadVibration, RunsTheMotorsOfThatUsersPadOnly)
{
    VirtualPad& first = attach();
    VirtualPad& second = attach();
    // Waiting for slot 1 means the second pad holds it.
    ASSERT_TRUE(waitFor([] { return stateOf(1).has_value(); }));

    // The two motor values reach that pad in the same order; the first pad's motors stay at zero.
    EXPECT_TRUE(gamepad::setVibration(1, 0, 65280));
    EXPECT_TRUE(waitFor([&] { return second.rumble() == std::pair<Uint16, Uint16>(0, 65280); }));
    EXPECT_EQ(first.rumble(), (std::pair<Uint16, Uint16>(0, 0)));

    // Zero for both motors stops the second pad again.
    EXPECT_TRUE(gamepad::setVibration(1, 0, 0));
    EXPECT_TRUE(waitFor([&] { return second.rumble() == std::pair<Uint16, Uint16>(0, 0); }));

    // Both an empty slot and a negative user return false.
    EXPECT_FALSE(gamepad::setVibration(2, 100, 100)) << "no pad in slot 2";
    EXPECT_FALSE(gamepad::setVibration(-1, 100, 100));
}

} // namespace
