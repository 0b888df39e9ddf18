#pragma once

#include <string>

// Downloads 1 GiB in three volumes from the local demo service (the program at
// `demoService`) through DownloadMgr and with curl, five times each, one after the
// other in turn. Both are timed from the moment the download is asked for (the task
// handed to the manager, curl started) to the moment the last volume is complete on
// disk (the task seen finished, curl ended). Prints the median of each and returns
// curl's median time divided by ours (our throughput as a share of curl's), or a
// negative value when the service does not start, a download fails or curl cannot
// run.
double runDownloadBenchmark(const std::string& demoService);
