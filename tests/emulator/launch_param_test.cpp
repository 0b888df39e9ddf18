// The arguments an emulator is started with, from its launch template.

#include "utils/EmulatorUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One launch case: the row's template, the game path, and the argument list getLaunchParam must
// give.
struct ParamCase {
    const char* name;
    const char* templ;
    std::wstring romPath;
    std::vector<std::wstring> expected;
};

// Holds blanks, quotes, an apostrophe, '~' and '@', so the cases show the path stays one unchanged
// argument.
const std::wstring kRom = L"/home/u/Games/a b/it's \"odd\" ~@.zip";

// "~" gives the base name without extension, "@" the whole path. With no marker, the path is
// appended to the last text, or becomes its own argument after a trailing blank. Only the first
// marker is replaced. An empty path gives no arguments.
const ParamCase kParamCases[] = {
    {"EmptyTemplateGivesThePath", "", kRom, {kRom}},
    {"TildeGivesTheBaseName", "-rompath roms ~", L"/g/sf2.zip", {L"-rompath", L"roms", L"sf2"}},
    {"QuotedTildeGivesTheBaseName", "\"~\" -x", L"/g/sf2.zip", {L"sf2", L"-x"}},
    {"AtGivesThePathAsOneArgument", "-fullscreen 0 @", kRom, {L"-fullscreen", L"0", kRom}},
    {"AtInsideAnArgument", "--rom=@", kRom, {L"--rom=" + kRom}},
    {"NoMarkerAppendsWithoutABlank", "-L", L"/g/a b.gba", {L"-L/g/a b.gba"}},
    {"NoMarkerAfterABlankIsAnArgumentOfItsOwn", "-L ", L"/g/a b.gba", {L"-L", L"/g/a b.gba"}},
    {"OnlyTheFirstMarkerIsReplaced", "~ @ ~", L"/g/sf2.zip", {L"sf2", L"@", L"~"}},
    {"NoGameNoArguments", "", L"", {}},
};

class LaunchParam : public ::testing::TestWithParam<ParamCase> {};

TEST_P(LaunchParam, Arguments)
{
    // Only execute_param is set; every other field keeps its default.
    db::Emulator row;
    row.execute_param = GetParam().templ;
    EXPECT_EQ(EmulatorUtil::getLaunchParam(row, GetParam().romPath), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Templates, LaunchParam, ::testing::ValuesIn(kParamCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
