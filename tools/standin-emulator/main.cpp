// A native stand-in for an emulator program. It shows no window: it records how it was
// started (arguments, working folder and the configuration files installed beside it)
// into "standin-run.json" next to itself and exits.
//
// Environment switches, for tests that need more than a record:
//   ORVANE_STANDIN_EDIT       a configuration file (relative to this program's folder, or
//                             absolute) to which a line is appended, so that the copy of
//                             the configuration back into the user's store can be checked;
//   ORVANE_STANDIN_SLEEP_MS   stay running this long before exiting;
//   ORVANE_STANDIN_EXIT_CODE  the exit code (0 when absent).

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The folder whose files the emulators of the demo catalogue read their settings from.
constexpr const char* kConfigFolder = "cfg";
constexpr const char* kRecordFile = "standin-run.json";

std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

long envNumber(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::strtol(value, nullptr, 10) : 0;
}

nlohmann::json configFiles(const fs::path& home)
{
    nlohmann::json files = nlohmann::json::object();
    std::error_code ec;
    const fs::path folder = home / kConfigFolder;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec))
            files[fs::relative(it->path(), home, ec).generic_string()] = readWhole(it->path());
    }
    return files;
}

// Appends this run to the record, keeping earlier runs; written through a temporary file
// so that a reader never sees half a record.
void appendRun(const fs::path& home, const nlohmann::json& run)
{
    const fs::path record = home / kRecordFile;
    nlohmann::json runs = nlohmann::json::parse(readWhole(record), nullptr, false);
    if (!runs.is_array())
        runs = nlohmann::json::array();
    runs.push_back(run);
    const fs::path temp = record.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << runs.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    std::error_code ec;
    fs::rename(temp, record, ec);
    if (ec)
        std::cerr << "cannot write " << record << ": " << ec.message() << '\n';
}

void editConfig(const fs::path& home, int runNumber)
{
    const char* target = std::getenv("ORVANE_STANDIN_EDIT");
    if (!target || !*target)
        return;
    fs::path path(target);
    if (path.is_relative())
        path = home / path;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << "standin-edited=" << runNumber << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const fs::path home = ec ? fs::current_path() : self.parent_path();

    nlohmann::json run;
    run["argv"] = nlohmann::json::array();
    for (int i = 0; i < argc; ++i)
        run["argv"].push_back(argv[i]);
    run["cwd"] = fs::current_path(ec).string();
    run["pid"] = static_cast<long>(getpid());
    run["configs"] = configFiles(home);

    const nlohmann::json earlier = nlohmann::json::parse(readWhole(home / kRecordFile), nullptr, false);
    const int runNumber = earlier.is_array() ? static_cast<int>(earlier.size()) + 1 : 1;
    appendRun(home, run);
    editConfig(home, runNumber);

    if (const long sleepMs = envNumber("ORVANE_STANDIN_SLEEP_MS"); sleepMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    return static_cast<int>(envNumber("ORVANE_STANDIN_EXIT_CODE"));
}
