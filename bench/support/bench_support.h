#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// What the benchmark programs share: timing, running the reference tool they are
// measured against, and a scratch folder.
namespace benchsupport {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d);

// Runs the program (looked up on the PATH; args[0] is its name) with its standard
// output discarded and waits for it. True when it ran and exited with 0.
bool runQuietly(const std::vector<std::string>& args);

// A new empty folder under the system temporary folder; empty when none could be made.
std::filesystem::path makeScratchDir();

} // namespace benchsupport
