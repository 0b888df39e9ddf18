/*
 * Starts a private Xvfb server and points DISPLAY at it for the object's life. The server reports
 * its display number over a pipe; the constructor checks that display with Xlib before it sets
 * DISPLAY, and any failing step leaves its reason in failure_ and stops. The destructor closes the
 * connection, restores DISPLAY and ends the server.
 */
#include "support/private_display.h"

#include "support/wait.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

PrivateDisplay::PrivateDisplay()
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        failure_ = "no pipe for the X server's display number";
        return;
    }
    // The write end becomes the server's descriptor 3, where -displayfd 3 writes.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on descriptor 3 only, so the server keeps just that end of the
    // pipe.
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 3);
    char* const argv[] = {const_cast<char*>("Xvfb"),     const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                          const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),        const_cast<char*>("-screen"),
                          const_cast<char*>("0"),         const_cast<char*>("640x480x24"), nullptr};
    const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        server_ = -1;
        ::close(pipe[0]);
        failure_ = "no X server (Xvfb) to stand in for the desktop";
        return;
    }
    // With the parent's write end closed, the read end reports its end when the server exits
    // without a number.
    const std::string number = readDisplayNumber(pipe[0]);
    ::close(pipe[0]);
    if (number.empty()) {
        failure_ = "the X server (Xvfb) did not start";
        return;
    }
    const std::string name = ":" + number;
    if (!(x_ = XOpenDisplay(name.c_str()))) {
        failure_ = "cannot reach the X server at " + name;
        return;
    }
    display_.emplace("DISPLAY", name);
}

PrivateDisplay::~PrivateDisplay()
{
    if (x_)
        XCloseDisplay(x_);
    display_.reset();
    if (server_ > 0) {
        ::kill(server_, SIGTERM);
        // waitpid is retried when a signal interrupts it, so the server is reaped before the
        // object goes.
        while (::waitpid(server_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

std::string PrivateDisplay::readDisplayNumber(int pipe)
{
    // The server writes the number and a line end once it listens, or closes the
    // pipe by ending when it cannot start.
    std::string text;
    waitFor([&] {
        pollfd ready{pipe, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            return false;
        char buffer[16];
        const ssize_t got = ::read(pipe, buffer, sizeof buffer);
        // End of file or a read error ends the wait; text without a line end then gives no number.
        if (got <= 0)
            return true;
        text.append(buffer, static_cast<size_t>(got));
        return text.find('\n') != std::string::npos;
    });
    const size_t end = text.find('\n');
    // For "99\n" this gives "99"; text with no line end gives an empty string, which the
    // constructor takes as a failed start.
    return end == std::string::npos ? std::string() : text.substr(0, end);
}

} // namespace testsupport
