#pragma once

class QWidget;

// Test hook, off by default: with ORVANE_TEST_MILESTONES=<file> in the environment
// the program appends one line "<name> <nanoseconds>" to that file each time it
// reaches a start-up milestone, the time read from the monotonic clock
// (std::chrono::steady_clock), so that a benchmark that started the program can
// tell how long each step took. The one milestone is "shown" (the main window's
// first frame was painted); with it comes the line "libraries <count>", the number
// of shared libraries the process has mapped at that moment (from /proc/self/maps).
// The startup benchmark times the first frame itself at the X server, and from this
// report to it; it sees the filled home page through the automation socket
// (Automation.h). Without the variable nothing is written.
namespace milestones {

// Reports `name` once, after the widget's first paint.
void reportFirstPaint(QWidget* widget, const char* name);

} // namespace milestones
