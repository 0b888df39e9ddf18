/*
 * Turns the command line into an Options value, one flag at a time. Flags that take a value read
 * it through two local helpers: one takes the next argument, the other also checks it as a whole
 * number within a range. The first bad or unknown argument sets `error` and ends parsing with no
 * result. The program paths are filled in only after every argument is read, because their
 * defaults depend on both --windows and --standin, wherever those appear.
 */
#include "options.h"

#include <cstdlib>
#include <system_error>

namespace demo {

namespace fs = std::filesystem;

const char* const kUsage =
    "usage: orvane-demo-service [--port N] [--https-port N] [--ports-file FILE] [--data DIR]\n"
    "                           [--standin PATH] [--windows]\n"
    "                           [--delay-ms N] [--fail PATH=STATUS] [--malformed-json]\n"
    "                           [--force-status N] [--drop-mid-body] [--ignore-range]\n"
    "                           [--hostile-names] [--bytes-per-s N]\n"
    "Serves the web service's endpoints on 127.0.0.1 and prints its address first.\n"
    "  --port N          listening port, 0 (the default) picks a free one\n"
    "  --https-port N    also listen with TLS (a test authority is written to DATA/tls)\n"
    "  --ports-file FILE listen on the ports FILE names (those of the last run with it)\n"
    "                    while they are free, else as above; then write the ports to FILE\n"
    "  --data DIR        folder for generated files, uploads and feedback (default ./demo-data)\n"
    "  --standin PATH    the stand-in emulator program (default: beside this program)\n"
    "  --windows         serve the Windows stand-ins, run under Wine, in place of the native\n"
    "                    ones: windows/standin-emulator.exe (unless --standin says otherwise)\n"
    "                    and windows/standin-installer.exe beside this program\n"
    "Misbehaviour (also switchable at run time with POST /__demo/mode):\n"
    "  --delay-ms N      delay every answer\n"
    "  --fail PATH=CODE  answer PATH (or * for every path) with that HTTP status\n"
    "  --malformed-json  answer cut-off JSON\n"
    "  --force-status N  give every JSON answer this status (for example -9)\n"
    "  --drop-mid-body   close connections halfway through a body\n"
    "  --ignore-range    answer range requests with the whole file\n"
    "  --hostile-names   begin every shown name and text with markup\n"
    "  --bytes-per-s N   send downloads no faster than N bytes a second\n";

namespace {

// True only when all of `text` is a number in [low, high]: "12x" stops std::stoll early, so `used`
// falls short of the size. "70000" for a port fails the range. Text that is not a number, or is
// too big for long long, throws and gives false.
bool readInt(const std::string& text, long long low, long long high, long long& out)
{
    try {
        std::size_t used = 0;
        out = std::stoll(text, &used);
        return used == text.size() && out >= low && out <= high;
    } catch (const std::exception&) {
        return false;
    }
}

// /proc/self/exe is the Linux link to the running program. If it cannot be read, the bare name is
// returned, which is then resolved against the working directory.
fs::path besideThisProgram(const char* name)
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path(name) : self.parent_path() / name;
}

} // namespace

// Given twice, a flag's later value wins. --fail adds to a map, so a repeated path replaces its
// earlier status.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error)
{
    Options options;
    options.dataDir = "demo-data";
    bool windows = false;
    bool standinGiven = false;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves `i` past the value it takes, so the loop does not read that value again as a flag.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        // If the value is missing, `error` was already set by value() and is left as it is.
        auto number = [&](long long low, long long high) -> std::optional<long long> {
            const auto text = value();
            long long n = 0;
            if (!text)
                return std::nullopt;
            if (!readInt(*text, low, high, n)) {
                error = "bad value for " + arg + ": " + *text;
                return std::nullopt;
            }
            return n;
        };

        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--port" || arg == "--https-port") {
            const auto n = number(0, 65535);
            if (!n)
                return std::nullopt;
            (arg == "--port" ? options.port : options.httpsPort.emplace()) = static_cast<int>(*n);
        } else if (arg == "--data" || arg == "--standin" || arg == "--ports-file") {
            const auto path = value();
            if (!path)
                return std::nullopt;
            (arg == "--data" ? options.dataDir : arg == "--standin" ? options.standinEmulator : options.portsFile) = *path;
            standinGiven = standinGiven || arg == "--standin";
        } else if (arg == "--windows") {
            windows = true;
        } else if (arg == "--delay-ms") {
            const auto n = number(0, 600000);
            if (!n)
                return std::nullopt;
            options.misbehaviour.delayMs = static_cast<int>(*n);
        } else if (arg == "--fail") {
            const auto failure = value();
            // The last '=' splits the text, so a path may contain '=': "/a=b=404" fails path
            // "/a=b" with 404. A missing value gives npos and the same error.
            const std::size_t eq = failure ? failure->rfind('=') : std::string::npos;
            long long status = 0;
            if (!failure || eq == std::string::npos || !readInt(failure->substr(eq + 1), 100, 599, status)) {
                error = "--fail needs PATH=STATUS";
                return std::nullopt;
            }
            options.misbehaviour.failPaths[failure->substr(0, eq)] = static_cast<int>(status);
        } else if (arg == "--force-status") {
            const auto n = number(-1000000, 1000000);
            if (!n)
                return std::nullopt;
            options.misbehaviour.forcedStatus = *n;
        } else if (arg == "--malformed-json") {
            // Every JSON answer's text becomes the cut-off document.
            options.misbehaviour.rawBody = kMalformedJson;
        } else if (arg == "--drop-mid-body") {
            options.misbehaviour.dropMidBody = true;
        } else if (arg == "--ignore-range") {
            options.misbehaviour.ignoreRange = true;
        } else if (arg == "--hostile-names") {
            options.misbehaviour.hostileNames = true;
        } else if (arg == "--bytes-per-s") {
            // The upper bound, 2^30, fits in an int, so the cast below cannot overflow.
            const auto n = number(0, 1LL << 30);
            if (!n)
                return std::nullopt;
            options.misbehaviour.bytesPerSecond = static_cast<int>(*n);
        } else {
            error = "unknown argument " + arg;
            return std::nullopt;
        }
    }
    // Given --standin, the path is kept even with --windows.
    if (!standinGiven)
        options.standinEmulator = besideThisProgram(windows ? "windows/standin-emulator.exe" : "orvane-standin-emulator");
    if (windows)
        options.standinInstaller = besideThisProgram("windows/standin-installer.exe");
    // Set whether or not --windows was given.
    options.standinPcGame = besideThisProgram("windows/standin-emulator.exe");
    return options;
}

} // namespace demo
