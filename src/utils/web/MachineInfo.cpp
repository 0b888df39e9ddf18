/*
 * Gathers the processor name and the display adapters named in feedback reports. The processor
 * comes from /proc/cpuinfo. Adapters come from `lspci -mm` output, split by quotedFields and
 * filtered by isDisplayClass. Scanning the PCI devices in sysfs is the fallback when lspci cannot
 * start, or when it ends early without naming any adapter. The text parsers take plain strings, so
 * they can be run on given output.
 */
#include "utils/web/MachineInfo.h"

#include <helmkit/input_file.h>
#include <helmkit/process.h>
#include <helmkit/strings.h>

#include <filesystem>
#include <sstream>

namespace {

// The 30 s that lspci gets before it is ended.
constexpr std::int64_t kQueryLimitMs = 30000;
// The processor list of a machine with hundreds of cores fits.
constexpr std::uint64_t kMaxSystemFileBytes = 4u << 20;

// A file of the system's (a device's attribute, the processor list); empty when it
// cannot be read.
std::string readSmallFile(const std::filesystem::path& path)
{
    return helmkit::readFile(path.string(), kMaxSystemFileBytes).bytes;
}

// The double-quoted fields of one `lspci -mm` line, in order.
std::vector<std::string> quotedFields(const std::string& line)
{
    std::vector<std::string> fields;
    // Each field runs from one quote to the next. Setting open = close makes the loop step search
    // from just past the closing quote, so a closing quote is never taken as an opening one.
    // Example: `00:02.0 "VGA compatible controller" "Vendor" "Model"` gives three fields.
    for (size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open + 1)) {
        const size_t close = line.find('"', open + 1);
        // An unmatched trailing quote ends the scan and keeps the fields found so far.
        if (close == std::string::npos)
            break;
        fields.push_back(line.substr(open + 1, close - open - 1));
        open = close;
    }
    return fields;
}

bool isDisplayClass(const std::string& className)
{
    return className == "VGA compatible controller" || className == "3D controller"
        || className == "Display controller" || className == "XGA compatible controller";
}

std::vector<std::string> displayAdaptersFromSysfs()
{
    std::vector<std::string> adapters;
    std::error_code ec;
    // Because the directory is opened with an error_code, a missing /sys/bus/pci/devices gives an
    // empty list instead of an exception.
    for (const auto& device : std::filesystem::directory_iterator("/sys/bus/pci/devices", ec)) {
        // The class file holds text such as "0x030000"; rfind(..., 0) tests it as a prefix,
        // keeping only PCI base class 0x03, the display controllers.
        if (helmkit::trim(readSmallFile(device.path() / "class")).rfind("0x03", 0) != 0)
            continue;
        auto id = [&](const char* file) {
            std::string value = helmkit::trim(readSmallFile(device.path() / file));
            // Drops the "0x" so that, for example, "0x1234" and "0x5678" become "PCI 1234:5678"; a
            // value without the prefix is kept as read.
            return value.rfind("0x", 0) == 0 ? value.substr(2) : value;
        };
        adapters.push_back("PCI " + id("vendor") + ":" + id("device"));
    }
    return adapters;
}

} // namespace

std::string processorNameFromCpuinfo(const std::string& cpuinfo)
{
    std::istringstream lines(cpuinfo);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':');
        // The key is trimmed before it is compared because cpuinfo pads keys with tabs before the
        // colon.
        if (colon != std::string::npos && helmkit::trim(line.substr(0, colon)) == "model name")
            return helmkit::trim(line.substr(colon + 1));
    }
    return {};
}

std::vector<std::string> displayAdaptersFromLspci(const std::string& lspciMachineOutput)
{
    std::vector<std::string> adapters;
    std::istringstream lines(lspciMachineOutput);
    for (std::string line; std::getline(lines, line);) {
        const auto fields = quotedFields(line);
        // The slot is unquoted in `lspci -mm`, so the quoted fields start with the class, then the
        // vendor, then the device.
        if (fields.size() >= 3 && isDisplayClass(fields[0]))
            adapters.push_back(helmkit::trim(fields[1] + " " + fields[2]));
    }
    return adapters;
}

std::string processorName()
{
    return processorNameFromCpuinfo(readSmallFile("/proc/cpuinfo"));
}

std::vector<std::string> displayAdapters()
{
    const helmkit::CommandOutput lspci = helmkit::runCommandFor("lspci -mm", kQueryLimitMs);
    if (!lspci.started)
        return displayAdaptersFromSysfs();
    std::vector<std::string> adapters = displayAdaptersFromLspci(lspci.output);
    // When lspci finished and simply listed no display device, the empty list is returned without
    // reading sysfs. A run that was ended early but already named adapters keeps them.
    if (adapters.empty() && !lspci.finished)
        return displayAdaptersFromSysfs();
    return adapters;
}
