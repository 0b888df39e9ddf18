/*
 * Tests how a device id is derived from machine identifiers, and how AppUtil2 creates it once and
 * stores it in the settings file. The parameterized cases pass identifiers padded as machine
 * queries return them, then check the resulting id and whether the fallback GUID source was
 * called. The last test races two threads on the first creation.
 */
#include "utils/AppUtil2.h"
#include "utils/DeviceId.h"
#include "utils/OvUtil.h"

#include "support/temp_dir.h"

#include <helmkit/ini.h>
#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Identifiers shaped as the machine queries return them: the value padded to its
// column, two blanks and a carriage return.
struct DeviceIdCase {
    const char* name;
    MachineIdentifiers ids;
    const wchar_t* expected;
    bool usesGuid;
};

class DeviceIdOf : public ::testing::TestWithParam<DeviceIdCase> {};

TEST_P(DeviceIdOf, HashesTheFirstUsableIdentifiers)
{
    bool guidAsked = false;
    // Records whether deviceIdOf calls the fallback. In these cases it does so only when neither a
    // product UUID nor a processor id with a serial is present.
    const auto guid = [&] {
        guidAsked = true;
        return std::string("8E6A5D2C-1F0B-4C1A-9E57-0D2B3A4F5E6D");
    };
    EXPECT_EQ(deviceIdOf(GetParam().ids, guid), GetParam().expected);
    EXPECT_EQ(guidAsked, GetParam().usesGuid);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, DeviceIdOf,
    ::testing::Values(
        DeviceIdCase{"ProductUuid", {"4C4C4544-0042-3510-8052-B4C04F4B4E32  \r", "BFEBFBFF000906EA  \r", ""},
                     L"867706076", false},
        DeviceIdCase{"ProcessorAndSerial", {"", "BFEBFBFF000906EA  \r", "PF2ABCDE  \r"}, L"968863970", false},
        DeviceIdCase{"ProcessorWithoutSerial", {"", "BFEBFBFF000906EA  \r", ""}, L"1932315789", true},
        DeviceIdCase{"Nothing", {"", "", ""}, L"1932315789", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceId, IsMadeOnceAndWrittenToTheSettings)
{
    testsupport::TempDir dir;
    // Points the settings path at a temporary file; it is cleared at the end so that later tests
    // do not write there.
    OvUtil::configPath = helmkit::utf8ToWide((dir / "orvane.cfg").string());

    std::wstring first;
    std::wstring second;
    // Two threads ask at once and must get the same id, which must also be the one written under
    // [User] DeviceId.
    std::thread a([&] { first = AppUtil2::getDeviceId(); });
    std::thread b([&] { second = AppUtil2::getDeviceId(); });
    a.join();
    b.join();

    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.find_first_not_of(L"0123456789"), std::wstring::npos);
    EXPECT_EQ(helmkit::iniReadString(L"User", L"DeviceId", L"", OvUtil::configPath), first);
    OvUtil::configPath.clear();
}

} // namespace
