/*
 * Downloads the given addresses with curl as a timing reference, returning the seconds taken or
 * -1. Each address goes into a curl config file in a new folder, paired with an output file named
 * by its index. curl then runs once with up to `parallel` transfers at a time, and every output
 * must exist and be non-empty for the time to count.
 */
#include "curl_reference.h"

#include "bench_support.h"

#include <fstream>

namespace fs = std::filesystem;

double fetchWithCurl(const std::vector<std::string>& urls, int parallel, const fs::path& dir)
{
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path config = dir / "urls.cfg";
    {
        std::ofstream out(config);
        for (std::size_t i = 0; i < urls.size(); ++i)
            out << "url = \"" << urls[i] << "\"\noutput = \"" << (dir / std::to_string(i)).string() << "\"\n";
    }
    const auto start = benchsupport::Clock::now();
    // One connection per picture, as the image loader opens them.
    const bool ran = benchsupport::runQuietly({"curl", "--silent", "--show-error", "--fail", "--no-progress-meter",
                                               "--header", "Connection: close", "--parallel", "--parallel-max",
                                               std::to_string(parallel), "--config", config.string()});
    // Only curl's own run is timed, not writing the config or checking the outputs.
    const double took = benchsupport::seconds(benchsupport::Clock::now() - start);
    for (std::size_t i = 0; ran && i < urls.size(); ++i) {
        std::error_code ec;
        // A missing file sets ec; an empty one also counts as a failed fetch.
        if (fs::file_size(dir / std::to_string(i), ec) == 0 || ec)
            return -1;
    }
    return ran ? took : -1;
}
