/*
 * Checks that setAutoStart writes a desktop entry into the autostart folder of an isolated
 * configuration home, with the command escaped for its Exec line. It also checks that
 * removeAutoStart deletes the entry and reports false once there is nothing left to delete. A name
 * that is not a plain file name, or an empty command, is refused without writing anything.
 */
#include "helmkit/registry.h"

#include "support/isolated_home.h"

#include <gtest/gtest.h>

namespace {

struct ExecCase {
    const char* name;
    std::wstring command;
    std::string execLine;
};

class AutoStart : public testsupport::IsolatedHome, public ::testing::WithParamInterface<ExecCase> {
protected:
    // The entry's file is the given name plus .desktop, placed below configHome()/autostart.
    std::filesystem::path entry() const { return configHome() / "autostart" / "Orvane.desktop"; }
};

TEST_P(AutoStart, EntryStartsTheCommandAndIsRemovedAgain)
{
    ASSERT_TRUE(helmkit::setAutoStart(L"Orvane", GetParam().command));
    EXPECT_EQ(testsupport::readFile(entry()), "[Desktop Entry]\n"
                                              "Type=Application\n"
                                              "Name=Orvane\n"
                                              "Exec=" + GetParam().execLine + "\n"
                                              "X-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(helmkit::removeAutoStart(L"Orvane"));
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_FALSE(helmkit::removeAutoStart(L"Orvane"));
}

// A path containing a blank is wrapped in quotes, a path without one stays bare, and a percent
// sign is doubled either way.
INSTANTIATE_TEST_SUITE_P(Cases, AutoStart, ::testing::Values(
    ExecCase{"plain_path", L"/opt/orvane/orvane", "/opt/orvane/orvane"},
    ExecCase{"blank_is_quoted", L"/home/u/My Apps/orvane", "\"/home/u/My Apps/orvane\""},
    ExecCase{"percent_doubled", L"/opt/100%/orvane", "/opt/100%%/orvane"},
    // Quoting escapes '$', '"' and '\' inside the quotes, then the value's own
    // escaping doubles every backslash.
    ExecCase{"reserved_characters", L"/opt/a$b\"c\\d/orvane", "\"/opt/a\\\\$b\\\\\"c\\\\\\\\d/orvane\""},
    ExecCase{"non_ascii_kept", L"/opt/\u5965\u51E1/orvane", "/opt/\xE5\xA5\xA5\xE5\x87\xA1/orvane"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoStart, RefusesNamesThatAreNoPlainFileName)
{
    EXPECT_FALSE(helmkit::setAutoStart(L"../Orvane", L"/opt/orvane"));
    EXPECT_FALSE(helmkit::setAutoStart(L"Orvane", L""));
    // Looks in the config home itself, because that is where autostart/../ would have put the
    // file.
    EXPECT_FALSE(std::filesystem::exists(configHome() / "Orvane.desktop"));
}

} // namespace
