#pragma once

// Builds a RomPath tree of 20,000 files (platform folders holding game folders),
// scans every game folder for its ROM files through GameUtil, and does the same
// work in-process with readdir and the platforms' extension lists. Prints the best
// time of each and returns the reference's time divided by ours, or a negative
// value when the two did not find the same files.
double runScanBenchmark();
