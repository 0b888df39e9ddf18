#pragma once

#include "support/isolated_home.h"
#include "support/wait.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace maintest {

// Runs the built program offscreen with a HOME and XDG folders of the test's own.
class ProgramRun : public testsupport::IsolatedHome {
protected:
    void TearDown() override;

    std::filesystem::path dataDir() const { return dataHome() / "Orvane"; }
    // Every log file of the data folder, in name order.
    std::string logText() const;
    // How many lines of the log contain the text.
    int logLines(const std::string& text) const;
    // The per-user socket the running copy listens on.
    std::filesystem::path instanceSocket() const;

    // Runs the program to its end; with exitCode the event loop ends with that code
    // as soon as it runs. Empty when the program did not end in time.
    std::optional<int> run(std::optional<int> exitCode, const std::filesystem::path& program = ORVANE_PROGRAM);

    // Processes of the program running with this test's HOME.
    std::vector<int> runningCopies() const;
    // Ends a copy found by runningCopies and waits until it is gone.
    void endCopy(int pid) const;

private:
    testsupport::ScopedEnv offscreen_{"QT_QPA_PLATFORM", "offscreen"};
};

using testsupport::waitFor;

} // namespace maintest
