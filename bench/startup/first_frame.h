#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

// Xlib's Display, kept out of the including file's names.
struct _XDisplay;

// Sees a program's first frame arrive at the X server, the same way for every
// program: what the screen shows is read back from the server, so a frame counts
// only once its pixels are there (a program that reports its own paint may report
// it well before its pixels have been sent). The program's first frame is the first
// moment its first viewable top-level window of at least 200x200 (found by
// _NET_WM_PID, as a direct child of the root or of a window manager's frame) shows,
// on any of three lines across it (at a quarter, half and three quarters of its
// height), pixels of at least two colours other than those the screen showed there
// before the program started: a window filled with its background alone is not a
// frame yet. Needs a window that the program draws itself with something on those
// lines (Qt's windows have no background of their own, so nothing else fills them).
class FirstFrameWatch {
public:
    explicit FirstFrameWatch(_XDisplay* display);
    ~FirstFrameWatch();
    FirstFrameWatch(const FirstFrameWatch&) = delete;
    FirstFrameWatch& operator=(const FirstFrameWatch&) = delete;

    // Keeps what the screen shows now; call it before starting the program.
    void takeBackground();

    // Polls the server every millisecond until the process's first frame is there,
    // the process has ended (`running` false) or the limit has passed; the steady
    // clock's time of the poll that saw it, in nanoseconds since the clock's epoch.
    template <typename Running>
    std::optional<int64_t> waitForFirstFrame(pid_t pid, std::chrono::milliseconds limit, const Running& running);

private:
    // True when the process's window shows pixels of its own.
    bool framePresent(pid_t pid);

    _XDisplay* display_;
    struct Background;
    Background* background_ = nullptr;
};

template <typename Running>
std::optional<int64_t> FirstFrameWatch::waitForFirstFrame(pid_t pid, std::chrono::milliseconds limit,
                                                          const Running& running)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline && running()) {
        if (framePresent(pid))
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}
