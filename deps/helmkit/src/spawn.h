#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace helmkit::detail {

// Starts argv[0] (searched on PATH when it holds no '/') with the arguments, in
// workDir when it is not empty. Standard input is /dev/null; standard output and
// error go to outFd when it is not -1, else they are shared with this process.
// The child gets this process's environment with the "NAME=value" entries of
// `environment` set over it. The signal mask, SIGPIPE and SIGXFSZ are reset for the
// child, which leads a process group of its own (process_groups.h).
// Returns the child's pid, or -1 with errno set when it cannot be started.
pid_t spawnProgram(const std::vector<std::string>& argv, const std::string& workDir, int outFd,
                   const std::vector<std::string>& environment = {});

} // namespace helmkit::detail
