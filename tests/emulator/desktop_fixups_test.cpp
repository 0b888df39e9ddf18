// The after-start fix-up that closes DeSmuME's start dialog, on a private X
// server standing in for the desktop. Its windows are made as Wine shows those of
// a Windows program: the program's file name as their class, its process in
// _NET_WM_PID.

#include "emulator/NdsEmulator.h"

#include "support/private_display.h"
#include "support/wait.h"

#include <helmkit/process.h>

#include <unistd.h>

// Xlib's macros clash with Qt's names, so it comes after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

constexpr const char* kDialogTitle = "DeSmuME 0.9.11 svn0 x86-JIT";

class DesktopFixups : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (display.failure())
            GTEST_SKIP() << *display.failure();
        x = display.x();
        // The emulator's process: a program that waits.
        ASSERT_TRUE(emulator.start(L"sleep", {L"60"}));
    }

    void TearDown() override
    {
        if (emulator.isStarted()) {
            emulator.terminate();
            emulator.wait();
        }
    }

    // A top-level window as Wine makes one for a Windows program; shown at once
    // unless `shown` is false.
    Window openWindow(const char* windowClass, const char* title, long pid, bool shown = true)
    {
        const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 200, 100, 0, 0, 0);
        XClassHint hint{const_cast<char*>(windowClass), const_cast<char*>(windowClass)};
        XSetClassHint(x, window, &hint);
        XStoreName(x, window, title);
        const unsigned long owner = static_cast<unsigned long>(pid);
        XChangeProperty(x, window, XInternAtom(x, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&owner), 1);
        XSelectInput(x, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        if (!shown) {
            XFlush(x);
            return window;
        }
        XMapWindow(x, window);
        for (XEvent event; XNextEvent(x, &event), event.type != MapNotify;) {
        }
        return window;
    }

    // Whether the window gets a press of Escape within the limit.
    bool escapePressed(Window window, std::chrono::milliseconds limit = testsupport::kWaitLimit)
    {
        const KeyCode escape = XKeysymToKeycode(x, XK_Escape);
        return testsupport::waitFor(
            [&] {
                XEvent event;
                while (XCheckWindowEvent(x, window, KeyPressMask, &event)) {
                    if (event.xkey.keycode == escape)
                        return true;
                }
                return false;
            },
            limit);
    }

    testsupport::PrivateDisplay display;
    Display* x = nullptr;
    helmkit::Process emulator;
};

struct DialogCase {
    const char* name;
    int showAfterMs;  // the dialog is made at once and shown this much later
};

class DeSmuMEDialog : public DesktopFixups, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DeSmuMEDialog, StartDialogOfTheStartedProgramGetsEscapeOnceShown)
{
    const Window otherDialog = openWindow("desmume.exe", "Another dialog", emulator.pid());
    const Window otherProgram = openWindow("desmume.exe", kDialogTitle, getpid());
    const bool later = GetParam().showAfterMs > 0;
    const Window dialog = openWindow("desmume.exe", kDialogTitle, emulator.pid(), !later);
    XFlush(x);
    std::thread show;
    if (later) {
        show = std::thread([this, dialog] {
            std::this_thread::sleep_for(std::chrono::milliseconds(GetParam().showAfterMs));
            Display* other = XOpenDisplay(nullptr);
            XMapWindow(other, dialog);
            XCloseDisplay(other);
        });
    }

    db::Emulator row;
    row.name = "DeSmuME";
    row.emu_type = 127;
    EXPECT_TRUE(NdsEmulator(row).onLaunchLater(emulator, {}, L""));
    if (show.joinable())
        show.join();

    EXPECT_TRUE(escapePressed(dialog));
    // The presses went out together: a second is plenty to see a wrong one.
    EXPECT_FALSE(escapePressed(otherDialog, std::chrono::seconds(1)));
    EXPECT_FALSE(escapePressed(otherProgram, std::chrono::seconds(1)));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeSmuMEDialog,
                         ::testing::Values(DialogCase{"ShownAtOnce", 0}, DialogCase{"ShownLater", 500}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
