#include "support/fake_wine_server.h"

#include <helmkit/strings.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace testsupport {

// exec makes sleep replace the shell, so the started process itself keeps waiting.
const char* const FakeWineServer::kStuckScript = "#!/bin/sh\n"
                                                 "echo \"$*\" >> \"$(dirname \"$0\")/runs.log\"\n"
                                                 "exec sleep 300\n";

FakeWineServer::FakeWineServer(const std::filesystem::path& prefix, const std::string& script)
{
    struct stat info;
    if (stat(prefix.c_str(), &info) != 0)
        throw std::runtime_error("no prefix folder " + prefix.string());
    char name[64];
    // Device and inode in hex: device 0x803 and inode 0x1a2b give "server-803-1a2b".
    std::snprintf(name, sizeof name, "server-%llx-%llx", static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    const auto serverFolder = folder_ / name;
    std::filesystem::create_directories(serverFolder);
    if (!server_.start(L"sleep", {L"600"}, helmkit::utf8ToWide(serverFolder.string())))
        throw std::runtime_error("cannot start the stand-in server");
    const auto wine = folder_.write("fake-wine", script);
    // owner_all (read, write and execute for the owner only) lets the script run.
    std::filesystem::permissions(wine, std::filesystem::perms::owner_all);
    wine_.emplace("WINE", wine.string());
}

std::vector<std::string> FakeWineServer::runs() const
{
    std::vector<std::string> lines;
    std::ifstream log(folder() / "runs.log");
    // When runs.log does not exist yet, the stream fails at once and the list is empty.
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

FakeWineServer::~FakeWineServer()
{
    wine_.reset();
    server_.terminate();
    server_.wait();
}

} // namespace testsupport
