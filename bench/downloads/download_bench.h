#pragma once

// Serves a 512 MiB file from a loopback HTTP server, then downloads it through
// DownloadMgr and with curl, a few times each. Prints the best time of each and
// returns our throughput divided by curl's, or a negative value when the file
// cannot be made, a download fails or curl cannot run.
double runDownloadBenchmark();
