#pragma once

// Packs a 512 MiB zip archive of mostly incompressible files in a temporary
// folder, then unpacks it through ZipUtil and with bsdtar, a few times each.
// Prints the best time of each and returns our throughput divided by bsdtar's,
// or a negative value when the archive cannot be made or bsdtar cannot run.
double runUnpackBenchmark();
