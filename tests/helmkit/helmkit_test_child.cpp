// A small program that the process tests start. It carries out its arguments as
// a list of actions, in order:
//   out TEXT / err TEXT   write TEXT to standard output / error; "\n", "\r" and
//                         "\\" in TEXT stand for line feed, carriage return, backslash
//   args ARG...           write each remaining argument on a line of its own and stop
//   sleep MS              sleep that many milliseconds
//   ignore-term           ignore SIGTERM from now on
//   pid FILE              write this process's id and a line feed into FILE
//   exit CODE             exit with that code
//   crash                 die of SIGSEGV
//   as ARGV0 ACTION...    run this program again with ARGV0 as its argv[0]
//   spawn N ACTION...     start this program again with the next N arguments as its
//                         actions (its own child, left running), and go on after them
//   instance NAME         the single-instance check: when another copy of this
//                         session runs, activate it and exit 0 (1 when that
//                         fails); exit 4 when one of another session holds the
//                         data folder; else exit 3
// Without an exit action it exits with 0.
#include "helmkit/instance.h"
#include "helmkit/strings.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string decode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char e = text[++i];
            out += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            out += text[i];
        }
    }
    return out;
}

void writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            std::_Exit(100);
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& action = args[i];
        const bool hasValue = i + 1 < args.size();
        if (action == "out" && hasValue) {
            writeAll(STDOUT_FILENO, decode(args[++i]));
        } else if (action == "err" && hasValue) {
            writeAll(STDERR_FILENO, decode(args[++i]));
        } else if (action == "args") {
            for (++i; i < args.size(); ++i)
                writeAll(STDOUT_FILENO, args[i] + "\n");
        } else if (action == "sleep" && hasValue) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(args[++i])));
        } else if (action == "pid" && hasValue) {
            std::ofstream(args[++i]) << getpid() << '\n';
        } else if (action == "ignore-term") {
            std::signal(SIGTERM, SIG_IGN);
        } else if (action == "exit" && hasValue) {
            return std::stoi(args[++i]);
        } else if (action == "crash") {
            std::signal(SIGSEGV, SIG_DFL);
            std::raise(SIGSEGV);
        } else if (action == "as" && hasValue) {
            std::vector<char*> next{argv[i + 2]};
            for (int k = static_cast<int>(i) + 3; k < argc; ++k)
                next.push_back(argv[k]);
            next.push_back(nullptr);
            execv("/proc/self/exe", next.data());
            return 101;
        } else if (action == "spawn" && hasValue) {
            const std::size_t count = std::stoul(args[++i]);
            std::vector<char*> child{argv[0]};
            for (std::size_t k = 0; k < count && i + 1 < args.size(); ++k)
                child.push_back(argv[++i + 1]);
            child.push_back(nullptr);
            if (fork() == 0) {
                execv("/proc/self/exe", child.data());
                std::_Exit(101);
            }
        } else if (action == "instance" && hasValue) {
            const std::wstring name = helmkit::utf8ToWide(args[++i]);
            switch (helmkit::isAlreadyRunning(name.c_str())) {
            case helmkit::RunningCopy::InThisSession:
                return helmkit::activateRunningInstance(name.c_str()) ? 0 : 1;
            case helmkit::RunningCopy::InAnotherSession:
                return 4;
            case helmkit::RunningCopy::None:
                return 3;
            }
        } else {
            writeAll(STDERR_FILENO, "unknown action: " + action + "\n");
            return 102;
        }
    }
    return 0;
}
