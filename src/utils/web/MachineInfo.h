#pragma once

#include <string>
#include <vector>

// The processor and display adapters named in feedback reports.

// The processor's name: the first "model name" line of /proc/cpuinfo; empty when
// there is none.
std::string processorName();

// The display adapters: the PCI display-class devices as "vendor device", from
// `lspci -mm` when it runs, else "PCI vendor:device" ids from /sys/bus/pci/devices.
// lspci is given 30 s and ended after that, or at once at the program's quit
// (helmkit::ChildWaitsEnded); what it wrote until then counts, and when that names
// no adapter the ids are read instead. Possibly empty. Blocks the calling thread
// while lspci runs: not for the GUI thread.
std::vector<std::string> displayAdapters();

// The two readers above on given texts.
std::string processorNameFromCpuinfo(const std::string& cpuinfo);
std::vector<std::string> displayAdaptersFromLspci(const std::string& lspciMachineOutput);
