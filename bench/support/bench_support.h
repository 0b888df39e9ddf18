#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// What the benchmark programs share: timing, running the reference tool they are
// measured against, resident memory and a scratch folder.
namespace benchsupport {

using Clock = std::chrono::steady_clock;

// The short mode, which the suite runs each program in once (ORVANE_BENCH_SHORT=1 in
// the environment, which the program's child processes inherit): a handful of rows,
// one repetition, only to see that the program still produces every figure it prints.
// Its timings mean nothing; a program that cannot produce a figure exits with 1.
bool shortRun();

// `full` in a measuring run, `brief` in a short one.
template <class T>
T sized(T full, T brief)
{
    return shortRun() ? brief : full;
}

double seconds(Clock::duration d);

// Runs the program (looked up on the PATH; args[0] is its name) with its standard
// output discarded and waits for it. True when it ran and exited with 0.
bool runQuietly(const std::vector<std::string>& args);

// Runs the program (args[0] is its path) and waits for it; true when it exited with
// 0. Its standard output lands in `out`.
bool runAndRead(const std::vector<std::string>& args, std::string& out);

// Resident memory of this process, in MiB; 0 when it cannot be read.
double residentMiB();

// The middle value (the upper one of an even count); 0 for none.
double median(std::vector<double> values);

// A new empty folder under the system temporary folder; empty when none could be made.
std::filesystem::path makeScratchDir();

} // namespace benchsupport
