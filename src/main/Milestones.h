#pragma once

class QWidget;

// Test hook, off by default: with ORVANE_TEST_MILESTONES=<file> in the environment
// the program appends one line "<name> <nanoseconds>" to that file each time it
// reaches a start-up milestone, the time read from the monotonic clock
// (std::chrono::steady_clock), so that a benchmark that started the program can
// tell how long each step took. Milestones: "shown" (the main window's first frame
// was painted) and "home" (the home page was filled). Without the variable nothing
// is written. This is the one place the program reports its own progress to tests.
namespace milestones {

void report(const char* name);

// Reports `name` once, after the widget's first paint.
void reportFirstPaint(QWidget* widget, const char* name);

} // namespace milestones
