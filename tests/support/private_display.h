#pragma once

#include "support/isolated_home.h"

#include <sys/types.h>

#include <optional>
#include <string>

// Xlib's Display, kept out of the including test's names.
struct _XDisplay;

namespace testsupport {

// A private X server (Xvfb) standing in for the desktop, named by DISPLAY for the
// object's lifetime, with a connection of the test's own. The server picks a free
// display number itself and tells it once it listens there (-displayfd), so that
// servers started at once by parallel tests never share a number and the
// connection always reaches this one. The server is ended when the object goes.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Why there is no display (no Xvfb, or it cannot be reached); nothing once it runs.
    const std::optional<std::string>& failure() const { return failure_; }
    // The test's connection; null on failure.
    _XDisplay* x() const { return x_; }

private:
    // The display number the server tells on the pipe; empty when it tells none.
    std::string readDisplayNumber(int pipe);

    pid_t server_ = -1;
    _XDisplay* x_ = nullptr;
    std::optional<std::string> failure_;
    std::optional<ScopedEnv> display_;
};

} // namespace testsupport
