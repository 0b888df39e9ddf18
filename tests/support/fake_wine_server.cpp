#include "support/fake_wine_server.h"

#include <helmkit/strings.h>

#include <cstdio>
#include <stdexcept>
#include <sys/stat.h>

namespace testsupport {

FakeWineServer::FakeWineServer(const std::filesystem::path& prefix, const std::string& script)
{
    struct stat info;
    if (stat(prefix.c_str(), &info) != 0)
        throw std::runtime_error("no prefix folder " + prefix.string());
    char name[64];
    std::snprintf(name, sizeof name, "server-%llx-%llx", static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    const auto serverFolder = folder_ / name;
    std::filesystem::create_directories(serverFolder);
    if (!server_.start(L"sleep", {L"600"}, helmkit::utf8ToWide(serverFolder.string())))
        throw std::runtime_error("cannot start the stand-in server");
    const auto wine = folder_.write("fake-wine", script);
    std::filesystem::permissions(wine, std::filesystem::perms::owner_all);
    wine_.emplace("WINE", wine.string());
}

FakeWineServer::~FakeWineServer()
{
    wine_.reset();
    server_.terminate();
    server_.wait();
}

} // namespace testsupport
