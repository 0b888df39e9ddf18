/*
 * Reports machine identity values: the OS word size from uname, a product UUID from DMI or the
 * machine id, a processor id from CPUID, the BIOS serial, and fresh random version-4 GUIDs. When
 * trim is false, valueLine pads each identifier into a column line ending in a carriage return.
 */
#include "helmkit/machine.h"

#include "helmkit/input_file.h"
#include "helmkit/strings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sys/utsname.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace helmkit {

namespace {

constexpr const char* kAllFUuid = "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF";
// The identifier files hold one short line.
constexpr std::uint64_t kMaxValueFileBytes = 4096;

// The file's first line without surrounding blanks; empty when it cannot be read.
std::string readValue(const char* path)
{
    // Reads at most kMaxValueFileBytes. When there is no newline, find returns npos and the whole
    // text is kept.
    const std::string text = readFile(std::string(path), kMaxValueFileBytes).bytes;
    return trim(text.substr(0, text.find('\n')));
}

std::string toUpper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool isHex(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// 32 hexadecimal digits in the 8-4-4-4-12 form; empty for anything else.
std::string asUuid(const std::string& digits)
{
    if (digits.size() != 32 || !isHex(digits))
        return {};
    // Dashes go after digits 8, 12, 16 and 20, giving 36 characters, upper-cased to match the DMI
    // value.
    return toUpper(digits.substr(0, 8) + '-' + digits.substr(8, 4) + '-' + digits.substr(12, 4) + '-' +
                   digits.substr(16, 4) + '-' + digits.substr(20));
}

// The value as the management tool's table prints it in a column with this heading.
std::string valueLine(const std::string& heading, const std::string& value, bool trimmed)
{
    if (value.empty() || trimmed)
        return value;
    // Pads to two spaces past the wider of heading and value. A 36-character UUID under "UUID"
    // gives width 38, so two spaces and then the carriage return.
    const std::size_t width = std::max(heading.size(), value.size()) + 2;
    return value + std::string(width - value.size(), ' ') + '\r';
}

} // namespace

int osBits()
{
    utsname name{};
    if (uname(&name) != 0)
        return 32;
    const std::string machine = name.machine;
    // A failed uname counts as 32. Machine names containing "64", such as x86_64 and aarch64,
    // count as 64; s390x is named alone because it has no such digits.
    return machine.find("64") != std::string::npos || machine == "s390x" ? 64 : 32;
}

std::string csproductUuid(bool trim)
{
    std::string uuid = toUpper(readValue("/sys/class/dmi/id/product_uuid"));
    if (uuid.empty())
        uuid = asUuid(readValue("/etc/machine-id"));
    // A UUID that begins with all F digits counts as none and yields an empty result.
    if (uuid.rfind(kAllFUuid, 0) == 0)
        uuid.clear();
    return valueLine("UUID", uuid, trim);
}

std::string cpuProcessorId(bool trim)
{
    std::string id;
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        char text[17];
        // Formats EDX and then EAX of leaf 1 as eight hex digits each: 16 characters plus the
        // terminator fill the buffer. Off x86, or when leaf 1 is unavailable, the id stays empty.
        std::snprintf(text, sizeof text, "%08X%08X", edx, eax);
        id = text;
    }
#endif
    return valueLine("ProcessorId", id, trim);
}

std::string biosSerialNumber(bool trim)
{
    return valueLine("SerialNumber", readValue("/sys/class/dmi/id/product_serial"), trim);
}

std::string newGuidString()
{
    std::random_device device;
    unsigned char bytes[16];
    // Each 32-bit draw fills four bytes, lowest byte first, so four draws cover all 16.
    for (int i = 0; i < 16; i += 4) {
        const std::uint32_t word = device();
        for (int j = 0; j < 4; ++j)
            bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

} // namespace helmkit
