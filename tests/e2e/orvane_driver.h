#pragma once

#include "support/demo_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QString>

#include <sys/types.h>

#include <filesystem>
#include <functional>

// Runs the real orvane executable for an end-to-end test: a fresh home folder, the
// local demo service as its web service, and the program's automation socket
// (src/main/Automation.h) to look at what the user would see.
namespace e2e {

class DemoService {
public:
    explicit DemoService(const std::filesystem::path& data);
    const QString& base() const { return base_; }
    const QString& tlsBase() const { return tlsBase_; }
    // The certificate authority the TLS listener's certificate comes from.
    const QString& authority() const { return authority_; }
    // Switches the service's misbehaviour (an empty object restores it).
    bool misbehave(const QJsonObject& mode);
    // The GET requests for downloads so far, in order: {"path", "range"} each.
    QJsonArray downloads() const;

private:
    testsupport::DemoService service_;
    QString base_;
    QString tlsBase_;
    QString authority_;
};

class OrvaneProgram {
public:
    OrvaneProgram(const std::filesystem::path& home, const DemoService& service,
                  const std::filesystem::path& screenshots);
    ~OrvaneProgram();

    // Starts the program with the extra environment variables given; true once its
    // automation socket answers.
    bool start(const QProcessEnvironment& extra = {});
    // After the program restarted itself (a new process, started by the old one with
    // the same environment): true once that copy's automation socket answers. stop()
    // then ends that copy.
    bool attachToRestartedCopy();
    // One request of the automation protocol; an empty object when there is no answer.
    QJsonObject request(const QString& line);
    QJsonObject widget(const QString& objectName) { return request("widget " + objectName); }
    // Polls until `done` holds for the answer of `line` or `ms` pass; the last answer.
    QJsonObject waitFor(const QString& line, const std::function<bool(const QJsonObject&)>& done, int ms = 30000);
    // A screenshot of the screen under the screenshot folder, named after the step.
    void screenshot(const QString& step);
    // Ends the program (the automation socket's close request, else SIGTERM).
    int stop();

    const std::filesystem::path& dataDir() const { return dataDir_; }
    QProcess& process() { return process_; }

private:
    std::filesystem::path home_;
    std::filesystem::path dataDir_;
    std::filesystem::path screenshots_;
    QString socketPath_;
    const DemoService& service_;
    QProcess process_;
    QLocalSocket socket_;
    pid_t restartedPid_ = 0;
};

} // namespace e2e
