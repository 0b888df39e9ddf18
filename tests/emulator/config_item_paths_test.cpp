// Where a configuration item is copied from and to, for both directions.

#include "emulator/ConfigItem.h"
#include "emulator/Emulator.h"

#include "support/isolated_home.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// One row of the resolution table. `existingStoreFile` is a file under the install folder that is
// made before the call. `source` and `target` are the paths expected after `resolvePaths`. A
// `source` of nullopt means the call must return false, and then `target` is not read.
struct PathCase {
    const char* name;
    ConfigItem item;
    std::wstring romBase;
    bool exportBack;
    int controlMode;
    // A file of the store that exists before the resolution ("" for none).
    const char* existingStoreFile;
    // Expected paths: "I/" stands for the install folder, "D/" for Documents;
    // nullopt when the item is skipped.
    std::optional<std::string> source;
    std::optional<std::string> target;
};

// Control modes passed to `resolvePaths`. The keyboard mode is expected to take sources from
// `UserKeyBoardCfg` and the gamepad mode from `UserGamePadCfg`.
constexpr int kGamepad = 1;
constexpr int kKeyboard = 2;

// Per-game item: the rows expect "~" to become the ROM base name, so "cfg/~.cfg" with base "sf2"
// gives "I/cfg/sf2.cfg". When the user store has no "sf2.cfg" and the call is an import,
// "default.cfg" is expected in its place.
const ConfigItem kPerGame{"default.cfg", "~.cfg", "cfg/~.cfg"};

// Rows expected to be refused (nullopt) cover a target climbing above or lying outside the install
// folder, a source leaving the store, "$" that leads upwards or stands inside a path, and "~" only
// in the source on import. A leading "$/" maps to Documents, and a registry key is kept verbatim.
const PathCase kPathCases[] = {
    {"GameFileInstalledWhenTheStoreHasIt", kPerGame, L"sf2", false, kGamepad, "UserGamePadCfg/sf2.cfg",
     "I/UserGamePadCfg/sf2.cfg", "I/cfg/sf2.cfg"},
    {"DefaultInstalledForAGamePlayedFirst", kPerGame, L"sf2", false, kGamepad, "",
     "I/UserGamePadCfg/default.cfg", "I/cfg/default.cfg"},
    {"ExportSavesUnderTheGamesName", kPerGame, L"sf2", true, kGamepad, "", "I/UserGamePadCfg/sf2.cfg",
     "I/cfg/sf2.cfg"},
    {"KeyboardModeUsesTheKeyboardStore", {std::nullopt, "keys.cfg", "cfg/keys.cfg"}, L"sf2", false, kKeyboard, "",
     "I/UserKeyBoardCfg/keys.cfg", "I/cfg/keys.cfg"},
    {"NoGameInstallsTheDefault", kPerGame, L"", false, kGamepad, "", "I/UserGamePadCfg/default.cfg",
     "I/cfg/default.cfg"},
    {"NoGameAndNoDefaultSkips", {std::nullopt, "~.cfg", "cfg/~.cfg"}, L"", false, kGamepad, "", std::nullopt,
     std::nullopt},
    {"GameMarkerOnlyInSourceSkipsImport", {std::nullopt, "~.cfg", "cfg/fixed.cfg"}, L"sf2", false, kGamepad, "",
     std::nullopt, std::nullopt},
    {"GameMarkerOnlyInSourceKeptOnExport", {std::nullopt, "~.cfg", "cfg/fixed.cfg"}, L"sf2", true, kGamepad, "",
     "I/UserGamePadCfg/~.cfg", "I/cfg/fixed.cfg"},
    {"DollarMeansDocuments", {std::nullopt, "doc.ini", "$/Emu/doc.ini"}, L"sf2", false, kGamepad, "",
     "I/UserGamePadCfg/doc.ini", "D/Emu/doc.ini"},
    {"RegistryKeyStaysAsItIs", {std::nullopt, "keys.reg", "HKEY_CURRENT_USER\\Software\\Emu"}, L"sf2", false,
     kGamepad, "", "I/UserGamePadCfg/keys.reg", "HKEY_CURRENT_USER\\Software\\Emu"},
    {"TargetAboveTheInstallFolderRefused", {std::nullopt, "keys.cfg", "../../keys.cfg"}, L"sf2", false, kGamepad, "",
     std::nullopt, std::nullopt},
    {"AbsoluteTargetRefused", {std::nullopt, "keys.cfg", "/tmp/keys.cfg"}, L"sf2", false, kGamepad, "", std::nullopt,
     std::nullopt},
    {"SourceOutsideTheStoreRefused", {std::nullopt, "../KeyBoardCfg/keys.cfg", "cfg/keys.cfg"}, L"sf2", false,
     kGamepad, "", std::nullopt, std::nullopt},
    {"DocumentsLeftUpwardsRefused", {std::nullopt, "doc.ini", "$/../doc.ini"}, L"sf2", true, kGamepad, "",
     std::nullopt, std::nullopt},
    {"DollarInsideAPathRefused", {std::nullopt, "doc.ini", "cfg/$/doc.ini"}, L"sf2", false, kGamepad, "",
     std::nullopt, std::nullopt},
};

