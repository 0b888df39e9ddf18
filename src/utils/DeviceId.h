#pragma once

#include <functional>
#include <string>

// The machine's identifiers as the machine queries return them (untrimmed).
struct MachineIdentifiers {
    std::string productUuid;
    std::string processorId;
    std::string serialNumber;
};

// The identifiers of this machine.
MachineIdentifiers readMachineIdentifiers();

// The device identifier: the 32-bit FNV-1a hash, in decimal, of the product UUID
// and a line end; without one, of the processor id and the serial number, each
// followed by a line end; without both, of a fresh GUID from newGuid.
std::wstring deviceIdOf(const MachineIdentifiers& ids, const std::function<std::string()>& newGuid);
