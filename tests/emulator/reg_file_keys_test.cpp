// Which registry files may be merged into the user's registry.

#include "emulator/RegFileKeys.h"

#include "support/hostile_files.h"
#include "support/temp_dir.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Little-endian UTF-16 with an FF FE mark, made by following each byte with a zero; correct only
// for ASCII input.
std::string utf16WithMark(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// One registry file's bytes and whether it may be merged.
struct RegCase {
    const char* name;
    std::string bytes;
    bool allowed;
};

// A file passes only when it has at least one key and every key, deletions included, lies below
// HKEY_CURRENT_USER\Software. Deleting Software itself is refused, a file without keys is refused,
// and a UTF-16 export is read as well.
const RegCase kRegCases[] = {
    {"UserSoftwareKeys", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Emu]\r\n\"Pad\"=\"1\"\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Emu\\Keys]\r\n\"A\"=dword:00000001\r\n", true},
    {"ExportedAsUtf16", utf16WithMark("Windows Registry Editor Version 5.00\r\n\r\n"
                                      "[HKEY_CURRENT_USER\\Software\\Emu]\r\n\"Pad\"=\"[x]\"\r\n"), true},
    {"MachineKeyAmongThem", "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Emu]\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n", false},
    {"UserKeyOutsideSoftware", "REGEDIT4\r\n[HKEY_CURRENT_USER\\Environment]\r\n\"PATH\"=\"x\"\r\n", false},
    {"DeletingAllOfSoftware", "REGEDIT4\r\n[-HKEY_CURRENT_USER\\Software]\r\n", false},
    {"DeletingTheEmulatorsKey", "REGEDIT4\r\n[-HKEY_CURRENT_USER\\Software\\Emu]\r\n", true},
    {"NoKeys", "REGEDIT4\r\n", false},
};

class RegFileKeys : public ::testing::TestWithParam<RegCase> {};

TEST_P(RegFileKeys, Allowed)
{
    testsupport::TempDir dir;
    // The check takes a path, so the bytes are written to a file first.
    const auto file = dir.write("keys.reg", GetParam().bytes);
    EXPECT_EQ(regKeysLieUnderUserSoftware(helmkit::utf8ToWide(file.string())), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Files, RegFileKeys, ::testing::ValuesIn(kRegCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegFileKeysMissing, UnreadableFileRefused)
{
    // A missing path is refused, and so is each hostile shape placed at the path in turn.
    EXPECT_FALSE(regKeysLieUnderUserSoftware(L"/nonexistent/keys.reg"));
    testsupport::TempDir dir;
    for (const testsupport::HostileFile shape : testsupport::hostileFiles()) {
        SCOPED_TRACE(testsupport::nameOf(shape));
        std::string why;
        // Stops the test if the shape cannot be created, since the check would then test nothing.
        ASSERT_TRUE(testsupport::putHostileFile(shape, dir / "keys.reg", &why)) << why;
        EXPECT_FALSE(regKeysLieUnderUserSoftware(helmkit::utf8ToWide((dir / "keys.reg").string())));
    }
}

} // namespace
