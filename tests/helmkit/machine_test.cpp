/*
 * Checks the machine identity helpers. newGuidString must give distinct version 4 UUIDs in
 * upper-case hex. Each identifier reader's untrimmed form must equal its trimmed value padded to a
 * table column and ended by a carriage return. Where no firmware UUID can be read, csproductUuid
 * must reshape /etc/machine-id into UUID form, and on x86 the processor id must be sixteen
 * upper-case hex digits.
 */
#include "helmkit/machine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>

namespace {

// Accepts only 0-9 and A-F, so lower-case hex fails and the check covers letter case too. Empty
// text passes.
bool isUpperHex(const std::string& text)
{
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F'))
            return false;
    }
    return true;
}

TEST(NewGuidString, IsARandomVersion4UuidInUpperCase)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string guid = helmkit::newGuidString();
        ASSERT_EQ(guid.size(), 36u);
        for (const std::size_t dash : {8u, 13u, 18u, 23u})
            EXPECT_EQ(guid[dash], '-') << guid;
        std::string digits = guid;
        std::erase(digits, '-');
        EXPECT_TRUE(isUpperHex(digits)) << guid;
        // Position 14 holds the version digit and position 19 the variant, which must be 8, 9, A
        // or B.
        EXPECT_EQ(guid[14], '4') << guid;
        EXPECT_NE(std::string("89AB").find(guid[19]), std::string::npos) << guid;
        seen.insert(guid);
    }
    // Any repeat among the hundred draws would shrink the set below 100.
    EXPECT_EQ(seen.size(), 100u);
}

// Untrimmed identifiers keep the tool's table shape: the value, padded to its
// column, then a carriage return.
struct IdentifierCase {
    const char* name;
    std::string (*read)(bool);
    // The column heading's length. The column is the wider of heading and value, plus two.
    std::size_t headingLength;
};

class MachineIdentifier : public ::testing::TestWithParam<IdentifierCase> {};

TEST_P(MachineIdentifier, UntrimmedFormPadsTheTrimmedOne)
{
    const std::string value = GetParam().read(true);
    if (value.empty()) {
        EXPECT_EQ(GetParam().read(false), "");
        return;
    }
    // For a 3-character value under an 11-character heading, width is max(3, 11) + 2 = 13, so 10
    // spaces follow it. A 16-digit processor id gets width 18 and 2 spaces.
    const std::size_t width = std::max(value.size(), GetParam().headingLength) + 2;
    EXPECT_EQ(GetParam().read(false), value + std::string(width - value.size(), ' ') + "\r");
}

INSTANTIATE_TEST_SUITE_P(Cases, MachineIdentifier, ::testing::Values(
    IdentifierCase{"csproduct_uuid", &helmkit::csproductUuid, 4},
    IdentifierCase{"processor_id", &helmkit::cpuProcessorId, 11},
    IdentifierCase{"bios_serial", &helmkit::biosSerialNumber, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsproductUuid, FallsBackToTheMachineIdInUuidForm)
{
    // A readable product_uuid would take precedence, so the fallback cannot be seen here.
    if (std::ifstream("/sys/class/dmi/id/product_uuid"))
        GTEST_SKIP() << "the firmware UUID is readable here";
    std::string machineId;
    std::ifstream("/etc/machine-id") >> machineId;
    if (machineId.size() != 32)
        GTEST_SKIP() << "no machine id here";
    // The 32 hex digits are split 8-4-4-4-12 and then upper-cased.
    std::string expected = machineId.substr(0, 8) + '-' + machineId.substr(8, 4) + '-' + machineId.substr(12, 4) +
                           '-' + machineId.substr(16, 4) + '-' + machineId.substr(20);
    for (auto& c : expected)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(helmkit::csproductUuid(true), expected);
}

#if defined(__x86_64__) || defined(__i386__)
TEST(CpuProcessorId, IsSixteenHexDigits)
{
    const std::string id = helmkit::cpuProcessorId(true);
    EXPECT_EQ(id.size(), 16u);
    EXPECT_TRUE(isUpperHex(id)) << id;
}
#endif

} // namespace
