#pragma once

#include <string>

// The classified search page against the demo service (started from
// `serviceProgram`), in a fresh process of this program (`self`): prints the time
// of the page's first showing (its first search, covers fetched from the service)
// and of a search of 40 results whose covers are in the image cache, each until the
// tiles are painted and until their covers are. False when a run failed.
bool runSearchBenchmark(const std::string& self);

// The run itself, in this process. Returns the process's exit code.
int runSearchPage(int argc, char** argv, const std::string& serviceProgram);
