// The names along a path that a Windows program cannot open under Wine.

#include <helmkit/process.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// refused holds the first path component the program cannot open, or nothing when every component
// opens.
struct WindowsNameCase {
    const char* label;
    std::wstring path;
    std::optional<std::wstring> refused;
};

class WindowsNames : public ::testing::TestWithParam<WindowsNameCase> {};

TEST_P(WindowsNames, FirstNameTheProgramCannotOpen)
{
    // The program name ends in an upper-case .EXE and is still treated as a Windows program.
    EXPECT_EQ(helmkit::nameProgramCannotOpen(L"emu/Emulator.EXE", GetParam().path), GetParam().refused);
}

// A refused character fails any component. A trailing dot fails a folder as well as the last name,
// but a trailing blank fails only the last name, and a colon or leading blank alone is accepted.
// Device names fail regardless of case when followed by an extension, blanks and extensions, or a
// colon and anything after it. They do not fail when the name only starts with a device word,
// comes after a colon, is a folder, or is com0. Dot components are skipped, and relative paths are
// checked too.
INSTANTIATE_TEST_SUITE_P(
    Paths, WindowsNames,
    ::testing::Values(
        WindowsNameCase{"Plain", L"/home/u/Games/Kart Race (Europe) [!].nds", std::nullopt},
        WindowsNameCase{"Chinese", L"/home/u/游戏/魂斗罗 合集.gba", std::nullopt},
        WindowsNameCase{"ColonAndLeadingBlank", L"/g/ a:b.gba", std::nullopt},
        WindowsNameCase{"QuestionMark", L"/g/Who?.gba", L"Who?.gba"},
        WindowsNameCase{"EachRefusedCharacter", L"/g/a*b|c.gba", L"a*b|c.gba"},
        WindowsNameCase{"Quote", L"/g/say \"hi\".gba", L"say \"hi\".gba"},
        WindowsNameCase{"AngleBrackets", L"/g/<x>.gba", L"<x>.gba"},
        WindowsNameCase{"Backslash", L"/g/a\\b.gba", L"a\\b.gba"},
        WindowsNameCase{"ControlCharacter", L"/g/a\tb.gba", L"a\tb.gba"},
        WindowsNameCase{"TrailingDot", L"/g/Game.", L"Game."},
        WindowsNameCase{"TrailingBlank", L"/g/Game ", L"Game "},
        WindowsNameCase{"FolderWithTrailingDot", L"/g/Disc 1./game.gba", L"Disc 1."},
        WindowsNameCase{"FolderWithTrailingBlankOpens", L"/g/Disc 1 /game.gba", std::nullopt},
        WindowsNameCase{"FirstRefusedNameWins", L"/g/a?/b*.gba", L"a?"},
        WindowsNameCase{"Device", L"/g/con", L"con"},
        WindowsNameCase{"DeviceBeforeExtension", L"/g/NUL.gba", L"NUL.gba"},
        WindowsNameCase{"DeviceBeforeBlanksAndExtensions", L"/g/Aux .tar.gz", L"Aux .tar.gz"},
        WindowsNameCase{"NumberedDevice", L"/g/com7.nds", L"com7.nds"},
        WindowsNameCase{"ConsoleDevice", L"/g/CONOUT$", L"CONOUT$"},
        WindowsNameCase{"DeviceBeforeColon", L"/g/CON:", L"CON:"},
        WindowsNameCase{"NulBeforeColon", L"/g/NUL:", L"NUL:"},
        WindowsNameCase{"DeviceBeforeColonAndBlank", L"/g/nul: ", L"nul: "},
        WindowsNameCase{"DeviceBeforeColonAndTitle", L"/g/Con: Air Strike.nes", L"Con: Air Strike.nes"},
        WindowsNameCase{"ConsoleDeviceBeforeColon", L"/g/CONOUT$:", L"CONOUT$:"},
        WindowsNameCase{"PrinterBeforeColon", L"/g/prn:", L"prn:"},
        WindowsNameCase{"DeviceBeforeColonAndName", L"/g/aux:x.nes", L"aux:x.nes"},
        WindowsNameCase{"BlanksBeforeColon", L"/g/lpt3 :b.nes", L"lpt3 :b.nes"},
        WindowsNameCase{"TitleWithColonOpens", L"/g/Mega: Con.nes", std::nullopt},
        WindowsNameCase{"DeviceAfterColonOpens", L"/g/x:con", std::nullopt},
        WindowsNameCase{"NotADevice", L"/g/com0.gba", std::nullopt},
        WindowsNameCase{"DeviceLongerName", L"/g/console.gba", std::nullopt},
        WindowsNameCase{"DeviceAsFolderOpens", L"/g/con/game.gba", std::nullopt},
        WindowsNameCase{"DotsAreSkipped", L"/g/./x/../game.gba", std::nullopt},
        WindowsNameCase{"Relative", L"roms/Who?.gba", L"Who?.gba"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WindowsNameCheck, OnlyWindowsProgramsAreAsked)
{
    // A path is checked only when the function takes the program for a Windows one. A Unix program
    // path with no such extension gets nothing back, while an .msi installer is checked.
    EXPECT_EQ(helmkit::nameProgramCannotOpen(L"/usr/bin/emulator", L"/g/Who?.gba"), std::nullopt);
    EXPECT_EQ(helmkit::nameProgramCannotOpen(L"setup.msi", L"/g/Who?.gba"), L"Who?.gba");
}

} // namespace
