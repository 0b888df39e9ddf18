#pragma once

#include "support/isolated_home.h"

#include <helmkit/process.h>

#include <optional>
#include <string>

// Xlib's Display, kept out of the including test's names.
struct _XDisplay;

namespace testsupport {

// A private X server (Xvfb) standing in for the desktop, on a display number of
// this process's own (servers that pick free numbers themselves race when several
// tests start at once), named by DISPLAY for the object's lifetime, with a
// connection of the test's own. The server is ended when the object goes.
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
    std::string name_;
    helmkit::Process server_;
    _XDisplay* x_ = nullptr;
    std::optional<std::string> failure_;
    std::optional<ScopedEnv> display_;
};

} // namespace testsupport
