#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// How long a wait for a state lasts at most on a machine with processors to spare. A
// wait ends as soon as the state is reached, so only a fault runs it out; the limit
// is generous so that a busy machine never does.
inline constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(60);

// The busiest machine the waits allow for: every processor committed four times over.
inline constexpr double kMostOvercommitment = 4;

// How many times over the machine's processors are committed now: the tasks ready to
// run per processor (the larger of the last minute's average and the present count),
// from 1 for a machine with processors to spare up to kMostOvercommitment.
double overcommitment();

// A limit meant for a machine with processors to spare, for the time the machine takes
// now: stretched by its present overcommitment. For the waits that take a fixed limit
// (Qt's blocking waits).
std::chrono::milliseconds stretched(std::chrono::milliseconds limit = kWaitLimit);

// Polls the condition until it holds or the limit has passed, handling the calling
// thread's Qt events (posted events, timers, deferred deletes) in between, so that
// what the test waits for can happen on this thread too. The limit is meant for a
// machine with processors to spare: while the machine is busier, each stretch of the
// wait counts for that much less of it. Works on threads without an event loop and
// in programs without Qt. Returns the condition's last answer.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = kWaitLimit);

} // namespace testsupport
