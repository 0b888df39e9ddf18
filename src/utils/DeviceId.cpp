/*
 * Builds a device identifier from whichever machine identifiers can be read.
 * readMachineIdentifiers asks for the processor id only when the product UUID is empty, and for
 * the serial number only when the processor id was found. deviceIdOf hashes what was found, or a
 * fresh GUID, into decimal text.
 */
#include "utils/DeviceId.h"

#include <helmkit/machine.h>

#include <cstdint>

namespace {

uint32_t fnv1a32(const std::string& bytes)
{
    // These are the 32-bit FNV-1a offset basis and prime; the multiply wraps modulo 2^32 because
    // the value is a uint32_t.
    uint32_t hash = 2166136261u;
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

std::string hashSource(const MachineIdentifiers& ids)
{
    if (!ids.productUuid.empty())
        return ids.productUuid + "\n";
    if (!ids.processorId.empty() && !ids.serialNumber.empty())
        return ids.processorId + "\n" + ids.serialNumber + "\n";
    return {};
}

} // namespace

MachineIdentifiers readMachineIdentifiers()
{
    MachineIdentifiers ids;
    ids.productUuid = helmkit::csproductUuid(false);
    if (ids.productUuid.empty()) {
        ids.processorId = helmkit::cpuProcessorId(false);
        if (!ids.processorId.empty())
            ids.serialNumber = helmkit::biosSerialNumber(false);
    }
    return ids;
}

std::wstring deviceIdOf(const MachineIdentifiers& ids, const std::function<std::string()>& newGuid)
{
    std::string source = hashSource(ids);
    if (source.empty())
        source = newGuid();
    return std::to_wstring(fnv1a32(source));
}
