// A Wine prefix whose registry file is no file the program can read: a folder, a FIFO
// nobody writes to, a file the user may not read, a link to an endless device, or one
// line of 100 MiB. On a first start the program looks for the previous version in it,
// the settings dialog checks the system modules in it, and the quit comes after both:
// the window shows as it does with an ordinary prefix, the log names the file and why
// it cannot be read, and the quit ends the program within seconds as a quit does.

#include "e2e_fixture.h"

#include "support/hostile_files.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

using e2e::isVisible;

struct HostileRegistryCase {
    const char* name;
    std::optional<testsupport::HostileFile> shape; // none: one line of 100 MiB
    const char* why;                               // what the log says of it
};

void PrintTo(const HostileRegistryCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostileRegistry : public e2e::ProgramTest, public ::testing::WithParamInterface<HostileRegistryCase> {
protected:
    fs::path home() const { return dir / "home"; }
    fs::path registryFile() const { return home() / "wine/system.reg"; }

    void putRegistryFile() const
    {
        if (const auto shape = GetParam().shape) {
            std::string why;
            ASSERT_TRUE(testsupport::putHostileFile(*shape, registryFile(), &why)) << why;
            return;
        }
        fs::create_directories(registryFile().parent_path());
        std::ofstream hive(registryFile(), std::ios::binary);
        hive << "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n\"";
        const std::string block(1 << 20, 'x');
        for (int n = 0; n < 100; ++n)
            hive << block;
        hive << "\"\n";
    }
};

TEST_P(HostileRegistry, StartSettingsAndQuitGoOnAndTellWhy)
{
    ASSERT_NO_FATAL_FAILURE(putRegistryFile());
    // A first start (the settings hold no FirstRun), without the update offer in front.
    dir.write("home/.local/share/Orvane/orvane.cfg", "[Set]\nCheckUpdate=0\n");
    e2e::OrvaneProgram orvane(home(), service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start()) << "the program did not offer its automation socket";
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible))) << "the home page did not show";
    const std::string told = "cannot read the registry file " + registryFile().string() + ": " + GetParam().why;
    const auto logSays = [&orvane](const std::string& line) {
        return testsupport::waitFor([&] {
            return testsupport::readFilesInOrder(orvane.dataDir() / "logs").find(line) != std::string::npos;
        });
    };
    EXPECT_TRUE(logSays("compatibility. " + told)) << "the previous version's lookup did not say why";

    ASSERT_TRUE(e2e::openFromAvatarMenu(orvane, "btnSetting", "SettingDialog"));
    EXPECT_TRUE(logSays("the installed system modules cannot be read: " + told))
        << "the module check did not say why";
    orvane.screenshot(QString("settings-with-a-registry-file-%1").arg(GetParam().name));
    ASSERT_NO_FATAL_FAILURE(e2e::quitWithinSeconds(orvane, e2e::quitWays().front(), false));

    const std::string log = testsupport::readFilesInOrder(orvane.dataDir() / "logs");
    EXPECT_NE(e2e::lastLineOf(log).find("| over"), std::string::npos) << e2e::lastLineOf(log);
    EXPECT_FALSE(fs::exists(orvane.dataDir() / "Orvane.dmp"));
    EXPECT_TRUE(fs::exists(registryFile()) || fs::is_symlink(registryFile())) << "the registry file was removed";
}

INSTANTIATE_TEST_SUITE_P(Files, HostileRegistry, ::testing::Values(
    HostileRegistryCase{"Folder", testsupport::HostileFile::Folder, "Is a directory"},
    HostileRegistryCase{"Fifo", testsupport::HostileFile::Fifo, "not a regular file"},
    HostileRegistryCase{"Unreadable", testsupport::HostileFile::Unreadable, "Permission denied"},
    HostileRegistryCase{"Endless", testsupport::HostileFile::Endless, "not a regular file"},
    HostileRegistryCase{"OneHugeLine", std::nullopt, "larger than 67108864 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
