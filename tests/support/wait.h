#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// How long a wait for a state lasts at most. A wait ends as soon as the state is
// reached, so only a fault runs it out; the limit is generous so that a loaded
// machine never does.
inline constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(60);

// Polls the condition until it holds or the limit has passed, handling the calling
// thread's Qt events (posted events, timers, deferred deletes) in between, so that
// what the test waits for can happen on this thread too. Works on threads without
// an event loop and in programs without Qt. Returns the condition's last answer.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = kWaitLimit);

} // namespace testsupport
