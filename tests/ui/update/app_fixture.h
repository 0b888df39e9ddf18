#pragma once

#include "../modal.h"

#include "support/demo_service.h"
#include "support/isolated_home.h"

#include <QProcess>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace uitest {

// The program's application core as the start-up leaves it (paths, settings, log,
// thread pool, download manager, gamepad watcher, dispatcher and library database)
// inside a private home, released again after the test.
class AppTest : public testsupport::IsolatedHome {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path dataDir() const { return dataHome() / "Orvane"; }
    std::filesystem::path tmpDir() const { return dataDir() / "tmp"; }
    // The whole log written so far.
    std::string logText() const;
    // The settings file as it stands on disk.
    std::string configText() const;
};

// The local demo service with its TLS listener, its test authority trusted for the
// life of the object and every base address of the client pointed at the plain one.
class DemoService : public testsupport::DemoService {
public:
    explicit DemoService(const std::filesystem::path& dataDir);

    std::filesystem::path dataDir;

private:
    testsupport::ScopedEnv trust_;
};

// The toasts shown on the widget and still running.
int toastCount(const QWidget& widget);

// Processes events until the condition holds or the time is up; its last answer.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000);

// Runs action on the modal dialog as soon as the exec() that follows has shown it.
using ::onModal;

} // namespace uitest
