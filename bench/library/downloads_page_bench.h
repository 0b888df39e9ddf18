#pragma once

#include <string>

// 下载管理 opened on lists of 500, 5,000 and 50,000 downloads of earlier runs (each
// of a library game, cut off while it downloaded), each in a fresh process of this
// program (`self`). Prints, per size, the time from the page's first activation to
// its first page of rows, the longest time the window went without repainting
// meanwhile and while every row is ticked and removed, and the memory the page took
// per download; then the growth of those from 500 to 50,000 downloads. False when a
// run failed.
bool runDownloadPageBenchmark(const std::string& self);

// One run of the page on `downloads` downloads, in this process: prints its result
// line (printRun) and "removal <ms>". Returns the process's exit code.
int runDownloadPage(int argc, char** argv, int downloads);
