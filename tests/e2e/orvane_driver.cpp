/*
 * Runs the program under test as a child process with its own home and an environment aimed at the
 * demo service, then drives it over its automation local socket, one text line per request and one
 * JSON line per answer. `start` must succeed before `request`, `waitFor` or `screenshot` do
 * anything: with no connection each request yields an empty object. Two process ids are tracked:
 * `startedPid_` for the process launched here and `copyPid_` for whichever copy answers on the
 * socket. `stop` and the destructor use them to end either copy.
 */
#include "orvane_driver.h"

#include "support/temp_dir.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <sys/socket.h>

namespace fs = std::filesystem;

namespace e2e {

namespace {

// The process at the other end of a connected local socket.
pid_t peerOf(const QLocalSocket& socket)
{
    // SO_PEERCRED gives the credentials of the peer on a Unix domain socket; 0 means unknown, and
    // `start` treats that as not connected.
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return 0;
    return credentials.pid;
}

bool waitForExit(pid_t pid, std::chrono::milliseconds limit)
{
    // Signal 0 only checks that the process exists, so a non-zero result means it is gone.
    return testsupport::waitFor([pid] { return ::kill(pid, 0) != 0; }, limit);
}

} // namespace

OrvaneProgram::OrvaneProgram(const fs::path& home, const testsupport::DemoService& service,
                             const fs::path& screenshots, const std::string& automationSocket)
    : home_(home)
    , dataDir_(home / ".local/share/Orvane")
    , screenshots_(screenshots)
    , socketPath_(QString::fromStdString((home / automationSocket).string()))
    , service_(service)
{
}

OrvaneProgram::~OrvaneProgram()
{
    // Stopping first lets the program finish writing its log before it is read. On a failure only
    // the last 8000 bytes are printed: a 20000-byte log is shown from byte 12000.
    stop();
    // What the program logged goes with a failed case's output: its home goes with
    // the case.
    if (::testing::Test::HasFailure()) {
        const std::string log = testsupport::readFilesInOrder(dataDir_ / "logs");
        constexpr size_t kShown = 8000;
        std::cerr << "--- the program's log" << (log.size() > kShown ? " (its end)" : "") << " ---\n"
                  << log.substr(log.size() > kShown ? log.size() - kShown : 0) << "--- end of the log ---\n";
    }
}

QProcessEnvironment OrvaneProgram::environment(const QProcessEnvironment& extra) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home_.string()));
    // With HOME set and these removed, the program's default data path falls under the home, as
    // `dataDir_` expects.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.remove(name);
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((home_ / "run").string()));
    env.insert("WINEPREFIX", QString::fromStdString((home_ / "wine").string()));
    for (const char* name : {"ORVANE_CLIENT_API_URL", "ORVANE_SERVICE_URL", "ORVANE_IMAGE_URL"})
        env.insert(name, QString::fromStdString(service_.base));
    // Updates come over verified https only: the TLS listener, with its test authority.
    env.insert("ORVANE_UPDATE_URL", QString::fromStdString(service_.httpsBase));
    env.insert("SSL_CERT_FILE", QString::fromStdString(service_.authority.string()));
    env.insert("ORVANE_TEST_AUTOMATION", socketPath_);
    // Extra entries come last, so they override anything set above.
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    return env;
}

bool OrvaneProgram::start(const QProcessEnvironment& extra, const QString& launcher)
{
    fs::create_directories(home_ / "run");
    // The runtime directory is kept private to the owner (0700), as XDG_RUNTIME_DIR requires.
    fs::permissions(home_ / "run", fs::perms::owner_all);
    process_.setProcessEnvironment(environment(extra));
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QString::fromStdString((home_ / "output.txt").string()));
    process_.start(launcher.isEmpty() ? QCoreApplication::applicationDirPath() + "/orvane" : launcher, {});
    if (!process_.waitForStarted(waitMs()))
        return false;
    startedPid_ = static_cast<pid_t>(process_.processId());
    // The wait also ends when the process has exited, so the socket state alone decides success
    // below.
    testsupport::waitFor([this] {
        if (process_.state() != QProcess::Running)
            return true;
        socket_.connectToServer(socketPath_);
        return socket_.waitForConnected(200);
    });
    // The peer may differ from `startedPid_` when the started process hands over to another copy.
    copyPid_ = socket_.state() == QLocalSocket::ConnectedState ? peerOf(socket_) : 0;
    return copyPid_ > 0;
}

bool OrvaneProgram::attachToRestartedCopy()
{
    // Reconnects until the peer is a different process from before. A connection that still
    // reaches the old copy is dropped and retried.
    const pid_t previous = copyPid_;
    copyPid_ = 0;
    socket_.abort();
    return testsupport::waitFor([this, previous] {
        socket_.connectToServer(socketPath_);
        if (!socket_.waitForConnected(200))
            return false;
        const pid_t pid = peerOf(socket_);
        if (pid > 0 && pid != previous) {
            copyPid_ = pid;
            return true;
        }
        socket_.abort();
        return false;
    });
}

