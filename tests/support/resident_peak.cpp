#include "support/resident_peak.h"

#include <fstream>
#include <string>

#include <malloc.h>

namespace testsupport {

namespace {

// A field of /proc/self/status in bytes; -1 when it cannot be read.
std::int64_t statusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1)) * 1024;
    }
    return -1;
}

} // namespace

std::int64_t residentPeakOf(const std::function<void()>& work)
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from now
    const std::int64_t before = statusBytes("VmRSS");
    work();
    return statusBytes("VmHWM") - before;
}

} // namespace testsupport
