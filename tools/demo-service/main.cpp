// The local demo service: speaks every endpoint of the Orvane web service on 127.0.0.1
// with a made-up catalogue, so that the program, its demo and its tests run without the
// real service. Prints its base address as the first line on standard output.

#include "demo_server.h"
#include "listen_ports.h"
#include "options.h"
#include "service_context.h"
#include "test_certificates.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <iostream>

namespace {

// Blocks the ending signals in every thread, so that main can wait for them.
sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return set;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto options = demo::parseOptions(argc, argv, error);
    if (!options) {
        std::cerr << error << '\n' << demo::kUsage;
        return 2;
    }
    if (options->help) {
        std::cout << demo::kUsage;
        return 0;
    }

    // Pictures are drawn with Qt; this tool never shows a window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    std::signal(SIGPIPE, SIG_IGN);
    const sigset_t stopSignals = endingSignals();

    try {
        std::filesystem::create_directories(options->dataDir);
        for (const auto& program : {options->standinEmulator, options->standinInstaller}) {
            if (!program.empty() && !std::filesystem::exists(program))
                std::cerr << "warning: no stand-in program at " << program << "; its downloads will fail\n";
        }
        demo::ServiceContext ctx(std::filesystem::absolute(options->dataDir),
                                 {options->standinEmulator, options->standinInstaller, options->standinPcGame});
        ctx.mode.set(options->misbehaviour);

        demo::DemoServer server(ctx);
        const demo::ListenPorts kept =
            options->portsFile.empty() ? demo::ListenPorts{} : demo::readListenPorts(options->portsFile);
        demo::ListenPorts used;
        used.http = demo::listenOnKeptPort([&server](int port) { return server.listenHttp(port); }, kept.http,
                                           options->port);
        std::cout << "http://127.0.0.1:" << used.http << std::endl;
        if (options->httpsPort) {
            const auto certificates = demo::makeTestCertificates(ctx.dataDir / "tls");
            used.https = demo::listenOnKeptPort(
                [&server, &certificates](int port) { return server.listenHttps(port, certificates); }, kept.https,
                *options->httpsPort);
            std::cout << "https://127.0.0.1:" << used.https << std::endl;
            std::cerr << "test certificate authority: " << certificates.authority.string() << '\n';
        }
        if (!options->portsFile.empty())
            demo::writeListenPorts(options->portsFile, used);
        std::cerr << "data folder: " << ctx.dataDir.string() << '\n';
        server.start();

        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "orvane-demo-service: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
