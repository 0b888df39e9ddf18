#pragma once

#include <string>

// Facts about the machine and fresh identifiers.
namespace helmkit {

// 64 on a 64-bit machine (as the kernel reports it), else 32.
int osBits();

// The machine identifiers, each shaped like the value line of the Windows
// management tool's table: the value, blank-padded to the width of its column
// (the longer of the column heading and the value) plus two blanks, then a
// carriage return. With trim true the bare value. Empty when the machine has no
// such identifier.

// The product UUID (upper-case, 8-4-4-4-12) from the firmware when readable, else
// the systemd machine id in that form. Empty for the all-F placeholder.
std::string csproductUuid(bool trim);

// CPUID leaf 1 as 16 upper-case hexadecimal digits: EDX, then EAX.
std::string cpuProcessorId(bool trim);

// The system serial number from the firmware when readable, else empty.
std::string biosSerialNumber(bool trim);

// A new random (version 4) UUID: upper-case hexadecimal groups of 8, 4, 4, 4 and
// 12 digits joined by '-', without braces.
std::string newGuidString();

} // namespace helmkit