class ConfigItemPaths : public testsupport::IsolatedHome, public ::testing::WithParamInterface<PathCase> {
protected:
    // Turns the table's shorthand into real paths. For example, "I/cfg/sf2.cfg" becomes
    // installDir()/"cfg/sf2.cfg". `rfind(prefix, 0) == 0` is a prefix test, and text without a
    // known prefix, such as a registry key, is returned unchanged.
    std::string expand(const std::string& expected) const
    {
        if (expected.rfind("I/", 0) == 0)
            return (installDir() / expected.substr(2)).string();
        if (expected.rfind("D/", 0) == 0)
            return (home() / "Documents" / expected.substr(2)).string();
        return expected;
    }

    // Install folder under the isolated home; `expand` and the pre-made store file both rely on
    // this one location.
    fs::path installDir() const { return home() / "Emulator" / "GBA" / "Emu"; }
};

TEST_P(ConfigItemPaths, Resolve)
{
    const PathCase& c = GetParam();
    // An empty `existingStoreFile` has a zero first character, which means no file is made. The
    // parent folder is created first because `ofstream` does not create folders.
    if (*c.existingStoreFile) {
        fs::create_directories((installDir() / c.existingStoreFile).parent_path());
        std::ofstream(installDir() / c.existingStoreFile) << "x";
    }
    // `resolvePaths` rewrites the item in place, and the parameter is const, so a copy is
    // resolved.
    ConfigItem item = c.item;
    const bool kept =
        item.resolvePaths(c.romBase, helmkit::utf8ToWide(installDir().string()), c.exportBack, c.controlMode);
    // A refused item must be reported as not kept. The early return skips the path checks, since
    // nothing was expected for it.
    ASSERT_EQ(kept, c.source.has_value());
    if (!kept)
        return;
    EXPECT_EQ(item.source, expand(*c.source));
    EXPECT_EQ(item.target, expand(*c.target));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigItemPaths, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Items sharing a source collapse to the first one, so `aWithDefault` and the second `a` are
// dropped. The survivor keeps no default. The expected order a, c, b differs from the input order
// a, b, c, so this order is asserted as well.
TEST(UniqueConfigItems, FirstOfEachGroupStays)
{
    const ConfigItem a{std::nullopt, "a", "cfg/a"};
    const ConfigItem aWithDefault{"d.cfg", "a", "cfg/a"};
    const ConfigItem b{std::nullopt, "b", "cfg/b"};
    const ConfigItem c{std::nullopt, "c", "cfg/c"};
    std::vector<ConfigItem> items{a, b, aWithDefault, c, a};

    Emulator::uniqueConfigItems(items);

    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].source, "a");
    EXPECT_FALSE(items[0].defaultsource);
    EXPECT_EQ(items[1].source, "c");
    EXPECT_EQ(items[2].source, "b");
}

} // namespace
