#pragma once

#include <filesystem>
#include <string>
#include <vector>

// curl fetching the addresses, at most `parallel` at a time and each over a connection
// of its own, each into a file of `dir`. The whole run's seconds, from the start of curl to
// its exit; negative when curl failed or a file is missing or empty.
double fetchWithCurl(const std::vector<std::string>& urls, int parallel, const std::filesystem::path& dir);
