// Which pads the FCEUX, Fusion and Project64 adapters write, with 0 to 5
// virtual pads attached.

#include "emulator_fixture.h"

#include "emulator/Emulator.h"
#include "emulator/FceuxOptions.h"
#include "emulator/GamepadEnumerator.h"
#include "virtual_pad.h"

#include "support/temp_dir.h"
#include "support/wait.h"

#include <helmkit/ini.h>
#include <helmkit/strings.h>

#include <gamepad/gamepad.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace fs = std::filesystem;
using testsupport::VirtualPad;

namespace {

// Byte offset of the GUID inside each FCEUX binding record.
constexpr int kGuidOffset = 20;

// A row whose single key_configs entry copies the given file into "cfg/" with no default source.
db::Emulator padRow(int64_t id, int type, const char* file)
{
    db::Emulator row = EmulatorTest::standinRow(id, type);
    row.key_configs = nlohmann::json::array({{{"defaultsource", nullptr}, {"source", file},
                                              {"target", std::string("cfg/") + file}}})
                          .dump();
    return row;
}

std::string iniValue(const fs::path& file, const wchar_t* section, const wchar_t* key)
{
    // "(none)" as the fallback tells a key that was never written from one written empty.
    return helmkit::wideToUtf8(helmkit::iniReadString(section, key, L"(none)", wide(file)));
}

// The parameter is the number of game-controller pads attached before each test.
class PadWriters : public EmulatorTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        EmulatorTest::SetUp();
        // Creates the pads, then waits until the back end lists exactly that many.
        for (int i = 0; i < GetParam(); ++i)
            pads.push_back(std::make_unique<VirtualPad>());
        ASSERT_TRUE(testsupport::waitFor([this] { return static_cast<int>(gamepad::listDevices().size()) == GetParam(); }));
        // A joystick of no XInput kind is never counted as a pad.
        VirtualPad::Model other;
        other.vendorId = 0x1234;
        other.productId = 0x5678;
        other.type = SDL_JOYSTICK_TYPE_ARCADE_STICK;
        pads.push_back(std::make_unique<VirtualPad>(other));
        // Waits until the arcade stick is listed as well, so the adapters run with it attached but
        // must not count it.
        ASSERT_TRUE(testsupport::waitFor(
            [this] { return static_cast<int>(gamepad::listDevices().size()) == GetParam() + 1; }));
    }

    void TearDown() override
    {
        // Destroying the pads detaches them; the wait is not asserted, so a device left behind
        // only costs the timeout.
        pads.clear();
        testsupport::waitFor([] { return gamepad::listDevices().empty(); });
        EmulatorTest::TearDown();
    }

    // Runs the adapter's step before the start on the file as the user's store left it.
    fs::path prepare(const db::Emulator& row, const char* file, const std::string& content)
    {
        // Installs the emulator, puts the user's file in place, then runs the pre-launch step,
        // which must succeed.
        const fs::path dir = install(row, {}, {});
        writeFile(dir / "cfg" / file, content);
        EXPECT_TRUE(Emulator::create(row)->onLaunchBefore({}, L""));
        return dir / "cfg" / file;
    }

    std::vector<std::unique_ptr<VirtualPad>> pads;
};

TEST_P(PadWriters, Fusion)
{
    const fs::path file = prepare(padRow(1220001, 122, "Fusion.ini"), "Fusion.ini", "Joystick1Using=0\n");
    const int n = GetParam();
    // With 1 or 2 pads, Joystick1Using becomes "2"; with 0 or 5 it stays "0". Joystick2Using is
    // only written, as "3", with exactly two pads.
    EXPECT_EQ(iniValue(file, L"", L"Joystick1Using"), n == 1 || n == 2 ? "2" : "0");
    EXPECT_EQ(iniValue(file, L"", L"Joystick2Using"), n == 2 ? "3" : "(none)");
}

TEST_P(PadWriters, Project64)
{
    const fs::path file = prepare(padRow(1300001, 130, "Project64.cfg"), "Project64.cfg", "[Other]\nx=1\n");
    GamepadEnumerator enumerator;
    enumerator.init(true);
    const int n = GetParam();
    // The arcade stick must not be counted, so the count equals the parameter, five included.
    ASSERT_EQ(enumerator.count(), n);
    // Controller sections get the enumerator's GUIDs only with 1 or 2 pads; with 5 none are
    // written, and the unrelated section survives.
    EXPECT_EQ(iniValue(file, L"DirectInput-Controller 0", L"GUID"),
              n == 1 || n == 2 ? enumerator.guidString(0) : "(none)");
    EXPECT_EQ(iniValue(file, L"DirectInput-Controller 1", L"GUID"), n == 2 ? enumerator.guidString(1) : "(none)");
    EXPECT_EQ(iniValue(file, L"Other", L"x"), "1");
}

TEST_P(PadWriters, FceuxConfiguresUpToFourPads)
{
    // Clears the process-wide table so any GUID the adapter does not write reads as zero.
    std::memset(fceuxGamePadConfig.data(), 0, fceuxGamePadConfig.size());
    const fs::path file = prepare(padRow(1250001, 125, "fceux.cfg"), "fceux.cfg", "");
    GamepadEnumerator enumerator;
    enumerator.init(true);
    // Every record of a pad with an index below the parameter must carry that pad's instance GUID;
    // records of the other pads stay zero.
    for (int pad = 0; pad < kFceuxPadCount; ++pad) {
        GUID expected{};
        if (pad < GetParam())
            expected = enumerator.instanceGuid(pad);
        for (int record = 0; record < kFceuxRecordsPerPad; ++record) {
            GUID written{};
            std::memcpy(&written,
                        fceuxGamePadConfig.data() + pad * kFceuxPadSize + record * kFceuxBindingRecordSize + kGuidOffset,
                        sizeof written);
            EXPECT_EQ(std::memcmp(&written, &expected, sizeof written), 0) << "pad " << pad << " record " << record;
        }
    }
    // The table must also reach the configuration file.
    EXPECT_NE(testsupport::readFile(file).find("GamePadConfig "), std::string::npos);
}

// No pads, one, two, and more than any adapter configures.
INSTANTIATE_TEST_SUITE_P(Pads, PadWriters, ::testing::Values(0, 1, 2, 5),
                         [](const auto& info) { return std::to_string(info.param) + "Pads"; });

TEST(GamepadEnumeratorRange, OutOfRangeGivesZero)
{
    GamepadEnumerator enumerator;
    enumerator.init(true);
    // Both -1 and one past the last pad give the all-zero GUID text.
    EXPECT_EQ(enumerator.guidString(-1), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(enumerator.guidString(enumerator.count()), "00000000-0000-0000-0000-000000000000");
}

} // namespace