std::string OrvaneProgram::output() const
{
    return testsupport::readFile(home_ / "output.txt");
}

QJsonObject OrvaneProgram::request(const QString& line)
{
    // An empty object comes back when there is no connection, no full line within the limit, or a
    // lost connection, so `["ok"].toBool()` reads false.
    if (socket_.state() != QLocalSocket::ConnectedState)
        return {};
    socket_.write(line.toUtf8() + '\n');
    socket_.flush();
    QElapsedTimer timer;
    timer.start();
    const qint64 limit = waitMs();
    while (!socket_.canReadLine() && timer.elapsed() < limit) {
        if (!socket_.waitForReadyRead(100) && socket_.state() != QLocalSocket::ConnectedState)
            return {};
    }
    return QJsonDocument::fromJson(socket_.readLine()).object();
}

QJsonObject OrvaneProgram::waitFor(const QString& line, const std::function<bool(const QJsonObject&)>& done,
                                   std::chrono::milliseconds limit)
{
    QJsonObject last;
    // The question up while the wait does not look at it, and how long it has been up
    // (each stretch counted for less on a busier machine, as the wait's own limit).
    QJsonObject question;
    std::chrono::duration<double, std::milli> questionUp{0};
    auto lastLook = std::chrono::steady_clock::now();
    testsupport::waitFor(
        [&] {
            last = request(line);
            // Giving up on exit only when the socket's peer is the started process lets a wait
            // continue across a restarted copy.
            if (done(last) || (process_.state() != QProcess::Running && copyPid_ == startedPid_))
                return true;
            const QJsonObject asking = unansweredQuestion(line, last);
            const auto now = std::chrono::steady_clock::now();
            const auto same = [](const QJsonObject& a, const QJsonObject& b) {
                return a["objectName"] == b["objectName"] && a["title"] == b["title"] && a["message"] == b["message"];
            };
            // Time accumulates only while the same question is seen in consecutive looks. Any
            // other question, or none, restarts the count.
            if (asking.isEmpty() || !same(asking, question))
                questionUp = {};
            else
                questionUp += (now - lastLook) / testsupport::overcommitment();
            question = asking;
            lastLook = now;
            // The flag stays set, so this wait and every later one return after a single look.
            if (questionUp >= testsupport::kUnexpectedQuestionLimit) {
                ADD_FAILURE() << "an unexpected question waited for an answer while waiting for \""
                              << line.toStdString() << "\": " << question["objectName"].toString().toStdString()
                              << " \"" << question["title"].toString().toStdString()
                              << "\": " << question["message"].toString().toStdString();
                unexpectedQuestion_ = true;
            }
            return unexpectedQuestion_;
        },
        limit);
    // Returned even on timeout, so callers re-test it with their predicate.
    return last;
}

QJsonObject OrvaneProgram::unansweredQuestion(const QString& line, const QJsonObject& answer)
{
    // For these lines no extra windows request is made.
    if (line == "windows" || line == "focus")
        return {};
    for (const QJsonValue& window : request("windows")["windows"].toArray()) {
        // A modal with a message counts unless the answer itself belongs to that window, so
        // waiting on a question dialog directly is not flagged.
        if (window["modal"].toBool() && window["message"].isString()
            && window["objectName"].toString() != answer["window"].toString())
            return window.toObject();
    }
    return {};
}

void OrvaneProgram::screenshot(const QString& step)
{
    fs::create_directories(screenshots_);
    // The program writes the PNG itself to the path given.
    request("grab " + QString::fromStdString((screenshots_ / (step.toStdString() + ".png")).string()));
}

int OrvaneProgram::stop()
{
    // A copy that is not the process started here: a restarted one, or one that a
    // launcher started, which then ends by itself.
    const bool launched = copyPid_ > 0 && copyPid_ != startedPid_;
    if (launched) {
        request("quit");
        // After "quit" the copy gets ten seconds, then SIGTERM, then another ten before SIGKILL.
        if (!waitForExit(copyPid_, std::chrono::seconds(10))) {
            ::kill(copyPid_, SIGTERM);
            if (!waitForExit(copyPid_, std::chrono::seconds(10)))
                ::kill(copyPid_, SIGKILL);
        }
    }
    copyPid_ = 0;
    socket_.abort();
    const int grace = static_cast<int>(testsupport::stretched(std::chrono::seconds(10)).count());
    // The exit code is returned directly when the started process has already ended, or when it
    // ends within the grace period after handing over to a launched copy.
    if (process_.state() == QProcess::NotRunning || (launched && process_.waitForFinished(grace)))
        return process_.exitCode();
    process_.terminate();
    if (!process_.waitForFinished(grace)) {
        process_.kill();
        process_.waitForFinished(grace);
    }
    return process_.exitCode();
}

} // namespace e2e
