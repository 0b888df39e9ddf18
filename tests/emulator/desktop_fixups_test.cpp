// The after-start fix-up that closes DeSmuME's start dialog, on a private X
// server standing in for the desktop.

#include "emulator/NdsEmulator.h"

#include "support/isolated_home.h"

#include <QProcess>

#include <unistd.h>

// Xlib's macros clash with Qt's names, so it comes after every Qt header.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

class DesktopFixups : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A display number of this process's own: servers that pick free numbers
        // themselves race when several tests start at once.
        displayName = ":" + std::to_string(100 + getpid() % 20000);
        server.start("Xvfb", {QString::fromStdString(displayName), "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        if (!server.waitForStarted(5000))
            GTEST_SKIP() << "no X server to stand in for the desktop";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(x = XOpenDisplay(displayName.c_str())) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_NE(x, nullptr) << "cannot reach the X server at " << displayName;
        display.emplace("DISPLAY", displayName);
    }

    void TearDown() override
    {
        if (x)
            XCloseDisplay(x);
        display.reset();
        server.terminate();
        server.waitForFinished(5000);
    }

    Window openWindow(const char* windowClass, const char* title)
    {
        const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 200, 100, 0, 0, 0);
        XClassHint hint{const_cast<char*>(windowClass), const_cast<char*>(windowClass)};
        XSetClassHint(x, window, &hint);
        XStoreName(x, window, title);
        XSelectInput(x, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        XMapWindow(x, window);
        for (XEvent event; XNextEvent(x, &event), event.type != MapNotify;) {
        }
        return window;
    }

    // Whether the window got a press of Escape within a second.
    bool escapePressed(Window window)
    {
        const KeyCode escape = XKeysymToKeycode(x, XK_Escape);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < deadline) {
            XEvent event;
            while (XCheckWindowEvent(x, window, KeyPressMask, &event)) {
                if (event.xkey.keycode == escape)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    QProcess server;
    std::string displayName;
    std::optional<testsupport::ScopedEnv> display;
    Display* x = nullptr;
};

TEST_F(DesktopFixups, DeSmuMEStartDialogGetsEscape)
{
    const Window other = openWindow("#32770", "Another dialog");
    const Window dialog = openWindow("#32770", "DeSmuME 0.9.11 svn0 x86-JIT");
    XFlush(x);
    helmkit::Process none;

    db::Emulator row;
    row.name = "DeSmuME";
    row.emu_type = 127;
    EXPECT_TRUE(NdsEmulator(row).onLaunchLater(none, {}, L""));

    EXPECT_TRUE(escapePressed(dialog));
    EXPECT_FALSE(escapePressed(other));
}

} // namespace
