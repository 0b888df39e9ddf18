#include "orvane_driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QThread>

#include <httplib.h>

#include <csignal>
#include <sys/socket.h>

namespace fs = std::filesystem;

namespace e2e {

namespace {

void pause(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// The process at the other end of a connected local socket.
pid_t peerOf(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return 0;
    return credentials.pid;
}

bool waitForExit(pid_t pid, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (::kill(pid, 0) == 0) {
        if (timer.elapsed() > ms)
            return false;
        pause(50);
    }
    return true;
}

} // namespace

DemoService::DemoService(const fs::path& data)
    : service_(data)
    , base_(QString::fromStdString(service_.base))
    , tlsBase_(QString::fromStdString(service_.httpsBase))
    , authority_(QString::fromStdString(service_.authority.string()))
{
}

bool DemoService::misbehave(const QJsonObject& mode)
{
    httplib::Client control(base_.toStdString());
    const auto res = control.Post("/__demo/mode", QJsonDocument(mode).toJson().toStdString(), "application/json");
    return res && res->status == 200;
}

QJsonArray DemoService::downloads() const
{
    httplib::Client control(base_.toStdString());
    const auto res = control.Get("/__demo/downloads");
    return res && res->status == 200 ? QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).array()
                                     : QJsonArray();
}

OrvaneProgram::OrvaneProgram(const fs::path& home, const DemoService& service, const fs::path& screenshots)
    : home_(home)
    , dataDir_(home / ".local/share/Orvane")
    , screenshots_(screenshots)
    , socketPath_(QString::fromStdString((home / "automation.sock").string()))
    , service_(service)
{
}

OrvaneProgram::~OrvaneProgram()
{
    stop();
}

bool OrvaneProgram::start(const QProcessEnvironment& extra)
{
    fs::create_directories(home_ / "run");
    fs::permissions(home_ / "run", fs::perms::owner_all);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home_.string()));
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.remove(name);
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((home_ / "run").string()));
    env.insert("WINEPREFIX", QString::fromStdString((home_ / "wine").string()));
    for (const char* name : {"ORVANE_CLIENT_API_URL", "ORVANE_SERVICE_URL", "ORVANE_IMAGE_URL"})
        env.insert(name, service_.base());
    // Updates come over verified https only: the TLS listener, with its test authority.
    env.insert("ORVANE_UPDATE_URL", service_.tlsBase());
    env.insert("SSL_CERT_FILE", service_.authority());
    env.insert("ORVANE_TEST_AUTOMATION", socketPath_);
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(QCoreApplication::applicationDirPath() + "/orvane", {});
    if (!process_.waitForStarted(10000))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000 && process_.state() == QProcess::Running) {
        socket_.connectToServer(socketPath_);
        if (socket_.waitForConnected(200))
            return true;
        pause(50);
    }
    return false;
}

bool OrvaneProgram::attachToRestartedCopy()
{
    socket_.abort();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        socket_.connectToServer(socketPath_);
        if (socket_.waitForConnected(200)) {
            restartedPid_ = peerOf(socket_);
            if (restartedPid_ > 0 && restartedPid_ != process_.processId())
                return true;
            socket_.abort();
            restartedPid_ = 0;
        }
        pause(100);
    }
    return false;
}

QJsonObject OrvaneProgram::request(const QString& line)
{
    if (socket_.state() != QLocalSocket::ConnectedState)
        return {};
    socket_.write(line.toUtf8() + '\n');
    socket_.flush();
    QElapsedTimer timer;
    timer.start();
    while (!socket_.canReadLine() && timer.elapsed() < 10000) {
        if (!socket_.waitForReadyRead(100) && socket_.state() != QLocalSocket::ConnectedState)
            return {};
    }
    return QJsonDocument::fromJson(socket_.readLine()).object();
}

QJsonObject OrvaneProgram::waitFor(const QString& line, const std::function<bool(const QJsonObject&)>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    QJsonObject last;
    do {
        last = request(line);
        if (done(last))
            return last;
        pause(100);
    } while (timer.elapsed() < ms && (process_.state() == QProcess::Running || restartedPid_ > 0));
    return last;
}

void OrvaneProgram::screenshot(const QString& step)
{
    fs::create_directories(screenshots_);
    request("grab " + QString::fromStdString((screenshots_ / (step.toStdString() + ".png")).string()));
}

int OrvaneProgram::stop()
{
    if (restartedPid_ > 0) {
        request("quit");
        if (!waitForExit(restartedPid_, 10000)) {
            ::kill(restartedPid_, SIGTERM);
            if (!waitForExit(restartedPid_, 5000))
                ::kill(restartedPid_, SIGKILL);
        }
        restartedPid_ = 0;
    }
    socket_.abort();
    if (process_.state() == QProcess::NotRunning)
        return process_.exitCode();
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
    return process_.exitCode();
}

} // namespace e2e
