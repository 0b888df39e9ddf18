#pragma once

#include "support/demo_service.h"
#include "support/isolated_home.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace mainwindowtest {

// The program's own start-up, in this process, against the local demo service: a
// fresh home, the paths, log, settings, application objects, theme, library and
// image loader that main sets up, with every service host pointed at the demo.
// The objects are released after the test.
class AppTest : public testsupport::IsolatedHome {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path dataDir() const { return dataHome() / "Orvane"; }
    std::filesystem::path demoData() const { return home() / "demo"; }
    // Every log file of the data folder, in name order.
    std::string logText() const;
    // How many times the log holds the text.
    int logLines(const std::string& text) const;
    // Waits until the start-up chain of the window ended with the home page shown.
    bool waitForHomePage(const QWidget& window) const;
    // Switches the demo service's misbehaviour (an empty object restores it).
    void misbehave(const nlohmann::json& mode) const { demo->misbehave(mode); }

    std::unique_ptr<testsupport::DemoService> demo;
    std::string base;  // "http://127.0.0.1:<port>"
};

// Runs action once on the first modal window of that class that comes up while
// events are processed (requests wait in local event loops before a dialog opens).
void onModalOfClass(const char* className, std::function<void(QWidget*)> action);

// Processes events until the condition holds or the time is up; the last answer.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(30));

} // namespace mainwindowtest
