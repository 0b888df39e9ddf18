#pragma once

#include "support/isolated_home.h"
#include "support/temp_dir.h"

#include <helmkit/process.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Stands in for Wine while a server of the prefix runs: a process working in the
// server's folder ("server-<device>-<inode>" after the prefix folder, by which the
// program tells that a server runs) and, named by $WINE for the object's
// lifetime, a shell script of the test's own lying in folder(). Both go with the
// object.
class FakeWineServer {
public:
    // The prefix folder must exist; `script` is the whole shell script.
    FakeWineServer(const std::filesystem::path& prefix, const std::string& script);
    ~FakeWineServer();
    FakeWineServer(const FakeWineServer&) = delete;
    FakeWineServer& operator=(const FakeWineServer&) = delete;

    const std::filesystem::path& folder() const { return folder_.path(); }

    // A Wine whose server is stuck (stopped, say): every program started through it
    // writes its arguments as a line to "runs.log" beside the script, then waits
    // without ever ending (five minutes; it is killed before).
    static const char* const kStuckScript;
    // The lines of runs.log so far: the programs started through the stuck Wine.
    std::vector<std::string> runs() const;

private:
    TempDir folder_;
    helmkit::Process server_;
    std::optional<ScopedEnv> wine_;
};

} // namespace testsupport
