// orvane-bench-pictures: a page's worth of pictures asked of the demo service at once,
// one connection each as the image loader opens them, next to the same pictures
// fetched one after another, again one connection each.
#include "bench_support.h"

#include <httplib.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using benchsupport::Clock;
using benchsupport::seconds;

constexpr int kPictures = 400;
constexpr int kCovers = 220;

std::string cover(int i)
{
    return "/images/cover/" + std::to_string(1000001 + i % kCovers) + ".png";
}

// Starts the demo service beside this program; its base address, empty on failure.
std::string startService(pid_t& pid, const std::string& dataDir)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    const std::string program = std::string(DEMO_SERVICE_PATH);
    const char* argv[] = {program.c_str(), "--port", "0", "--data", dataDir.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char line[256] = {};
    FILE* lines = fdopen(out[0], "r");
    const bool read = spawned == 0 && fgets(line, sizeof line, lines) != nullptr;
    fclose(lines);
    std::string base = read ? line : "";
    base.erase(base.find_last_not_of("\r\n") + 1);
    return base;
}

} // namespace

int main()
{
    const auto scratch = benchsupport::makeScratchDir();
    pid_t pid = 0;
    const std::string base = startService(pid, (scratch / "demo").string());
    if (base.empty()) {
        std::fprintf(stderr, "the demo service did not start\n");
        return 1;
    }

    // Reference: every picture in turn (the first round draws them all).
    int inTurn = 0;
    auto fetchInTurn = [&base, &inTurn] {
        inTurn = 0;
        for (int i = 0; i < kPictures; ++i) {
            httplib::Client own(base);
            auto res = own.Get(cover(i));
            inTurn += res && res->status == 200 ? 1 : 0;
        }
    };
    fetchInTurn();
    auto start = Clock::now();
    fetchInTurn();
    const double reference = seconds(Clock::now() - start);

    std::atomic<int> together{0};
    std::vector<std::thread> requests;
    start = Clock::now();
    for (int i = 0; i < kPictures; ++i) {
        requests.emplace_back([&base, i, &together] {
            httplib::Client own(base);
            auto res = own.Get(cover(i));
            together += res && res->status == 200 ? 1 : 0;
        });
    }
    for (auto& request : requests)
        request.join();
    const double atOnce = seconds(Clock::now() - start);

    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(scratch);
    if (inTurn != kPictures || together != kPictures) {
        std::fprintf(stderr, "pictures missing: %d in turn, %d at once\n", inTurn, together.load());
        return 1;
    }
    std::printf("%d pictures at once: %.3f s; one after another: %.3f s\n", kPictures, atOnce, reference);
    std::printf("pictures at once / one after another time ratio: %.3f\n", atOnce / reference);
    return 0;
}
