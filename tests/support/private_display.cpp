#include "support/private_display.h"

#include <helmkit/strings.h>

#include <X11/Xlib.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace testsupport {

PrivateDisplay::PrivateDisplay() : name_(":" + std::to_string(100 + getpid() % 20000))
{
    if (!server_.start(L"Xvfb", {helmkit::utf8ToWide(name_), L"-nolisten", L"tcp", L"-screen", L"0", L"640x480x24"})) {
        failure_ = "no X server (Xvfb) to stand in for the desktop";
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(x_ = XOpenDisplay(name_.c_str())) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!x_) {
        failure_ = "cannot reach the X server at " + name_;
        return;
    }
    display_.emplace("DISPLAY", name_);
}

PrivateDisplay::~PrivateDisplay()
{
    if (x_)
        XCloseDisplay(x_);
    display_.reset();
    if (server_.isStarted()) {
        server_.terminate();
        server_.wait();
    }
}

} // namespace testsupport
