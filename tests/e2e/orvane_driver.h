#pragma once

#include "support/demo_service.h"
#include "support/unexpected_question.h"
#include "support/wait.h"

#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

// Runs the real orvane executable for an end-to-end test: a fresh home folder, the
// local demo service as its web service, and the program's automation socket
// (src/main/Automation.h) to look at what the user would see.
namespace e2e {

// The wait limit, stretched for the machine's present load, as the milliseconds that
// Qt's blocking waits take.
inline int waitMs()
{
    return static_cast<int>(testsupport::stretched().count());
}

class OrvaneProgram {
public:
    // A second program on the same home names an automation socket of its own.
    OrvaneProgram(const std::filesystem::path& home, const testsupport::DemoService& service,
                  const std::filesystem::path& screenshots, const std::string& automationSocket = "automation.sock");
    ~OrvaneProgram();

    // The environment the program starts with: a home folder of its own, the demo
    // service as its web service, the automation socket, and the extra variables.
    QProcessEnvironment environment(const QProcessEnvironment& extra = {}) const;
    // Starts the program with the extra environment variables given; true once its
    // automation socket answers. With a launcher, that script runs in its place with
    // that environment and starts the program itself.
    bool start(const QProcessEnvironment& extra = {}, const QString& launcher = {});
    // After the program restarted itself (a new process, started by the old one with
    // the same environment): true once that copy's automation socket answers. stop()
    // then ends that copy.
    bool attachToRestartedCopy();
    // One request of the automation protocol; an empty object when there is no answer.
    QJsonObject request(const QString& line);
    QJsonObject widget(const QString& objectName) { return request("widget " + objectName); }
    // Polls until `done` holds for the answer of `line`, the program has ended or the
    // limit has passed; the last answer. A question (a modal message box) that the wait
    // does not look at (`line` is no "windows" or "focus", nor a widget of the question's
    // window) and that stays up for testsupport::kUnexpectedQuestionLimit fails the case
    // at once, saying what it asks; that wait and every later one of the case end then.
    QJsonObject waitFor(const QString& line, const std::function<bool(const QJsonObject&)>& done,
                        std::chrono::milliseconds limit = testsupport::kWaitLimit);
    // A screenshot of the screen under the screenshot folder, named after the step.
    void screenshot(const QString& step);
    // Ends the program (the automation socket's close request, else SIGTERM) and the
    // launcher.
    int stop();

    const std::filesystem::path& dataDir() const { return dataDir_; }
    // The program, or the launcher that started it.
    QProcess& process() { return process_; }
    // What the program (or its launcher) wrote to its standard output so far.
    std::string output() const;

private:
    // The question up that a wait for `line`, whose last answer is `answer`, does not
    // look at; an empty object when there is none.
    QJsonObject unansweredQuestion(const QString& line, const QJsonObject& answer);

    std::filesystem::path home_;
    std::filesystem::path dataDir_;
    std::filesystem::path screenshots_;
    QString socketPath_;
    const testsupport::DemoService& service_;
    QProcess process_;
    pid_t startedPid_ = 0;  // of process_
    QLocalSocket socket_;
    pid_t copyPid_ = 0;     // of the copy the socket is connected to
    bool unexpectedQuestion_ = false;
};

} // namespace e2e
