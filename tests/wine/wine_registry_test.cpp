// Registry reads while a Windows program keeps the prefix's Wine server running
// and this program's temporary folder is not the one the server was started under:
// Debian's Wine looks for its server under $TMPDIR, so a read through Wine must
// reach the running server rather than start a second one on the older files.

#include "wine_prefix.h"

#include <helmkit/registry.h>
#include <helmkit/strings.h>

#include <gtest/gtest.h>

namespace {

using testsupport::ScopedEnv;

constexpr const char* kTmpdirEntry = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvaneTmpdirCase";
constexpr const wchar_t* kTmpdirEntryKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvaneTmpdirCase";
constexpr const char* kTmpdirDisplayName = "Orvane Tmpdir Runtime 1.0";

struct TmpdirCase {
    const char* name;
    bool usable; // the program's TMPDIR is a folder that exists
};

class ServerUnderOtherTmpdir : public ::testing::TestWithParam<TmpdirCase> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_WINE();
        prefix = std::make_unique<winetest::WinePrefix>();
    }

    void TearDown() override { prefix.reset(); }

    testsupport::TempDir serverTmp;
    testsupport::TempDir programTmp;
    std::unique_ptr<winetest::WinePrefix> prefix;
};

TEST_P(ServerUnderOtherTmpdir, ReadsReachTheRunningServer)
{
    prefix->waitForServerEnd();
    {
        const ScopedEnv tmp("TMPDIR", serverTmp.path().string());
        ASSERT_TRUE(prefix->keepServerRunning());
        ASSERT_EQ(prefix->run("reg", {"add", kTmpdirEntry, "/v", "DisplayName", "/d", kTmpdirDisplayName, "/f"}), 0);
    }
    ASSERT_EQ(prefix->runningServers(), 1);
    const ScopedEnv tmp("TMPDIR", GetParam().usable ? programTmp.path().string() : "/nonexistent/orvane-tmp");

    std::wstring displayName;
    EXPECT_EQ(helmkit::regReadString(helmkit::RegistryRoot::LocalMachine, kTmpdirEntryKey, L"DisplayName", displayName), 0);
    EXPECT_EQ(helmkit::wideToUtf8(displayName), kTmpdirDisplayName);
    EXPECT_TRUE(helmkit::isSoftwareInstalled("Orvane Tmpdir Runtime .*"));
    EXPECT_TRUE(helmkit::InstalledSoftware::read().contains("Orvane Tmpdir Runtime .*"));
    EXPECT_EQ(prefix->runningServers(), 1) << "a second Wine server was started on the prefix";
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerUnderOtherTmpdir,
                         ::testing::Values(TmpdirCase{"OtherFolder", true}, TmpdirCase{"UnusableFolder", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
