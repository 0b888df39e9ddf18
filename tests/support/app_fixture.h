#pragma once

#include "support/demo_service.h"
#include "support/flow_recorder.h"
#include "support/isolated_home.h"

#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace testsupport {

// The program's application core, made as main() makes it and in its order, in a
// home of the test's own: paths, settings, log and data folders
// (OvUtil::initPathAndLog); the thread pool, download manager, tasks and web client
// (OvUtil::initEnv); the theme of the settings; the library database, its addresses
// following the service's (OvUtil::followServiceAddresses); the dispatcher
// to the GUI thread (Handler::init); the image loader (OvUtil::initPixmill). Every
// service host points at a closed local port until startDemoService().
//
// TearDown frees it in the reverse order, as OvUtil::release does, and undoes also
// what the program leaves to the end of the process: calls still queued for the GUI
// thread, a QCoreApplication::exit() a case asked for outside the main loop (which
// would make every later event loop return at once), the dispatcher, the web
// client's context, the module registry, the main window and signal hub pointers
// and the hosts. So each case of a test program starts from the same state,
// whatever cases ran before it.
class AppTest : public IsolatedHome {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the local demo service with its data in demoData() and points every
    // service host at it; its test authority is trusted (SSL_CERT_FILE) while it runs.
    void startDemoService(const QStringList& arguments = {});
    // Replaces the demo service's misbehaviour switches; {} restores it.
    void misbehave(const nlohmann::json& mode) const { demo->misbehave(mode); }

    // Puts a recording stand-in where the main window goes (OvUtil::mainWindow), with
    // the signal hub the main window makes (OvUtil::signalMgr); both are freed first
    // in TearDown.
    FlowRecorder& standInMainWindow();

    std::filesystem::path dataDir() const { return dataHome() / "Orvane"; }
    std::filesystem::path tmpDir() const { return dataDir() / "tmp"; }
    std::filesystem::path demoData() const { return home() / "demo"; }
    // Every log file of the data folder, in name order.
    std::string logText() const;
    // How many times the log holds the text.
    int logLines(const std::string& text) const;
    // The settings file as it stands on disk.
    std::string configText() const;

    std::unique_ptr<DemoService> demo;
    std::string base;  // the demo service's plain address, "http://127.0.0.1:<port>"

private:
    std::array<std::string, 4> hostsBefore_;
    std::optional<ScopedEnv> trust_;
    std::unique_ptr<FlowRecorder> standIn_;
};

} // namespace testsupport
