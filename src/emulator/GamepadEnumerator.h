#pragma once

#include "Guid.h"

#include <gamepad/gamepad.h>

#include <string>
#include <vector>

// The attached game controllers as the emulators' configuration files name
// them, in the order they were attached: pad i is position i of the list.
class GamepadEnumerator {
public:
    GamepadEnumerator() = default;

    // Lists the attached controllers, with xinputOnly only the pads of the
    // XInput kind. Called once; always 0.
    int init(bool xinputOnly);

    int count() const;

    // The device's instance GUID; the zero GUID for an index out of range.
    GUID instanceGuid(int index) const;

    // The instance GUID as 36 upper-case characters without braces
    // (XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX); all zeros out of range.
    std::string guidString(int index) const;

private:
    bool xinputOnly_ = false;
    std::vector<gamepad::DeviceInfo> devices_;
};
