#pragma once

// Rebuilds a library of 2,000 imported games (20,000 files) from its folders with
// "游戏资源扫描" (LibraryScan::plan and rebuild): the folders are not yet named by their
// games' ids, so every file moves into the folder of its game, and every row is
// stored. Then lists the same tree with `find`. Prints the best time of each and
// returns find's time divided by ours, or a negative value when the rescan did not
// store every game or find could not run.
double runRescanBenchmark();
