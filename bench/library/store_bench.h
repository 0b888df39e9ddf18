#pragma once

// Stores 10,000 library games in one transaction through DbUtil's storage, and the
// same rows into the same table layout through SQLite's own interface in-process.
// Prints the best time of each and returns the reference's time divided by ours,
// or a negative value when the reference could not write its rows.
double runStoreBenchmark();
