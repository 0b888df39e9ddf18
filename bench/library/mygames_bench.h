#pragma once

#include <string>

// The my-games page opened on libraries of 500, 1,000, 2,000 and 5,000 games (with
// cached covers), each in a fresh process of this program (`self`) so that its
// memory is its own. Prints, per size, the time from the page's first activation
// to its first painted grid, the longest time the window went without repainting
// meanwhile (until the covers are in), and the memory the page took per game; then
// the growth of the time from 500 to 5,000 games. False when a run failed.
bool runMyGamesBenchmark(const std::string& self);

// One run of the page on `games` games, in this process: prints one line
// "page <ms> stall <ms> mib <per game>". Returns the process's exit code.
int runMyGamesPage(int argc, char** argv, int games);
