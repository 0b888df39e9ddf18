#pragma once

#include "support/isolated_home.h"
#include "support/temp_dir.h"

#include <helmkit/process.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace winetest {

// Why the Wine tests cannot run here (no Windows stand-ins built, no Wine on
// PATH); nothing when they can.
std::optional<std::string> skipReason();

// The folder of the cross-compiled Windows stand-ins.
std::filesystem::path windowsPrograms();

// A fresh Wine prefix in a temporary folder, made with "wineboot -i" without a
// display, Mono or Gecko, and named by WINEPREFIX for its lifetime. Its Wine
// server is ended and the folder removed when it goes away.
class WinePrefix {
public:
    WinePrefix();
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Runs a Wine command ("reg", {"add", ...}) in the prefix and waits for it; its exit code.
    int run(const std::string& program, const std::vector<std::string>& arguments) const;

    // Waits until the prefix's Wine server has ended, a few seconds after its last
    // program (wineboot's helpers, which ran without a display, are then gone too).
    void waitForServerEnd() const;

    // Starts a Windows program (the stand-in emulator, from a folder of its own)
    // that stays running, and so keeps the prefix's Wine server running, until the
    // prefix goes; true once it runs.
    bool keepServerRunning();

    // From now on, while the prefix lives, $WINE names a script that records the
    // arguments of each start in a log and runs Wine with them.
    void logWineStarts();
    // The regedit runs logged so far, each as its arguments joined by blanks.
    std::vector<std::string> regeditRuns() const;

    // The Wine servers of this prefix running now: the processes working in its
    // server folder ("server-<device>-<inode>", under whatever temporary folder).
    int runningServers() const;

private:
    testsupport::TempDir folder_;
    std::filesystem::path path_;
    std::vector<std::unique_ptr<testsupport::ScopedEnv>> env_;
    std::optional<testsupport::ScopedEnv> wineLogger_;
    helmkit::Process keeper_;
};

} // namespace winetest

// Skips the test, giving the reason, when the Wine tests cannot run here.
#define SKIP_WITHOUT_WINE()                                     \
    do {                                                        \
        if (const auto reason = winetest::skipReason())         \
            GTEST_SKIP() << *reason;                            \
    } while (false)
