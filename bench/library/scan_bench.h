#pragma once

// Builds a RomPath tree of 20,000 files (platform folders holding game folders),
// scans every game folder for its ROM files through GameUtil and has `find` list
// the same tree. Prints the best time of each and returns the reference's time
// divided by ours, or a negative value when the reference could not run.
double runScanBenchmark();
