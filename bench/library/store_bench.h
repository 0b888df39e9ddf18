#pragma once

// Stores 10,000 library games in one transaction through DbUtil's storage and
// has the sqlite3 shell import the same rows into the same table layout. Prints
// the best time of each and returns the reference's time divided by ours, or a
// negative value when the reference could not run.
double runStoreBenchmark();
