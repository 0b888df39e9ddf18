/*
 * Starts the demo service on port 0 with the given data folder, its standard output going to a
 * pipe, and takes the first line it prints, without its line ending, as base_; the destructor
 * stops it with SIGTERM and reaps it.
 */
#include "demo_service.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

BenchDemoService::BenchDemoService(const std::string& program, const std::filesystem::path& dataDir)
{
    int out[2];
    if (pipe(out) != 0)
        return;
    const std::string data = dataDir.string();
    const char* argv[] = {program.c_str(), "--port", "0", "--data", data.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Closed here so fgets sees end of file if the service exits without printing a line.
    close(out[1]);
    if (spawned != 0)
        pid_ = 0;
    char line[256] = {};
    FILE* lines = fdopen(out[0], "r");
    if (spawned == 0 && fgets(line, sizeof line, lines) != nullptr) {
        base_ = line;
        base_.erase(base_.find_last_not_of("\r\n") + 1);
    }
    fclose(lines);
}

BenchDemoService::~BenchDemoService()
{
    if (pid_ == 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}
